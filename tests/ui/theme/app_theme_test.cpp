/*
 * Checks that every listed pack has one constant theme, that the packs obey common colour rules,
 * and that widgets find their theme through a scope above them. The lookup tests build a small
 * widget tree, attach a scope to the root and ask for the theme from below. Without a scope the
 * lookup falls back to classicDim. Themes are compared by object and not by colour, so the change
 * tests depend on the theme functions handing out the same object on each call.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_data.h"
#include "ui/theme/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include <limits>

using namespace corvane::ui;
using corvane::models::ThemePack;

namespace {

// The loops below cover only the packs named here, so a new pack gets the shared checks only once
// it is added to this list.
const ThemePack kPacks[] = {ThemePack::classicDim, ThemePack::classicDaylight, ThemePack::spaDim,
                            ThemePack::spaDaylight};

TEST(ThemeFor, GivesEachPackItsOwnConstantTheme) {
    for (ThemePack pack : kPacks) {
        EXPECT_EQ(themeFor(pack).pack(), pack);
        // Two calls must give the same object, not two equal ones, or a rebuild with an unchanged
        // theme would look like a change.
        EXPECT_TRUE(themeFor(pack).isSameAs(themeFor(pack)));
    }
    EXPECT_FALSE(themeFor(ThemePack::spaDim).isSameAs(themeFor(ThemePack::classicDim)));
    // A value outside the enum, here 42, falls back to classicDim.
    EXPECT_TRUE(themeFor(static_cast<ThemePack>(42)).isSameAs(classicDimTheme()));
}

TEST(ThemeFor, ClassicDimHasItsKnownButtonColours) {
    const AppButtons& b = classicDimTheme().buttons();
    struct Row {
        const CorvButtonStyle* style;
        QRgb top, bottom, border;
    };
    // The numbers are 0xAARRGGBB, and rgba() includes the alpha, so the leading FF also checks
    // that each colour is opaque.
    const Row rows[] = {{&b.neutral, 0xFF5A5F64, 0xFF393D41, 0xFF1F2123},
                        {&b.accent, 0xFF4A9FE8, 0xFF2D7CCB, 0xFF184D87},
                        {&b.go, 0xFFA3C652, 0xFF7BA62E, 0xFF4D6C1A},
                        {&b.send, 0xFFD85A30, 0xFFAD3A1C, 0xFF7A2710}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.style->top.rgba(), row.top);
        EXPECT_EQ(row.style->bottom.rgba(), row.bottom);
        EXPECT_EQ(row.style->border.rgba(), row.border);
        EXPECT_EQ(row.style->label, QColor(Qt::white));
        EXPECT_FALSE(row.style->ring.has_value());
    }
}

TEST(ThemeFor, EveryPackKeepsTheSharedRules) {
    for (ThemePack pack : kPacks) {
        const AppTheme& theme = themeFor(pack);
        const AppButtons& b = theme.buttons();
        const bool dim = pack == ThemePack::classicDim || pack == ThemePack::spaDim;
        // The loop body is the same for each pack, so a failure message needs the pack's number to
        // tell which one broke.
        SCOPED_TRACE(static_cast<int>(pack));
        for (const CorvButtonStyle* s : {&b.neutral, &b.accent, &b.go, &b.send, &b.clear, &b.emergency, &b.reply}) {
            EXPECT_EQ(s->highlight.rgba(), 0xFFFFD84Au);
            EXPECT_EQ(s->finish.radius, 9.0);
            EXPECT_EQ(s->finish.sheen, 0.27);
        }
        // An empty palette would pass the distinctness check below as 0 == 0, so the test stops
        // here instead.
        ASSERT_FALSE(b.palette.isEmpty());
        // A set drops duplicates, so equal sizes mean that no two palette entries share a top
        // colour. The other colours of an entry may repeat.
        QSet<QRgb> columnFaces;
        for (const auto& s : b.palette) columnFaces.insert(s.top.rgba());
        EXPECT_EQ(columnFaces.size(), b.palette.size()) << "palette colours are distinct";
        ASSERT_GE(theme.roomState().tones.size(), 6);
        QSet<QRgb> tones;
        for (const QColor& tone : theme.roomState().tones) tones.insert(tone.rgba());
        EXPECT_EQ(tones.size(), theme.roomState().tones.size()) << "tones are distinct";
        // Dim packs: light text on dark surfaces; daylight the other way round.
        EXPECT_EQ(theme.surfaces().text.lightness() > theme.surfaces().base.lightness(), dim);
        EXPECT_EQ(appThemeData(theme).scheme.dark, dim);
    }
}

// at() blends a layer between rest at 0 and pressed at 1. For the first layer the vertical offset
// goes from 5 to 2, the blur from 12 to 6 and the spread from 1 to 0.
TEST(CorvShadow, MovesFromRestToPressed) {
    const CorvShadow layer = classicDimTheme().buttons().send.finish.shadows[0];
    const BoxShadow rest = layer.at(0);
    // QColor keeps its alpha as an integer, so 0.38 does not come back exactly. The tolerance is a
    // little more than one 8-bit step, 1/255 or about 0.004.
    EXPECT_NEAR(rest.color.alphaF(), 0.38, 0.005);
    EXPECT_EQ(rest.color.rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(rest.offset, QPointF(0, 5.0));
    EXPECT_EQ(rest.blurRadius, 12.0);
    EXPECT_EQ(rest.spreadRadius, 1.0);
    const BoxShadow pressed = layer.at(1);
    EXPECT_NEAR(pressed.color.alphaF(), 0.19, 0.005);
    EXPECT_EQ(pressed.offset, QPointF(0, 2.0));
    EXPECT_EQ(pressed.blurRadius, 6.0);
    EXPECT_EQ(pressed.spreadRadius, 0.0);
    const BoxShadow half = classicDimTheme().buttons().send.finish.shadows[1].at(0.5);
    EXPECT_NEAR(half.color.alphaF(), 0.15, 0.005);
    EXPECT_EQ(half.offset, QPointF(0, 1.5));
    EXPECT_EQ(half.blurRadius, 4.0);
}

TEST(ToneAt, WrapsAndIgnoresTheSign) {
    const AppRoomState& state = classicDimTheme().roomState();
    const auto n = state.tones.size();
    EXPECT_EQ(state.toneAt(-1), state.toneAt(1));
    EXPECT_EQ(state.toneAt(n), state.toneAt(0));
    // This needs at least three tones, which the shared rules test guarantees by asking for six in
    // every pack.
    EXPECT_EQ(state.toneAt(n + 2), state.tones.at(2));
    // The smallest qint64 has no positive counterpart in its own type, so its size, 2^63, must be
    // taken as unsigned before the modulo. With six tones the index would be 2.
    EXPECT_EQ(state.toneAt(std::numeric_limits<qint64>::min()),
              state.tones.at(static_cast<qsizetype>((quint64(1) << 63) % quint64(n))));
}

TEST(PaletteAt, TakesTheColumnModuloThePaletteLength) {
    AppButtons buttons = classicDimTheme().buttons();
    // The palette is cut on a copy, so the constant theme stays whole. With four entries, column 9
    // lands on 9 % 4 = 1.
    buttons.palette = buttons.palette.mid(0, 4);
    EXPECT_EQ(buttons.paletteAt(9).top, buttons.palette.at(1).top);
}

TEST(AppThemeData, DaylightSchemeUsesTheThemeColours) {
    const AppTheme& theme = themeFor(ThemePack::classicDaylight);
    const AppThemeData data = appThemeData(theme);
    EXPECT_EQ(data.scheme.primary, theme.status().accent);
    EXPECT_EQ(data.scheme.error, theme.status().danger);
    EXPECT_EQ(data.scheme.onSurface, theme.surfaces().text);
    EXPECT_EQ(data.scheme.outline, theme.surfaces().textMuted);
    EXPECT_EQ(data.scaffoldBackground, theme.surfaces().base);
    const AppThemeData dim = appThemeData(classicDimTheme());
    EXPECT_EQ(dim.scheme.primary.rgba(), 0xFFBB86FCu);
    EXPECT_EQ(dim.scheme.background->rgba(), 0xFF121212u);
    // The widget palette's Window colour comes from the theme's base surface and is checked apart
    // from the scheme's background.
    EXPECT_EQ(dim.palette().color(QPalette::Window), classicDimTheme().surfaces().base);
}

TEST(AppThemeLookup, WithoutAScopeGivesClassicDim) {
    QWidget lone;
    EXPECT_TRUE(AppThemeLookup::of(&lone).isSameAs(classicDimTheme()));
    EXPECT_EQ(AppThemeScope::maybeOf(&lone), nullptr);
    EXPECT_TRUE(AppThemeLookup::of(nullptr).isSameAs(classicDimTheme()));
}

TEST(AppThemeScope, IsFoundFromEveryWidgetBelowTheRoot) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    int switched = -1;
    auto* scope = new AppThemeScope(&root, themeFor(ThemePack::spaDim),
                                    PackSetter([&](ThemePack p) { switched = static_cast<int>(p); }));
    // The search climbs past middle, which has no scope of its own, up to the root.
    EXPECT_EQ(AppThemeScope::maybeOf(leaf), scope);
    EXPECT_TRUE(AppThemeLookup::of(leaf).isSameAs(themeFor(ThemePack::spaDim)));
    EXPECT_EQ(appBackground(leaf).top, themeFor(ThemePack::spaDim).surfaces().background.top);
    // setPack() returns the callback and the second call runs it. This callback only records the
    // pack, so the scope keeps spaDim, as the palette check below shows.
    AppThemeScope::maybeOf(leaf)->setPack()(ThemePack::spaDaylight);
    EXPECT_EQ(switched, static_cast<int>(ThemePack::spaDaylight));
    EXPECT_EQ(leaf->palette().color(QPalette::Window), themeFor(ThemePack::spaDim).surfaces().base);
}

TEST(AppThemeScope, TellsDependentsOnlyWhenTheThemeOrSetterChanges) {
    QWidget root;
    const PackSetter setter([](ThemePack) {});
    // The scope is declared after root, so it is destroyed first and leaves root's child list
    // before root deletes its children.
    AppThemeScope scope(nullptr, classicDimTheme(), setter);
    scope.setParent(&root);
    QSignalSpy changed(&scope, &AppThemeScope::changed);

    scope.rebuild(classicDimTheme(), setter);  // same theme object, same callback
    EXPECT_EQ(changed.count(), 0);
    scope.rebuild(themeFor(ThemePack::classicDaylight), setter);
    EXPECT_EQ(changed.count(), 1);
    // The scope was built without a parent, so the root can only have got this colour after
    // setParent.
    EXPECT_EQ(root.palette().color(QPalette::Window), themeFor(ThemePack::classicDaylight).surfaces().base);
    scope.rebuild(themeFor(ThemePack::classicDaylight), PackSetter([](ThemePack) {}));  // a new callback
    EXPECT_EQ(changed.count(), 2);
    // A theme with equal colours but a new object still notifies.
    AppTheme::Data copy{ThemePack::classicDaylight,
                        themeFor(ThemePack::classicDaylight).buttons(),
                        themeFor(ThemePack::classicDaylight).surfaces(),
                        themeFor(ThemePack::classicDaylight).card(),
                        themeFor(ThemePack::classicDaylight).status(),
                        themeFor(ThemePack::classicDaylight).roomState(),
                        themeFor(ThemePack::classicDaylight).marks()};
    // Passing the scope's own setter back leaves the new theme object as the only difference.
    scope.rebuild(AppTheme(copy), scope.setPack());
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
