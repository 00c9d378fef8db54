/*
 * Builds a list of theme colours in fixed order, so a wrapped index picks the same one while the
 * theme is unchanged.
 */
#include "widgets/floor/token_palette.h"

namespace corvane::widgets {

QList<QColor> tokenPalette(const ui::AppTheme& theme) {
    QList<QColor> palette;
    for (int i = 0; i < 6; ++i) palette.append(theme.roomState().toneAt(i));
    palette << theme.status().mark << theme.status().highlight << theme.status().ok << theme.status().warn;
    return palette;
}

QColor tokenColourAt(const QList<QColor>& palette, int index) {
    const int n = int(palette.size());
    // `%` keeps the sign, so adding n lifts negatives: with ten colours, -1 becomes 9. The palette
    // must not be empty.
    return palette.at(((index % n) + n) % n);
}

}  // namespace corvane::widgets
