#pragma once

#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"
#include "widgets/alerts/banner_metrics.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace corvane::ui {
class AimedSubject;
}

namespace corvane::widgets {

class CountdownBar;

// What both incoming-banner layouts share: the banner's face in the theme's
// banner colours, the countdown bar along the bottom edge, and theme colours
// handed to the labels on it.
class BannerFrame : public QWidget {
    Q_OBJECT

public:
    // Gold, whatever the theme: the countdown must read on every banner face.
    static constexpr QRgb kCountdownGold = 0xFFFFD700;

    BannerFrame(int barHeight, QWidget* parent = nullptr);

    const IncomingBannerState& state() const { return _state; }
    void setState(const IncomingBannerState& state);
    // The countdown's progress, 0.0 to 1.0; only the bar repaints.
    void setProgress(double progress);
    CountdownBar* countdownBar() const { return _bar; }
    // The page the banner's buttons act on (its id; empty: none) and what is said when
    // another replaced it under the focus: the focus leaves the banner, so no key acts on it.
    void setSubject(const QString& subject, const QString& told);
    ui::AimedSubject* aim() const { return _aim; }

signals:
    void acknowledgeRequested();
    void dismissRequested();

protected:
    // Updates the children for a new state.
    virtual void _applyState() = 0;
    // Gives the children the theme's colours.
    virtual void _applyTheme(const ui::AppTheme& theme) = 0;
    static void _setTextColor(QWidget* widget, const QColor& color);
    // `button`'s click does `act`, unless its press began on a page replaced since.
    void _actOnClick(QAbstractButton* button, std::function<void()> act);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IncomingBannerState _state;
    CountdownBar* _bar;
    ui::AimedSubject* _aim;
    std::optional<ui::AppTheme> _appliedTheme;
};

// A label in the banner's header style: bold caps with letter spacing.
QLabel* bannerCapsLabel(const QString& text, ui::TextStyle style, double letterSpacing, QWidget* parent);

}  // namespace corvane::widgets
