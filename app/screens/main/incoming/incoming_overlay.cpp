/*
 * Sizes one child widget of the host to whatever the arrivals desk currently holds and hides it
 * when there is no page. The desk's signals, resizes of the host and the two setters all lead to
 * refresh, which works out the whole layout afresh from the desk's state, the host's size and the
 * top inset. The banner, grid and takeover views take their content from the desk themselves; the
 * overlay only places them.
 */
#include "screens/main/incoming/incoming_overlay.h"

#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "services/incoming/arrivals_desk.h"

#include <QEvent>

namespace corvane::screens {

IncomingOverlay::IncomingOverlay(services::ArrivalsDesk& controller, QWidget* host)
    : QWidget(host),
      _controller(controller),
      _host(host),
      _banner(new IncomingBannerView(controller, this)),
      _area(new QWidget(this)),
      _grid(new IncomingReplyGridView(controller, _area)),
      _takeover(new IncomingTakeoverView(controller, this)) {
    setObjectName(QStringLiteral("incoming-overlay"));
    // After the views: they are up to date when the overlay places them.
    connect(&controller, &services::ArrivalsDesk::incomingChanged, this, &IncomingOverlay::refresh);
    connect(&controller, &services::ArrivalsDesk::quickRepliesChanged, this, &IncomingOverlay::refresh);
    connect(&controller, &services::ArrivalsDesk::emergencyIdsChanged, this, &IncomingOverlay::refresh);
    // A child widget is not resized along with its parent, so the host's resize events have to be
    // watched.
    host->installEventFilter(this);
    refresh();
}

void IncomingOverlay::setClassicView(bool classic) {
    _banner->setClassicView(classic);
    refresh();
}

void IncomingOverlay::setTopInset(int inset) {
    _topInset = inset;
    refresh();
}

widgets::BannerFrame* IncomingOverlay::banner() const { return _banner->banner(); }
widgets::ClassicIncomingBanner* IncomingOverlay::classicBanner() const { return _banner->classicBanner(); }
widgets::CompactIncomingBanner* IncomingOverlay::compactBanner() const { return _banner->compactBanner(); }
widgets::EmergencyTakeover* IncomingOverlay::takeover() const { return _takeover->takeover(); }
widgets::QuickReplyGrid* IncomingOverlay::quickReplyGrid() const { return _grid->grid(); }

// Picks one of three layouts: hidden without a page, the full host for a takeover, or a banner
// with an optional grid below it. The overlay's own geometry is set first because the children are
// sized from its new rect and width.
void IncomingOverlay::refresh() {
    if (!_controller.incoming()) {
        hide();
        return;
    }
    const QRect area = _host->rect();
    if (_controller.takeoverShowing()) {
        setGeometry(area);
        _takeover->setGeometry(rect());
    } else {
        const int bannerTall = _banner->bannerTall();
        // Pulls the banner up when the inset would push it off the bottom. In a host 600 tall with
        // a banner of 100, an inset of 560 gives a top of 500. An inset of 50 stays 50, and with
        // replies the overlay is 550 tall, leaving 450 for the grid.
        const int top = std::min(_topInset, std::max(0, area.height() - bannerTall));
        const bool replies = _controller.quickReplyMode();
        const int tall = replies ? area.height() - top : bannerTall;
        setGeometry(0, top, area.width(), tall);
        _banner->setGeometry(0, 0, width(), bannerTall);
        _area->setGeometry(0, bannerTall, width(), std::max(0, tall - bannerTall));
        _area->setVisible(replies);
    }
    show();
    raise();
}

bool IncomingOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A hidden overlay can skip this, since refresh measures the host again before showing it.
    if (watched == _host && event->type() == QEvent::Resize && isVisible()) refresh();
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvane::screens
