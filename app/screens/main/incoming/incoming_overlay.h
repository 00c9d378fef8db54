#pragma once

// Shows what the arrivals desk holds over a host widget on its own: the
// banner along the top, the quick-reply grid below it while replies answer the
// page, or the red emergency takeover over everything. It covers only what it
// shows, so the rest of the host keeps its pointer. The main screen mounts the
// same views into its frame's slots instead.

#include <QWidget>

namespace corvane::widgets {
class BannerFrame;
class ClassicIncomingBanner;
class CompactIncomingBanner;
class EmergencyTakeover;
class QuickReplyGrid;
}  // namespace corvane::widgets

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class IncomingBannerView;
class IncomingReplyGridView;
class IncomingTakeoverView;

class IncomingOverlay final : public QWidget {
    Q_OBJECT

public:
    // Lives on `host` and follows its size.
    IncomingOverlay(services::ArrivalsDesk& controller, QWidget* host);

    void setClassicView(bool classic);
    // Where the banner starts (below a header) in the host.
    void setTopInset(int inset);

    IncomingBannerView* bannerView() const { return _banner; }
    IncomingTakeoverView* takeoverView() const { return _takeover; }
    IncomingReplyGridView* replyGridView() const { return _grid; }
    // The banner showing now, null when none.
    widgets::BannerFrame* banner() const;
    widgets::ClassicIncomingBanner* classicBanner() const;
    widgets::CompactIncomingBanner* compactBanner() const;
    widgets::EmergencyTakeover* takeover() const;
    widgets::QuickReplyGrid* quickReplyGrid() const;

    // Places the parts for the desk's state.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    services::ArrivalsDesk& _controller;
    QWidget* _host;
    IncomingBannerView* _banner;
    QWidget* _area;
    IncomingReplyGridView* _grid;
    IncomingTakeoverView* _takeover;
    int _topInset = 0;
};

}  // namespace corvane::screens
