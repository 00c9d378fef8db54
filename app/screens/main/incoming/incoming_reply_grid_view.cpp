/*
 * Lays the quick-reply buttons over the board's place while the desk is in quick-reply mode, and
 * hands a tapped label back to the desk's replies. The desk's signals run refresh(), which fills,
 * sizes and raises the grid before showing it. When a watched widget moves, resizes, shows or
 * hides, _follow() moves a visible grid; a hidden one gets its geometry from the next refresh().
 */
#include "screens/main/incoming/incoming_reply_grid_view.h"

#include "models/signals/signal_display_text.h"
#include "platform/unawaited_task.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_quick_replies.h"
#include "widgets/alerts/banner_metrics.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <QEvent>
#include <QVBoxLayout>

namespace corvane::screens {

IncomingReplyGridView::IncomingReplyGridView(services::ArrivalsDesk& controller, QWidget* host)
    : QWidget(host), _controller(controller), _host(host), _grid(new widgets::QuickReplyGrid(this)) {
    setObjectName(QStringLiteral("quick-reply-view"));
    _grid->setObjectName(QStringLiteral("quick-reply-grid"));
    // Drawn over the board: the theme's background, not the board, shows around the buttons.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_grid);
    connect(_grid, &widgets::QuickReplyGrid::replyTapped, this, [this](const QString& label) {
        platform::startUnawaited(_controller.replies().sendQuickReply(label), services::logIncomingStepFailure);
    });
    connect(&controller, &services::ArrivalsDesk::incomingChanged, this, &IncomingReplyGridView::refresh);
    connect(&controller, &services::ArrivalsDesk::quickRepliesChanged, this, &IncomingReplyGridView::refresh);
    connect(&controller, &services::ArrivalsDesk::emergencyIdsChanged, this, &IncomingReplyGridView::refresh);
    host->installEventFilter(this);
    // Takes up a page that came before this view. With none, the explicit hide keeps the grid from
    // appearing along with its host.
    refresh();
}

void IncomingReplyGridView::refresh() {
    const bool showing = _controller.quickReplyMode();
    // The replies answer the page shown when the user aimed at them; another that takes its
    // place (even one the replies are not offered for) moves the focus off them first.
    const auto& page = _controller.incoming();
    // Set on every refresh, shown or not, and ahead of the labels, so the grid learns of a new
    // page before its buttons change.
    _grid->setSubject(page ? page->signalId() : QString(),
                      page ? models::pageReplacedText(*page, _controller.takeoverShowing()) : QString());
    if (showing) {
        _grid->setLabels(_controller.replies().quickReplyLabels());
        const QWidget* top = window();
        _grid->setCompactWindow(widgets::ScreenClass::of(QSizeF(top ? top->size() : size())).compact());
        setGeometry(_coveredRect());
        raise();
    }
    setVisible(showing);
}

// Either may be null and is then not watched; with neither visible the grid covers the whole host.
void IncomingReplyGridView::coverPlace(QWidget* place, QWidget* above) {
    for (QWidget* watched : {place, above})
        if (watched) watched->installEventFilter(this);
    _place = place;
    _above = above;
    _follow();
}

QRect IncomingReplyGridView::_coveredRect() const {
    if (_place && _place->isVisible() && !_place->size().isEmpty())
        return QRect(_place->mapTo(_host, QPoint(0, 0)), _place->size());
    if (_above && _above->isVisible()) {
        // Under the banner, as wide as it.
        const QPoint below = _above->mapTo(_host, QPoint(0, _above->height()));
        // The left offset is kept free at the bottom too: in a host 600 high, with `above` at x 8
        // ending at y 100, the height is 600 - 100 - 8 = 492.
        return QRect(below.x(), below.y(), _above->width(), std::max(0, _host->height() - below.y() - below.x()));
    }
    return _host->rect();
}

void IncomingReplyGridView::_follow() {
    if (isVisible()) setGeometry(_coveredRect());
}

bool IncomingReplyGridView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide: _follow(); break;
        default: break;
    }
    // The events are only observed; the watched widget still handles them.
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane::screens
