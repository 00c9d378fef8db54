/*
 * Keeps a classic banner, a compact banner and an optional compose field in one stacked layout and
 * shows at most one of them. Nearly every change, from the desk's signals or from the setters
 * here, ends in refresh(), which reads the desk's state anew and settles page, height and
 * visibility together. Countdown progress takes a shorter path straight to the banners. Presses go
 * the other way, from a banner's signals to the desk, whose own signals then bring the view up to
 * date.
 */
#include "screens/main/incoming/incoming_banner_view.h"

#include "models/signals/signal_display_text.h"
#include "platform/unawaited_task.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "ui/focus_guard.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"

#include <QApplication>
#include <QEvent>
#include <QStackedLayout>

#include <cmath>

namespace corvane::screens {

namespace {

// The stack hands the focus in the page it leaves to the page it shows: from
// Acknowledge into the message field, whose Enter sends a half-typed message, or
// from the field onto Acknowledge. The focus goes to the place the screen named instead.
void showPage(QStackedLayout* stack, QWidget* page) {
    // Both are read before the switch, because setCurrentWidget changes the current page and can
    // move the focus.
    QWidget* leaving = stack->currentWidget();
    QWidget* focus = QApplication::focusWidget();
    // Focus moves only when it sits in the page being left. A refresh that keeps the same page, or
    // focus elsewhere in the window, leaves it alone.
    if (leaving && leaving != page && focus && (focus == leaving || leaving->isAncestorOf(focus)))
        if (QWidget* home = ui::FocusGuard::fallbackAlong(ui::FocusGuard::ancestorsOf(leaving)))
            home->setFocus(Qt::OtherFocusReason);
    stack->setCurrentWidget(page);
}

}  // namespace

IncomingBannerView::IncomingBannerView(services::ArrivalsDesk& controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _stack(new QStackedLayout(this)),
      _classic(new widgets::ClassicIncomingBanner(this)),
      _compact(new widgets::CompactIncomingBanner(this)) {
    setObjectName(QStringLiteral("incoming-banner"));
    _classic->setObjectName(QStringLiteral("incoming-banner-classic"));
    _compact->setObjectName(QStringLiteral("incoming-banner-compact"));
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_classic);
    _stack->addWidget(_compact);
    // The two banners are of different classes, so both are cast to their common base for the list
    // to have one element type.
    for (widgets::BannerFrame* banner :
         {static_cast<widgets::BannerFrame*>(_classic), static_cast<widgets::BannerFrame*>(_compact)}) {
        connect(banner, &widgets::BannerFrame::acknowledgeRequested, this, [this] {
            // The acknowledgement is a coroutine that nothing here waits for; its result comes
            // back through ackStateChanged and incomingChanged.
            platform::startUnawaited(_controller.acknowledge(), QStringLiteral("incoming banner view: acknowledge"));
        });
        connect(banner, &widgets::BannerFrame::dismissRequested, this, [this] { _controller.dismissIncoming(); });
    }
    // Any of these four signals can change which page shows or what it offers, so each runs the
    // whole refresh instead of a partial update.
    connect(&controller, &services::ArrivalsDesk::incomingChanged, this, &IncomingBannerView::refresh);
    connect(&controller, &services::ArrivalsDesk::ackStateChanged, this, &IncomingBannerView::refresh);
    connect(&controller, &services::ArrivalsDesk::quickRepliesChanged, this, &IncomingBannerView::refresh);
    connect(&controller, &services::ArrivalsDesk::emergencyIdsChanged, this, &IncomingBannerView::refresh);
    // Only the bar repaints on a tick.
    connect(&controller, &services::ArrivalsDesk::dismissProgressChanged, this, [this](double progress) {
        // Both banners get the value, so the hidden one is not behind when the view switches.
        _classic->setProgress(progress);
        _compact->setProgress(progress);
    });
    // The desk may already hold a page when the view is made, and no signal would announce it
    // again.
    refresh();
}

void IncomingBannerView::setClassicView(bool classic) {
    if (classic == _classicView) return;
    _classicView = classic;
    refresh();
}

// Replaces the compose field and deletes the previous one at once, so callers must not use the old
// pointer afterwards. Null removes the field, and the strip then hides unless an ordinary page is
// showing.
void IncomingBannerView::setComposeField(QWidget* field) {
    if (_compose == field) return;
    if (_compose) {
        _stack->removeWidget(_compose);
        delete _compose;
    }
    _compose = field;
    if (field) _stack->addWidget(field);
    refresh();
}

// window() returns the view itself while it has no parent, so the class then comes from the view's
// own size.
widgets::ScreenClass IncomingBannerView::screenClass() const {
    const QWidget* top = window();
    return widgets::ScreenClass::of(QSizeF(top ? top->size() : size()));
}

// Rounds up so that a fractional height is not cut: 71.2 would give 72.
int IncomingBannerView::bannerTall() const {
    return int(std::ceil(widgets::bannerHeight(screenClass(), _classicView)));
}

// isHidden() reports this view's own hidden flag, not that of its parents, so a banner is also
// returned while the surrounding window is not on screen. While the compose field shows, the
// result is null.
widgets::BannerFrame* IncomingBannerView::banner() const {
    if (isHidden() || !_controller.ordinarySignalShowing()) return nullptr;
    return _classicView ? static_cast<widgets::BannerFrame*>(_classic) : _compact;
}

// Safe to call at any time and as often as needed, since it derives everything from the desk and
// the two local settings. An emergency is no ordinary signal, so the compose field, if there is
// one, shows during it.
void IncomingBannerView::refresh() {
    const bool showing = _controller.ordinarySignalShowing();
    // Acknowledge and Dismiss act on the page shown when the user aimed at them: another that
    // takes its place moves the focus off them first.
    const auto& page = _controller.incoming();
    // Both banners learn the subject, even when it is empty, so the one not showing also knows
    // when the page has changed.
    const QString subject = page ? page->signalId() : QString();
    const QString told = page ? models::pageReplacedText(*page, _controller.takeoverShowing()) : QString();
    _classic->setSubject(subject, told);
    _compact->setSubject(subject, told);
    if (showing) {
        // Needs ordinarySignalShowing() to be true only while the desk holds a page; otherwise
        // this would dereference an empty optional. The name hides the outer optional on purpose
        // of brevity only within this block.
        const models::NotifySignalBroadcasted& page = *_controller.incoming();
        widgets::IncomingBannerState state;
        state.text = models::incomingBannerText(page);
        state.offerAcknowledge = widgets::acknowledgeOffered(false, _controller.replies().isReplyPage(page),
                                                             _controller.acknowledgeInsteadOfReplies());
        state.ackBlocked = _controller.acking();
        widgets::BannerFrame* shown = _classicView ? static_cast<widgets::BannerFrame*>(_classic) : _compact;
        // State and progress are set before the page is brought up, so the banner never appears
        // with the previous page's text. The other banner keeps its old state until
        // setClassicView() refreshes.
        shown->setState(state);
        shown->setProgress(_controller.dismissProgress());
        showPage(_stack, shown);
    } else if (_compose) {
        showPage(_stack, _compose);
    }
    // Set in every case, so the height is already right when the hidden strip comes back.
    setFixedHeight(bannerTall());
    setVisible(showing || _compose);
}

bool IncomingBannerView::event(QEvent* event) {
    // The window's size class sets the height: follow the window this view is in.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The view may have been moved to another window; the filter must leave the old one, or
        // its resizes would still arrive here. A view that is its own window gets no filter.
        if (_watchedWindow != window()) {
            if (_watchedWindow) _watchedWindow->removeEventFilter(this);
            _watchedWindow = window();
            if (_watchedWindow != this) _watchedWindow->installEventFilter(this);
        }
        setFixedHeight(bannerTall());
    }
    return QWidget::event(event);
}

// Only listens: the resize goes on to the window as usual.
bool IncomingBannerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize) setFixedHeight(bannerTall());
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane::screens
