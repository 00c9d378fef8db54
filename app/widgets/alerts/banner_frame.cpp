/*
 * Holds the behaviour common to the incoming-banner layouts, which fill in two hooks: one for a
 * new state, one for a new theme. State is pushed in by setState, while the theme is noticed
 * during painting and handed on only when it differs from the last one applied. Button clicks pass
 * through the aim object, which decides whether they may still act.
 */
#include "widgets/alerts/banner_frame.h"

#include "ui/aimed_subject.h"
#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/alerts/countdown_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <utility>

namespace corvane::widgets {

BannerFrame::BannerFrame(int barHeight, QWidget* parent)
    : QWidget(parent),
      _bar(new CountdownBar(barHeight, QColor::fromRgba(kCountdownGold), this)),
      _aim(new ui::AimedSubject(this,
                                [this] { return ui::FocusGuard::fallbackAlong(ui::FocusGuard::ancestorsOf(this)); })) {
    _bar->setObjectName(QStringLiteral("incoming-banner-countdown"));
}

void BannerFrame::setSubject(const QString& subject, const QString& told) { _aim->setSubject(subject, told); }

void BannerFrame::_actOnClick(QAbstractButton* button, std::function<void()> act) {
    // Watching has to start before any press, since mayAct is asked only at the click, when the
    // press is already over.
    _aim->watch(button);
    connect(button, &QAbstractButton::clicked, this, [this, button, act = std::move(act)] {
        if (_aim->mayAct(button)) act();
    });
}

void BannerFrame::setState(const IncomingBannerState& state) {
    // A state equal to the default one is skipped even on the first call, so a layout has to build
    // its children to match that default.
    if (state == _state) return;
    _state = state;
    _applyState();
}

void BannerFrame::setProgress(double progress) { _bar->setProgress(progress); }

void BannerFrame::_setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void BannerFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In a banner 60 high, a bar of 4 sits at y = 56. Raising it keeps it above children that a
    // layout created later.
    _bar->setGeometry(0, height() - _bar->height(), width(), _bar->height());
    _bar->raise();
}

void BannerFrame::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    if (!_appliedTheme || !_appliedTheme->isSameAs(theme)) {
        // Stored before the hook runs, so repaints caused by recolouring the children find the
        // theme already applied.
        _appliedTheme = theme;
        _applyTheme(theme);
    }
    const ui::AppSurfaces& s = theme.surfaces();
    QPainter painter(this);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, s.bannerTop);
    face.setColorAt(1, s.bannerBottom);
    painter.fillRect(rect(), face);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), s.bannerBorder);
}

// The text is shown as given, so the caller supplies the capitals. The spacing is absolute, in
// pixels, and does not grow with the font.
QLabel* bannerCapsLabel(const QString& text, ui::TextStyle style, double letterSpacing, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = ui::textFont(style, label->font(), QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    label->setFont(f);
    return label;
}

}  // namespace corvane::widgets
