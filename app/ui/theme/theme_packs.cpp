// The four packs' colours. Dim packs are dark (light text on dark surfaces),
// daylight packs light; each keeps the roles of the theme's fields.

#include "ui/theme/theme_packs.h"

#include "ui/theme/app_theme.h"

namespace corvane::ui {

namespace {

using models::ThemePack;

// fromRgba reads the top byte as alpha, so a table value needs all eight digits: 0xFF1C1F22 is an
// opaque dark grey, but 0x1C1F22 would be fully transparent.
QColor c(QRgb argb) { return QColor::fromRgba(argb); }

// The highlight ring is the same yellow in every style.
constexpr QRgb kHighlight = 0xFFFFD84A;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The colours share one type, so a swapped pair compiles without complaint; the order is face top,
// face bottom, border, label. The ring stays unset unless a fifth value is given, which only the
// emergency styles do. finish is left at its defaults.
CorvButtonStyle style(QRgb top, QRgb bottom, QRgb border, QRgb label, std::optional<QRgb> ring = std::nullopt) {
    CorvButtonStyle s;
    s.top = c(top);
    s.bottom = c(bottom);
    s.border = c(border);
    s.label = c(label);
    if (ring) s.ring = c(*ring);
    s.highlight = c(kHighlight);
    return s;
}

// Keeps the order given, which matters because toneAt picks by position.
QList<QColor> colors(std::initializer_list<QRgb> values) {
    QList<QColor> list;
    for (QRgb v : values) list.append(c(v));
    return list;
}

// Black at about half opacity (128 of 255), one unit down. Both dim packs use it; the daylight
// packs set no title shadow.
const TextShadow kDimTitleShadow{QColor(0, 0, 0, 128), QPointF(0, 1), 2};

// This pack is also the fallback: a widget without a scope and a pack value that matches no case
// both get it, and sharedMarks reads from it. A change here reaches those places too.
AppTheme classicDim() {
    // The six empty braces stand for buttons, surfaces, card, status, roomState and marks, in
    // payload order. The first five are filled in below. marks keeps its member defaults and no
    // pack assigns it, which is what holds those colours equal across the packs.
    AppTheme::Data d{ThemePack::classicDim, {}, {}, {}, {}, {}, {}};
    // In each style of the four packs the face darkens from top to bottom and the border is darker
    // still. Labels are white except on pale faces, here only the last palette entry.
    d.buttons.neutral = style(0xFF5A5F64, 0xFF393D41, 0xFF1F2123, kWhite);
    d.buttons.accent = style(0xFF4A9FE8, 0xFF2D7CCB, 0xFF184D87, kWhite);
    d.buttons.go = style(0xFFA3C652, 0xFF7BA62E, 0xFF4D6C1A, kWhite);
    d.buttons.send = style(0xFFD85A30, 0xFFAD3A1C, 0xFF7A2710, kWhite);
    d.buttons.clear = style(0xFFB0504C, 0xFF8C3531, 0xFF5E211E, kWhite);
    // The pale red ring sets this style apart from the pack's other buttons, which have none.
    d.buttons.emergency = style(0xFFE53935, 0xFFB71C1C, 0xFF7F0000, kWhite, 0xFFFF8A80);
    d.buttons.reply = style(0xFF3FA7A0, 0xFF2A827C, 0xFF1A5551, kWhite);
    // Six entries, so column 6 takes the first style again and column 8 the third. The first,
    // second, third and fifth repeat accent, go, send and reply by value, so a change to one of
    // those buttons has to be made here as well.
    d.buttons.palette = {
        style(0xFF4A9FE8, 0xFF2D7CCB, 0xFF184D87, kWhite), style(0xFFA3C652, 0xFF7BA62E, 0xFF4D6C1A, kWhite),
        style(0xFFD85A30, 0xFFAD3A1C, 0xFF7A2710, kWhite), style(0xFF9B6BD6, 0xFF7848B8, 0xFF4C2B7A, kWhite),
        style(0xFF3FA7A0, 0xFF2A827C, 0xFF1A5551, kWhite), style(0xFFF0B43C, 0xFFD08E1A, 0xFF8A5C0B, 0xFF2A1E05),
    };
    // Designated initialisers must follow the field order of AppSurfaces, and a colour left out
    // becomes an invalid QColor without an error. Of these colours only base reaches the stock
    // palette, since darkScheme brings its own text colours.
    d.surfaces = AppSurfaces{.background = {c(0xFF23272B), c(0xFF141618)},
                             .base = c(0xFF1C1F22),
                             .panelTop = c(0xFF2C3136),
                             .panelBottom = c(0xFF23272B),
                             .panelBorder = c(0xFF3A4046),
                             .bannerTop = c(0xFF4A3B1E),
                             .bannerBottom = c(0xFF3A2E17),
                             .bannerBorder = c(0xFFF0B43C),
                             .text = c(0xFFF2F4F5),
                             .textSecondary = c(0xFFB7BDC3),
                             .textMuted = c(0xFF7D858C),
                             .divider = c(0xFF3A4046),
                             .bannerIcon = c(0xFFF0B43C),
                             .titleShadow = kDimTitleShadow,
                             .selected = c(0xFF2F4A63),
                             .chip = c(0xFF2C3136),
                             .dialog = c(0xFF24282C),
                             .emergencyTop = c(0xFF4A1C1C),
                             .emergencyBottom = c(0xFF361414),
                             .emergencyBorder = c(0xFFB71C1C),
                             .icon = c(0xFF9AA2A9)};
    // acked is a lighter green than status.acked (0xFF7BC96F against 0xFF5CC96B). The two fields
    // are independent, so changing one leaves the other as it was.
    d.card = AppCard{.top = c(0xFF2E3338),
                     .bottom = c(0xFF25292D),
                     .border = c(0xFF40464C),
                     .text = c(0xFFF2F4F5),
                     .textSecondary = c(0xFFAEB4BA),
                     .idle = c(0xFF5A6167),
                     .acked = c(0xFF7BC96F)};
    // accent repeats info, danger repeats bad and acked repeats ok, here and in the other three
    // packs. They are separate copies, so a new value for one must be entered in its twin to keep
    // the pair equal. accent is also the focus border and selection colour in textFieldSheet.
    d.status = AppStatus{.ok = c(0xFF5CC96B),
                         .info = c(0xFF4A9FE8),
                         .warn = c(0xFFF0B43C),
                         .bad = c(0xFFE5534B),
                         .idle = c(0xFF8A9096),
                         .stale = c(0xFFE0A040),
                         .accent = c(0xFF4A9FE8),
                         .danger = c(0xFFE5534B),
                         .locked = c(0xFFB0B6BC),
                         .received = c(0xFF7FC8F8),
                         .caution = c(0xFFF2C94C),
                         .highlight = c(0xFFFFB74D),
                         .highlightBackground = c(0xFF3A2E17),
                         .mark = c(0xFFF0B43C),
                         .acked = c(0xFF5CC96B)};
    // With ten tones, 13 and -13 both pick the fourth (0xFFE53935), and 10 picks the first again.
    // Inserting a tone shifts the ones after it. Each pack lists ten, so a number keeps its
    // position when the pack changes; a different length would break that.
    d.roomState.tones = colors({0xFF4CAF50, 0xFFFFC107, 0xFF2196F3, 0xFFE53935, 0xFF9C27B0, 0xFF00BCD4, 0xFFFF9800,
                                0xFF795548, 0xFF607D8B, 0xFFE91E63});
    // Fill the payload before this point: afterwards the theme is shared between copies, and
    // AppTheme's accessors hand out const references only.
    return AppTheme(std::move(d));
}

// isDim() is false for this pack, so lightScheme builds its stock palette. Unlike in a dim pack,
// the text, textMuted, accent and danger values below therefore colour the stock widgets too.
AppTheme classicDaylight() {
    AppTheme::Data d{ThemePack::classicDaylight, {}, {}, {}, {}, {}, {}};
    // The face is nearly white, so the label is the pack's dark text colour instead of white.
    d.buttons.neutral = style(0xFFF4F5F6, 0xFFDDE0E3, 0xFFB4B9BE, 0xFF1F2328);
    d.buttons.accent = style(0xFF5AAAF0, 0xFF3388D6, 0xFF1F5F9E, kWhite);
    d.buttons.go = style(0xFFAED35F, 0xFF86B238, 0xFF557A1F, kWhite);
    d.buttons.send = style(0xFFE46A3E, 0xFFC14A26, 0xFF8A3216, kWhite);
    d.buttons.clear = style(0xFFD46A66, 0xFFB84A46, 0xFF8A2F2C, kWhite);
    // The ring repeats the border colour here, while the dim packs use a pale red that differs
    // from it.
    d.buttons.emergency = style(0xFFF44336, 0xFFC62828, 0xFF8E0000, kWhite, 0xFF8E0000);
    d.buttons.reply = style(0xFF4DB6AC, 0xFF2E9188, 0xFF1D6159, kWhite);
    // Slot by slot these are the hues of classicDim's palette (blue, green, orange, purple, teal,
    // amber), so a board column keeps its hue between the two classic packs.
    d.buttons.palette = {
        style(0xFF5AAAF0, 0xFF3388D6, 0xFF1F5F9E, kWhite), style(0xFFAED35F, 0xFF86B238, 0xFF557A1F, kWhite),
        style(0xFFE46A3E, 0xFFC14A26, 0xFF8A3216, kWhite), style(0xFFAA80E0, 0xFF8659C4, 0xFF5A3790, kWhite),
        style(0xFF4DB6AC, 0xFF2E9188, 0xFF1D6159, kWhite), style(0xFFF6C45A, 0xFFE0A52E, 0xFF9A6C10, 0xFF2A1E05),
    };
    // base, panelTop and dialog are the same white, so a panel is set off by its border and its
    // slightly darker lower end. textMuted becomes the scheme's outline and through it the
    // placeholder text.
    d.surfaces = AppSurfaces{.background = {c(0xFFF7F8FA), c(0xFFE9ECEF)},
                             .base = c(0xFFFFFFFF),
                             .panelTop = c(0xFFFFFFFF),
                             .panelBottom = c(0xFFF2F4F6),
                             .panelBorder = c(0xFFD5DAE0),
                             .bannerTop = c(0xFFFFF6DC),
                             .bannerBottom = c(0xFFFFECB8),
                             .bannerBorder = c(0xFFE0A020),
                             .text = c(0xFF1F2328),
                             .textSecondary = c(0xFF57606A),
                             .textMuted = c(0xFF8C959F),
                             .divider = c(0xFFDDE2E7),
                             .bannerIcon = c(0xFFD48A00),
                             .titleShadow = std::nullopt,
                             .selected = c(0xFFDCEBFA),
                             .chip = c(0xFFE9ECEF),
                             .dialog = c(0xFFFFFFFF),
                             .emergencyTop = c(0xFFFDECEC),
                             .emergencyBottom = c(0xFFF9D6D6),
                             .emergencyBorder = c(0xFFE57373),
                             .icon = c(0xFF6A737D)};
    // acked has the same value as the default of AppMarks::acknowledged, but nothing links the
    // two.
    d.card = AppCard{.top = c(0xFFFFFFFF),
                     .bottom = c(0xFFF4F6F8),
                     .border = c(0xFFD5DAE0),
                     .text = c(0xFF1F2328),
                     .textSecondary = c(0xFF57606A),
                     .idle = c(0xFFB8C0C8),
                     .acked = c(0xFF2E7D32)};
    // White text is drawn on accent when text is selected, both through the stock palette and in
    // textFieldSheet. It is darker than both face colours of the accent button, while the dim
    // packs reuse that button's top colour.
    d.status = AppStatus{.ok = c(0xFF2E9E48),
                         .info = c(0xFF2F80D1),
                         .warn = c(0xFFD48A00),
                         .bad = c(0xFFD32F2F),
                         .idle = c(0xFF8C959F),
                         .stale = c(0xFFB26A00),
                         .accent = c(0xFF2F80D1),
                         .danger = c(0xFFD32F2F),
                         .locked = c(0xFF6A737D),
                         .received = c(0xFF1769AA),
                         .caution = c(0xFFE0A020),
                         .highlight = c(0xFFEF7D22),
                         .highlightBackground = c(0xFFFFF1E0),
                         .mark = c(0xFFD48A00),
                         .acked = c(0xFF2E9E48)};
    // Same order of hues as in classicDim, so a room state stays recognisable when the pack
    // changes.
    d.roomState.tones = colors({0xFF43A047, 0xFFF9A825, 0xFF1E88E5, 0xFFE53935, 0xFF8E24AA, 0xFF00ACC1, 0xFFFB8C00,
                                0xFF6D4C41, 0xFF546E7A, 0xFFD81B60});
    return AppTheme(std::move(d));
}

// isDim() names the dim packs one by one. A further dark pack has to be added there, or its stock
// palette would come from lightScheme.
AppTheme spaDim() {
    AppTheme::Data d{ThemePack::spaDim, {}, {}, {}, {}, {}, {}};
    d.buttons.neutral = style(0xFF5E6661, 0xFF3E4541, 0xFF252A27, kWhite);
    d.buttons.accent = style(0xFF5FA8A0, 0xFF3F8A82, 0xFF275A55, kWhite);
    d.buttons.go = style(0xFF9DBF7A, 0xFF78A055, 0xFF4D6A35, kWhite);
    d.buttons.send = style(0xFFC98A6B, 0xFFA9694B, 0xFF744431, kWhite);
    d.buttons.clear = style(0xFFB7706E, 0xFF95504E, 0xFF653432, kWhite);
    // Identical to classicDim's emergency style, ring included, although the pack's other buttons
    // have softer colours.
    d.buttons.emergency = style(0xFFE53935, 0xFFB71C1C, 0xFF7F0000, kWhite, 0xFFFF8A80);
    d.buttons.reply = style(0xFF8E9CC4, 0xFF6B7AA6, 0xFF465173, kWhite);
    // The order differs from the classic palettes: column 0 is green here and blue there. The
    // second entry repeats send and the fifth repeats accent. The sand-coloured fourth is the one
    // with a dark label.
    d.buttons.palette = {
        style(0xFF8DB38F, 0xFF6C9470, 0xFF45644A, kWhite), style(0xFFC98A6B, 0xFFA9694B, 0xFF744431, kWhite),
        style(0xFFA394C9, 0xFF8171AC, 0xFF54497A, kWhite), style(0xFFD8BE86, 0xFFBC9F62, 0xFF7E683A, 0xFF2A2414),
        style(0xFF5FA8A0, 0xFF3F8A82, 0xFF275A55, kWhite), style(0xFFCF8FA0, 0xFFB06D80, 0xFF784655, kWhite),
    };
    // The three emergency colours equal classicDim's, so that panel looks the same in both dim
    // packs.
    d.surfaces = AppSurfaces{.background = {c(0xFF242A28), c(0xFF161A19)},
                             .base = c(0xFF1D2220),
                             .panelTop = c(0xFF2B322F),
                             .panelBottom = c(0xFF232926),
                             .panelBorder = c(0xFF3A433F),
                             .bannerTop = c(0xFF3D3526),
                             .bannerBottom = c(0xFF2F281C),
                             .bannerBorder = c(0xFFD9B26F),
                             .text = c(0xFFF1F3EF),
                             .textSecondary = c(0xFFB5BDB7),
                             .textMuted = c(0xFF7C8680),
                             .divider = c(0xFF3A433F),
                             .bannerIcon = c(0xFFD9B26F),
                             .titleShadow = kDimTitleShadow,
                             .selected = c(0xFF2E4A45),
                             .chip = c(0xFF2B322F),
                             .dialog = c(0xFF232926),
                             .emergencyTop = c(0xFF4A1C1C),
                             .emergencyBottom = c(0xFF361414),
                             .emergencyBorder = c(0xFFB71C1C),
                             .icon = c(0xFF98A29C)};
    // text repeats surfaces.text by value, as it does in each pack; change both to keep cards and
    // panels alike.
    d.card = AppCard{.top = c(0xFF2D3431),
                     .bottom = c(0xFF252B28),
                     .border = c(0xFF414A45),
                     .text = c(0xFFF1F3EF),
                     .textSecondary = c(0xFFADB6AF),
                     .idle = c(0xFF5C6661),
                     .acked = c(0xFF8FC98A)};
    // mark follows the banner border (0xFFD9B26F) and not warn, as it does in the other packs.
    // highlightBackground matches bannerTop, where classicDim uses bannerBottom.
    d.status = AppStatus{.ok = c(0xFF6CC487),
                         .info = c(0xFF5FA8A0),
                         .warn = c(0xFFE3B34F),
                         .bad = c(0xFFE0605A),
                         .idle = c(0xFF8A938E),
                         .stale = c(0xFFD9A548),
                         .accent = c(0xFF5FA8A0),
                         .danger = c(0xFFE0605A),
                         .locked = c(0xFFACB4AF),
                         .received = c(0xFF8FCFE0),
                         .caution = c(0xFFE8C766),
                         .highlight = c(0xFFE9A66B),
                         .highlightBackground = c(0xFF3D3526),
                         .mark = c(0xFFD9B26F),
                         .acked = c(0xFF6CC487)};
    // Softer versions of the classic hues in the same ten positions.
    d.roomState.tones = colors({0xFF7FB685, 0xFFE3C16F, 0xFF6FA8C8, 0xFFD9736B, 0xFFA88BC7, 0xFF6FC2B8, 0xFFE39A5F,
                                0xFF9C8067, 0xFF7D9199, 0xFFD886A8});
    return AppTheme(std::move(d));
}

// A daylight pack, so its stock palette also comes from lightScheme and picks up the text and
// status colours set below.
AppTheme spaDaylight() {
    AppTheme::Data d{ThemePack::spaDaylight, {}, {}, {}, {}, {}, {}};
    d.buttons.neutral = style(0xFFF6F4F0, 0xFFE2DED6, 0xFFBDB6AA, 0xFF2A2723);
    d.buttons.accent = style(0xFF6DB5AC, 0xFF4C978E, 0xFF31665F, kWhite);
    d.buttons.go = style(0xFFA7C886, 0xFF82A862, 0xFF577243, kWhite);
    d.buttons.send = style(0xFFD79877, 0xFFB97756, 0xFF85503A, kWhite);
    d.buttons.clear = style(0xFFC98280, 0xFFAA625F, 0xFF7A4240, kWhite);
    // Identical to classicDaylight's emergency style, so both daylight packs show the same
    // emergency button.
    d.buttons.emergency = style(0xFFF44336, 0xFFC62828, 0xFF8E0000, kWhite, 0xFF8E0000);
    d.buttons.reply = style(0xFF9AA8D0, 0xFF7785B2, 0xFF4F5A80, kWhite);
    // Slots match spaDim's hue for hue, with the dark label again on the fourth entry, so a column
    // keeps its hue between the spa packs.
    d.buttons.palette = {
        style(0xFF9CC29E, 0xFF78A27B, 0xFF4F7252, kWhite), style(0xFFD79877, 0xFFB97756, 0xFF85503A, kWhite),
        style(0xFFB3A5D6, 0xFF9181BB, 0xFF625586, kWhite), style(0xFFE6CD95, 0xFFCCAF70, 0xFF8C7444, 0xFF2A2414),
        style(0xFF6DB5AC, 0xFF4C978E, 0xFF31665F, kWhite), style(0xFFDB9DAD, 0xFFBE7A8C, 0xFF87505F, kWhite),
    };
    // base is a warm off-white, repeated in panelTop and dialog. Through appThemeData it also
    // becomes the window and input background of the stock widgets, so changing base alone would
    // separate them from the painted panels.
    d.surfaces = AppSurfaces{.background = {c(0xFFFBF8F3), c(0xFFEFE9DF)},
                             .base = c(0xFFFFFDF9),
                             .panelTop = c(0xFFFFFDF9),
                             .panelBottom = c(0xFFF5F0E8),
                             .panelBorder = c(0xFFDDD5C8),
                             .bannerTop = c(0xFFFFF4DE),
                             .bannerBottom = c(0xFFFBE6BE),
                             .bannerBorder = c(0xFFCFA04A),
                             .text = c(0xFF2A2723),
                             .textSecondary = c(0xFF5F5A52),
                             .textMuted = c(0xFF938C80),
                             .divider = c(0xFFE3DCD0),
                             .bannerIcon = c(0xFFB9862C),
                             .titleShadow = std::nullopt,
                             .selected = c(0xFFDDEFEB),
                             .chip = c(0xFFEFE9DF),
                             .dialog = c(0xFFFFFDF9),
                             .emergencyTop = c(0xFFFDECEC),
                             .emergencyBottom = c(0xFFF9D6D6),
                             .emergencyBorder = c(0xFFE57373),
                             .icon = c(0xFF70695E)};
    d.card = AppCard{.top = c(0xFFFFFDF9),
                     .bottom = c(0xFFF6F1E9),
                     .border = c(0xFFDDD5C8),
                     .text = c(0xFF2A2723),
                     .textSecondary = c(0xFF5F5A52),
                     .idle = c(0xFFC2BAAD),
                     .acked = c(0xFF3C8A4E)};
    // idle repeats surfaces.textMuted and locked repeats surfaces.icon, again as separate copies.
    d.status = AppStatus{.ok = c(0xFF3C9A5A),
                         .info = c(0xFF3F8F86),
                         .warn = c(0xFFC08A1E),
                         .bad = c(0xFFC8443C),
                         .idle = c(0xFF938C80),
                         .stale = c(0xFFA8741A),
                         .accent = c(0xFF3F8F86),
                         .danger = c(0xFFC8443C),
                         .locked = c(0xFF70695E),
                         .received = c(0xFF2F7E9A),
                         .caution = c(0xFFD4A437),
                         .highlight = c(0xFFD9783A),
                         .highlightBackground = c(0xFFFDF0E2),
                         .mark = c(0xFFC08A1E),
                         .acked = c(0xFF3C9A5A)};
    // The ten positions line up with the other packs; the second tone has the same value as
    // status.caution.
    d.roomState.tones = colors({0xFF5E9E67, 0xFFD4A437, 0xFF4F8DB0, 0xFFC85A52, 0xFF8E6FB0, 0xFF4BA89C, 0xFFD9813F,
                                0xFF85674D, 0xFF64787F, 0xFFC46A8E});
    return AppTheme(std::move(d));
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid; C++ makes
// this initialisation thread-safe. Returning one object matters to AppThemeScope::rebuild, where
// isSameAs would take a freshly built copy for a new theme and repaint the dependents.
const AppTheme& classicDimTheme() {
    static const AppTheme theme = classicDim();
    return theme;
}

const AppTheme& themeFor(ThemePack pack) {
    // The first call builds all three of these, whichever pack is asked for. classicDim has its
    // own function, so the fallback in AppThemeLookup::of can use it without building the others.
    static const AppTheme daylight = classicDaylight();
    static const AppTheme spa = spaDim();
    static const AppTheme spaDay = spaDaylight();
    switch (pack) {
        case ThemePack::classicDim: return classicDimTheme();
        case ThemePack::classicDaylight: return daylight;
        case ThemePack::spaDim: return spa;
        case ThemePack::spaDaylight: return spaDay;
    }
    // Reached only by a value outside the enum, for example one cast from an integer.
    return classicDimTheme();
}

// Any pack would do as the source, because none of the builders changes marks. Once a pack sets
// its own, this would still return classicDim's. The reference points into the long-lived static
// theme.
const AppMarks& sharedMarks() { return classicDimTheme().marks(); }

}  // namespace corvane::ui
