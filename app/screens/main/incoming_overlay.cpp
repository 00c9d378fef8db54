/*
 * Shows the controller's incoming page over the host: an emergency fills the host with the
 * takeover, another page gets the classic or the compact banner, with the reply grid below it in
 * quick-reply mode. Most controller signals run refresh(), which fills the widgets and then has
 * place() choose the visible ones and set their geometry by hand, as there is no layout. Dismiss
 * progress skips that path and goes straight to the banners. Button taps go directly to the
 * controller.
 */
#include "screens/main/incoming_overlay.h"

#include "models/signals/signal_display_text.h"
#include "screens/main/incoming_controller.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <QEvent>

namespace corvane::screens {

IncomingOverlay::IncomingOverlay(IncomingController& controller, QWidget* host)
    : QWidget(host),
      _controller(controller),
      _host(host),
      _classic(new widgets::ClassicIncomingBanner(this)),
      _compact(new widgets::CompactIncomingBanner(this)),
      _takeover(new widgets::EmergencyTakeover(this)),
      _grid(new widgets::QuickReplyGrid(this)) {
    setObjectName(QStringLiteral("incoming-overlay"));
    _classic->setObjectName(QStringLiteral("incoming-banner-classic"));
    _compact->setObjectName(QStringLiteral("incoming-banner-compact"));
    _takeover->setObjectName(QStringLiteral("emergency-takeover"));
    _grid->setObjectName(QStringLiteral("quick-reply-grid"));
    // The grid paints its own background, so the host's content does not show between the buttons.
    _grid->setAutoFillBackground(true);
    for (widgets::BannerFrame* banner :
         {static_cast<widgets::BannerFrame*>(_classic), static_cast<widgets::BannerFrame*>(_compact)}) {
        connect(banner, &widgets::BannerFrame::acknowledgeRequested, this, [this] { _controller.acknowledge(); });
        connect(banner, &widgets::BannerFrame::dismissRequested, this, [this] { _controller.dismissIncoming(); });
    }
    connect(_takeover, &widgets::EmergencyTakeover::acknowledgeRequested, this, [this] { _controller.acknowledge(); });
    connect(_grid, &widgets::QuickReplyGrid::replyTapped, this,
            [this](const QString& label) { _controller.sendQuickReply(label); });

    connect(&controller, &IncomingController::incomingChanged, this, &IncomingOverlay::refresh);
    connect(&controller, &IncomingController::ackStateChanged, this, &IncomingOverlay::refresh);
    connect(&controller, &IncomingController::quickRepliesChanged, this, &IncomingOverlay::refresh);
    connect(&controller, &IncomingController::emergencyIdsChanged, this, &IncomingOverlay::refresh);
    // Both banners get the progress, whichever is visible, without refilling texts or placing
    // anything again.
    connect(&controller, &IncomingController::dismissProgressChanged, this, [this](double progress) {
        _classic->setProgress(progress);
        _compact->setProgress(progress);
    });
    host->installEventFilter(this);
    refresh();
}

// A full refresh, not just place(): only the banner in use is filled, so the one switched to may
// still hold an earlier page's state.
void IncomingOverlay::setClassicView(bool classic) {
    if (classic == _classicView) return;
    _classicView = classic;
    refresh();
}

void IncomingOverlay::setTopInset(int inset) {
    if (inset == _topInset) return;
    _topInset = inset;
    place();
}

widgets::ScreenClass IncomingOverlay::screenClass() const {
    const QWidget* window = _host->window();
    return widgets::ScreenClass::of(QSizeF(window ? window->size() : _host->size()));
}

// Asks for visibility relative to the overlay, so the answer does not depend on the host being on
// screen. Null while the takeover has the place of the banners.
widgets::BannerFrame* IncomingOverlay::banner() const {
    if (_classic->isVisibleTo(this)) return _classic;
    if (_compact->isVisibleTo(this)) return _compact;
    return nullptr;
}

// Content is set before place() makes a widget visible, so a new page does not appear with the
// last one's text. Without a page the whole overlay hides, which gives the host its pointer back.
void IncomingOverlay::refresh() {
    const auto& incoming = _controller.incoming();
    if (!incoming) {
        hide();
        return;
    }
    const bool emergency = _controller.isEmergency(*incoming);
    const bool blocked = _controller.acking();
    if (emergency) {
        _takeover->setText(models::emergencyTakeoverText(*incoming));
        _takeover->setAckBlocked(blocked);
    } else {
        widgets::IncomingBannerState state;
        state.text = models::incomingBannerText(*incoming);
        state.offerAcknowledge = widgets::acknowledgeOffered(false, _controller.isReplyPage(*incoming),
                                                             _controller.acknowledgeInsteadOfReplies());
        state.ackBlocked = blocked;
        state.emergency = false;
        widgets::BannerFrame* shown = _classicView ? static_cast<widgets::BannerFrame*>(_classic) : _compact;
        shown->setState(state);
        shown->setProgress(_controller.dismissProgress());
        // Labels are filled under the same condition by which place() shows the grid; the two must
        // stay in step, or old labels would show.
        if (_controller.quickReplyMode()) {
            _grid->setLabels(_controller.quickReplyLabels());
            _grid->setCompactWindow(screenClass().compact());
        }
    }
    place();
    show();
    raise();
}

// Also runs alone, on a host resize or a new inset, so it works out the page's kind itself and
// leaves the content untouched.
void IncomingOverlay::place() {
    const auto& incoming = _controller.incoming();
    if (!incoming) return;
    const bool emergency = _controller.isEmergency(*incoming);
    const bool replies = !emergency && _controller.quickReplyMode();
    _takeover->setVisible(emergency);
    _classic->setVisible(!emergency && _classicView);
    _compact->setVisible(!emergency && !_classicView);
    _grid->setVisible(replies);
    const QRect area = _host->rect();
    if (emergency) {
        // The takeover ignores the top inset. The overlay is sized first because rect() on the
        // next line reads its new size.
        setGeometry(area);
        _takeover->setGeometry(rect());
        return;
    }
    const int bannerTall = int(std::ceil(widgets::bannerHeight(screenClass(), _classicView)));
    // The inset gives way when the host is too low for it: with inset 40 and a banner 96 high, a
    // host of 600 gives top 40, but a host of 100 gives top 4, so the banner still fits.
    const int top = std::min(_topInset, std::max(0, area.height() - bannerTall));
    // With replies the overlay reaches the host's bottom: 600 - 40 = 560, of which the grid gets
    // 560 - 96 = 464. Without them it is only as tall as the banner, so the host below stays
    // usable.
    const int tall = replies ? area.height() - top : bannerTall;
    setGeometry(0, top, area.width(), tall);
    (_classicView ? static_cast<QWidget*>(_classic) : _compact)->setGeometry(0, 0, width(), bannerTall);
    if (replies) _grid->setGeometry(0, bannerTall, width(), std::max(0, tall - bannerTall));
}

// The overlay is in no layout of the host, so it must follow the host's size itself. The event is
// passed on, not consumed.
bool IncomingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _host && event->type() == QEvent::Resize) {
        place();
        if (isVisible()) raise();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane::screens
