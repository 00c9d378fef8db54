/*
 * Draws a push button from a style looked up in the theme at each paint. The constructor keeps a
 * picker function, not a style, so style() resolves it against whichever theme is current when it
 * is called. paintEvent takes its colours from style() and its font size from labelPixelSize(),
 * which fits the text to the same padded box the label is then drawn in. The size hints ignore
 * that fitting and measure at the two size limits instead.
 */
#include "ui/themed_button.h"

#include "ui/fit_text.h"
#include "ui/theme/app_theme_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace corvane::ui {
namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kMaxLines = 2;

QFont labelFont(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace

const CorvButtonStyle& neutralStyle(const AppButtons& buttons) { return buttons.neutral; }
const CorvButtonStyle& accentStyle(const AppButtons& buttons) { return buttons.accent; }
const CorvButtonStyle& goStyle(const AppButtons& buttons) { return buttons.go; }

ThemedButton::ThemedButton(const QString& text, ButtonStylePick style, int maxPixels, int minPixels, QWidget* parent)
    : QPushButton(text, parent), _style(style), _maxPixels(maxPixels), _minPixels(minPixels) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// Hides QWidget::style(), so on this class the name gives colours, not a QStyle. Returned by value
// because the theme it is picked from is a local copy.
CorvButtonStyle ThemedButton::style() const {
    // The lookup registers this button for repaints on a theme change.
    const AppTheme theme = AppThemeLookup::of(const_cast<ThemedButton*>(this));
    return _style(theme.buttons());
}

QRectF ThemedButton::_labelBox() const { return QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY); }

int ThemedButton::labelPixelSize() const {
    return fitPixelSize(text(), labelFont(font(), _maxPixels, _weight), _maxPixels, _minPixels, _labelBox().size(),
                        kMaxLines);
}

// Asks for the whole text on one line at the largest size, so the label wraps or shrinks only when
// a layout gives less.
QSize ThemedButton::sizeHint() const {
    const QFontMetrics metrics(labelFont(font(), _maxPixels, _weight));
    return {metrics.horizontalAdvance(text()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

// Three average characters at the smallest size, whatever the text, so a layout may squeeze the
// button well below its label's width.
QSize ThemedButton::minimumSizeHint() const {
    const QFontMetrics metrics(labelFont(font(), _minPixels, _weight));
    return {2 * kPadX + metrics.averageCharWidth() * 3, metrics.height() + 2 * kPadY};
}

void ThemedButton::paintEvent(QPaintEvent*) {
    const CorvButtonStyle look = style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 px pen on pixel centres and keeps it inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    const bool down = isDown();
    const double darken = down ? look.finish.pressDarken : 0.0;
    // Blends each channel linearly toward the press tint and keeps the colour's own alpha. With
    // darken 0.25, a red of 0.8 and a tint red of 0, the result is 0.6; at 0 the colour is
    // unchanged.
    const auto toward = [darken, &look](const QColor& c) {
        const QColor t = look.finish.pressTint;
        return QColor::fromRgbF(c.redF() + (t.redF() - c.redF()) * darken,
                                c.greenF() + (t.greenF() - c.greenF()) * darken,
                                c.blueF() + (t.blueF() - c.blueF()) * darken, c.alphaF());
    };
    gradient.setColorAt(0, toward(look.top));
    gradient.setColorAt(1, toward(look.bottom));
    painter.setBrush(gradient);
    painter.setPen(QPen(look.border, 1));
    painter.drawRoundedRect(face, look.finish.radius, look.finish.radius);
    // Set after the face is drawn, so a disabled button fades only its label, not its gradient and
    // border.
    if (!isEnabled()) painter.setOpacity(0.5);

    painter.setFont(labelFont(font(), labelPixelSize(), _weight));
    painter.setPen(look.label);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    painter.drawText(_labelBox(), text(), option);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.highlight, 2));
        painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), look.finish.radius, look.finish.radius);
    }
}

}  // namespace corvane::ui
