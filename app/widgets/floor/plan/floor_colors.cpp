/*
 * Copies the theme's colours into the floor plan's own roles and blends colours. A `FloorColors`
 * is a snapshot: it has to be taken again to follow a change of theme.
 */
#include "widgets/floor/plan/floor_colors.h"

namespace corvane::widgets::floor {

FloorColors FloorColors::of(const ui::AppTheme& theme) {
    const ui::AppCard& card = theme.card();
    const ui::AppSurfaces& s = theme.surfaces();
    const ui::AppStatus& st = theme.status();
    FloorColors c;
    c.cardFace = card.top;
    c.hallTint = card.bottom;
    c.cardInk = card.text;
    c.cardMuted = card.idle;
    c.row = s.panelBottom;
    c.border = s.panelBorder;
    c.ink = s.text;
    c.mutedText = s.textSecondary;
    c.faintText = s.textMuted;
    c.grid = s.divider;
    c.viewport = s.chip;
    c.incoming = s.icon;
    // The names do not line up with the theme's: its `bad` is `danger` here, and its `danger` is
    // `warning`.
    c.danger = st.bad;
    c.selection = st.mark;
    c.highlight = st.accent;
    c.attention = st.highlightBackground;
    c.warning = st.danger;
    c.emergency = theme.buttons().emergency.top;
    c.emergencyText = theme.buttons().emergency.label;
    c.tones = theme.roomState();
    c.palette = tokenPalette(theme);
    return c;
}

// Blends each channel alone: 0.2 toward 0.6 at t 0.25 gives 0.3. Nothing clamps t, so keep it
// within 0 to 1.
QColor mixColour(const QColor& from, const QColor& to, double t) {
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
                            float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

}  // namespace corvane::widgets::floor
