/*
 * Turns stored theme constants into values ready to paint with: a shadow part-way through a press,
 * a vertical gradient brush, and list entries chosen by a wrapping index.
 */
#include "ui/theme/app_theme.h"

#include <QLinearGradient>

#include <algorithm>

namespace corvane::ui {

namespace {
qsizetype wrapIndex(qint64 n, qsizetype length) {
    // |n| without overflow for the most negative value.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    // Negatives mirror positives: with six entries, 7 and -7 both give 1. An empty list would
    // divide by zero, so the lists must hold an entry.
    return static_cast<qsizetype>(magnitude % quint64(length));
}
}  // namespace

BoxShadow CorvShadow::at(double t) const {
    const double alpha = alphaRest + (alphaPressed - alphaRest) * t;
    QColor color(0, 0, 0);
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    // Halfway (t = 0.5) the first default layer has alpha 0.285, offset 3.5, blur 9 and spread
    // 0.5.
    return BoxShadow{color, QPointF(0, offsetRest + (offsetPressed - offsetRest) * t),
                     blurRest + (blurPressed - blurRest) * t, spreadRest * (1 - t)};
}

const CorvButtonStyle& AppButtons::paletteAt(int index) const { return palette.at(wrapIndex(index, palette.size())); }

QBrush AppBackground::brush(const QRectF& rect) const {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return QBrush(gradient);
}

QColor AppRoomState::toneAt(qint64 n) const { return tones.at(wrapIndex(n, tones.size())); }

bool AppTheme::isDim() const {
    return _d().pack == models::ThemePack::classicDim || _d().pack == models::ThemePack::spaDim;
}

}  // namespace corvane::ui
