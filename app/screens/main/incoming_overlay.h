#pragma once

// Shows what the incoming controller holds over the main screen: the classic or
// compact banner along the top, the quick-reply grid below it while replies
// answer the page, or the red emergency takeover over everything. It covers
// only what it shows, so the rest of the screen keeps its pointer.

#include "widgets/alerts/banner_metrics.h"

#include <QWidget>

namespace corvane::widgets {
class BannerFrame;
class ClassicIncomingBanner;
class CompactIncomingBanner;
class EmergencyTakeover;
class QuickReplyGrid;
}  // namespace corvane::widgets

namespace corvane::screens {

class IncomingController;

class IncomingOverlay final : public QWidget {
    Q_OBJECT

public:
    // Lives on `host` and follows its size.
    IncomingOverlay(IncomingController& controller, QWidget* host);

    // The classic view shows the classic banner; every other view the compact one.
    void setClassicView(bool classic);
    bool classicView() const { return _classicView; }
    // Where the banner starts (below the header) in the host.
    void setTopInset(int inset);

    // The banner showing now, null when none.
    widgets::BannerFrame* banner() const;
    widgets::ClassicIncomingBanner* classicBanner() const { return _classic; }
    widgets::CompactIncomingBanner* compactBanner() const { return _compact; }
    widgets::EmergencyTakeover* takeover() const { return _takeover; }
    widgets::QuickReplyGrid* quickReplyGrid() const { return _grid; }
    widgets::ScreenClass screenClass() const;

    // Places and fills the parts for the controller's state.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    IncomingController& _controller;
    QWidget* _host;
    widgets::ClassicIncomingBanner* _classic;
    widgets::CompactIncomingBanner* _compact;
    widgets::EmergencyTakeover* _takeover;
    widgets::QuickReplyGrid* _grid;
    bool _classicView = true;
    int _topInset = 0;
};

}  // namespace corvane::screens
