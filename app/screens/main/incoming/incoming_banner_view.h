#pragma once

// The banner strip as the arrivals desk fills it: the classic or the
// compact incoming banner while an ordinary page is incoming, else the compose
// field when one is given (the send flow owns it), else nothing.

#include "widgets/alerts/banner_metrics.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace corvane::widgets {
class BannerFrame;
class ClassicIncomingBanner;
class CompactIncomingBanner;
}  // namespace corvane::widgets

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class IncomingBannerView final : public QWidget {
    Q_OBJECT

public:
    IncomingBannerView(services::ArrivalsDesk& controller, QWidget* parent = nullptr);

    // The classic view shows the classic banner; every other view the compact one.
    void setClassicView(bool classic);
    bool classicView() const { return _classicView; }
    // Shown while no page is incoming; the view takes ownership.
    void setComposeField(QWidget* field);
    QWidget* composeField() const { return _compose; }

    // The banner showing now, null when none.
    widgets::BannerFrame* banner() const;
    widgets::ClassicIncomingBanner* classicBanner() const { return _classic; }
    widgets::CompactIncomingBanner* compactBanner() const { return _compact; }
    // The window's size class, which sets the banner's height.
    widgets::ScreenClass screenClass() const;
    int bannerTall() const;

    void refresh();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    services::ArrivalsDesk& _controller;
    QStackedLayout* _stack;
    widgets::ClassicIncomingBanner* _classic;
    widgets::CompactIncomingBanner* _compact;
    QPointer<QWidget> _compose;
    QPointer<QWidget> _watchedWindow;
    bool _classicView = true;
};

}  // namespace corvane::screens
