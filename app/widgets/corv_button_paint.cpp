// The look of the raised button: its label, size hints and painting.

#include "ui/theme/app_theme_scope.h"
#include "widgets/button_label.h"
#include "widgets/corv_button.h"
#include "widgets/shrink_group.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {
namespace {

// Scales the three colour channels and keeps alpha: an amount of 0.1 takes a channel of 200 to
// 180.
QColor towardBlack(const QColor& c, double amount) {
    return QColor::fromRgbF(float(c.redF() * (1 - amount)), float(c.greenF() * (1 - amount)),
                            float(c.blueF() * (1 - amount)), c.alphaF());
}

// Paints its button's look, reaching beyond the button on every side. It sits
// right under the button in the same parent and takes no input.
}  // namespace

QFont CorvButton::_labelFont(int pixelSize) const {
    QFont f = font();
    f.setPixelSize(std::max(1, pixelSize));
    f.setWeight(_fontWeight);
    return f;
}

// Names the inputs of both the fit and the line breaking, so a change to one of them misses the
// memo without an explicit reset. A new input to either must be added here, or stale sizes and
// lines would be drawn.
QString CorvButton::_labelKey() const {
    const QSizeF box = _contentRect().size();
    return QStringLiteral("%1|%2x%3|%4|%5|%6|%7|%8|%9")
        .arg(_label)
        .arg(box.width())
        .arg(box.height())
        .arg(_fontSize)
        .arg(_minFontSize)
        .arg(int(_fontWeight))
        .arg(_wrapWords)
        .arg(_autoSize)
        .arg(font().key());
}

int CorvButton::_ownFitSize() const {
    // Fitting lays the text out at every size; animation ticks reuse the answer.
    const QString key = _labelKey();
    // A size of 0 means the memo holds lines for this key but no fit yet.
    if (_memo.key == key && _memo.ownSize > 0) return _memo.ownSize;
    const int max = int(std::lround(_fontSize));
    // The maximum wins over a larger minimum: sizes 10 and 12 give the range 10 to 10.
    const int min = std::min(max, int(std::lround(_minFontSize)));
    // Replacing the whole memo also drops the lines, which belonged to the old key.
    _memo =
        LabelMemo{key, fitLabelPixelSize(_label, _labelFont(max), max, min, _contentRect().size(), _wrapWords), 0, {}};
    return _memo.ownSize;
}

// Without auto-sizing nothing is measured. In a group the smaller size wins: an own fit of 18 with
// a shared 15 gives 15, while an own fit of 14 stays 14.
int CorvButton::labelPixelSize() const {
    const int max = int(std::lround(_fontSize));
    if (!_autoSize) return max;
    const int own = _ownFitSize();
    if (_group) {
        if (const std::optional<int> shared = _group->size()) return std::min(own, *shared);
    }
    return own;
}

QStringList CorvButton::labelLinesShown() const {
    const int pixel = labelPixelSize();
    const QString key = _labelKey();
    // The pixel size is compared apart from the key because the group's shared size can change
    // while this button's inputs do not.
    if (_memo.key == key && _memo.linesPixel == pixel) return _memo.lines;
    const QStringList lines =
        labelLines(_label, _labelFont(pixel), _contentRect().width(), _autoSize ? _wrapWords : false);
    // Under the same key the fitted size is kept and only the lines are replaced.
    if (_memo.key != key) _memo = LabelMemo{key, 0, 0, {}};
    _memo.linesPixel = pixel;
    _memo.lines = lines;
    return lines;
}

// Asks for the label on one line at full size, or for the child's size instead. A text width of
// 100.3 becomes 101 + 16 = 117.
QSize CorvButton::sizeHint() const {
    const QFont font = _labelFont(int(std::lround(_fontSize)));
    double w = QFontMetricsF(font).horizontalAdvance(_label);
    double h = labelBlockHeight(1, font.pixelSize());
    if (_child) {
        const QSize child = _child->sizeHint().expandedTo(_child->minimumSize());
        w = child.width();
        h = child.height();
    }
    const QSizeF face(std::ceil(w) + 2 * kContentMargin, std::max(_minHeight, std::ceil(h) + 2 * kContentMargin));
    return face.toSize();
}

// Room for about three average characters at the smallest size, so a layout may squeeze the button
// well below its label's width and leave the rest to fitting.
QSize CorvButton::minimumSizeHint() const {
    const QFont font = _labelFont(int(std::lround(_minFontSize)));
    const double w = QFontMetricsF(font).averageCharWidth() * 3;
    const QSizeF face(std::ceil(w) + 2 * kContentMargin, _minHeight);
    return face.toSize();
}

void CorvButton::paintEvent(QPaintEvent*) {
    if (_layer) return;  // the layer paints the look
    QPainter painter(this);
    paintAt(painter, pressedAmount());
}

void CorvButton::paintAt(QPainter& painter, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const ui::CorvButtonStyle look = buttonStyle();
    const ui::ButtonFinish& finish = look.finish;
    const QRectF face = faceRect();
    // Leaves before `save`, so the painter's state stack stays balanced.
    if (face.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Multiplies, so an opacity already set on the painter still counts.
    if (!isEnabled()) painter.setOpacity(painter.opacity() * 0.5);

    const double scale = 1.0 - finish.pressShrink * t;
    const QPointF centre = face.center();
    // The travel is set before the scale, so it is not shrunk itself. The pair of centre
    // translations makes the face shrink about its middle: a shrink of 0.04 at half press scales
    // by 0.98.
    painter.translate(0, finish.pressTravel * t);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // The second layer lies closer to the face, so it is drawn over the first.
    for (const ui::CorvShadow& layer : finish.shadows) _shadows.paint(painter, face, finish.radius, layer.at(t));

    QPainterPath outline;
    outline.addRoundedRect(face, finish.radius, finish.radius);
    const double darken = finish.pressDarken * t;
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, towardBlack(look.top, darken));
    gradient.setColorAt(1, towardBlack(look.bottom, darken));
    painter.fillPath(outline, gradient);
    // A 1 px pen straddles its path, so half a pixel of inset keeps the border inside the face.
    const QRectF edge = face.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edge, finish.radius - 0.5, finish.radius - 0.5);

    // The first match wins, so a highlighted button keeps the highlight colour while focused.
    std::optional<QColor> ring;
    if (_highlighted) {
        ring = QColor::fromRgba(kHighlightRing);
    } else if (look.ring) {
        ring = look.ring;
    } else if (hasFocus()) {
        // Keyboard focus borrows the highlight ring so it stays visible.
        ring = look.highlight;
    }
    if (ring) {
        painter.setPen(QPen(*ring, 2));
        painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), finish.radius - 1, finish.radius - 1);
    }

    // Fades out at the face's centre; below it the gradient stays transparent, so filling the
    // whole outline tints only the upper half. A sheen of 0.3 at half press starts at 0.15.
    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    QColor white(255, 255, 255);
    white.setAlphaF(float(std::clamp(finish.sheen * (1 - t), 0.0, 1.0)));
    gloss.setColorAt(0, white);
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(outline, gloss);

    if (!_child) {
        // The label is fitted for the face at rest and shrinks with the painter, so a press never
        // changes its size or line breaks.
        const QFont font = _labelFont(labelPixelSize());
        const QStringList lines = labelLinesShown();
        paintLabel(painter, _contentRect(), lines, font, look.label,
                   LabelShadow{finish.labelShadow.color, finish.labelShadow.offset});
    }
    painter.restore();
}

}  // namespace corvane::widgets
