/*
 * Reads the theme into a flat set of colours and builds the buttons and labels from shared sizes.
 * Colours are copied out by ListColors::of and handed to the label makers, while buttons get a
 * function that picks their style from the theme's button set. Chips share one path:
 * makeChoiceChip adds the selected state to what makeChip built, and makeChips stacks a title over
 * a flowing wrap of finished controls.
 */
#include "widgets/room_list/room_list_style.h"

#include "models/rooms/room_state_defaults.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/token_palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets::room_list {

namespace {

// Sizes in pixels. The chip width limits are applied in makeChip, and the indent shifts the title
// and the chips together in makeChips.
constexpr int kChipMinWidth = 120;
constexpr int kChipMaxWidth = 260;
constexpr int kChipHeight = 40;
constexpr int kChipLabel = 14;
constexpr int kActHeight = 32;
constexpr int kActLabel = 13;
constexpr int kChipGap = 6;
constexpr int kChipsIndent = 52;

// Sets both text roles, so the colour holds whichever of the two a widget draws its text with. The
// other palette entries stay as they were.
void palette(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

}  // namespace

// The result is a snapshot: it does not follow a later theme change, so the holder has to call
// this again, as RoomListView::changeEvent does.
ListColors ListColors::of(const ui::AppTheme& theme) {
    const ui::AppSurfaces& s = theme.surfaces();
    const ui::AppStatus& st = theme.status();
    ListColors c;
    c.panel = s.panelTop;
    c.border = s.panelBorder;
    c.row = s.panelBottom;
    c.ink = s.text;
    c.muted = s.textSecondary;
    c.faint = s.textMuted;
    c.incomingTint = s.bannerBorder;
    c.selectedHeader = s.selected;
    c.incoming = s.icon;
    c.selection = st.mark;
    c.attention = st.highlightBackground;
    c.clock = st.warn;
    c.dialog = s.dialog;
    c.warning = st.danger;
    c.cardFace = theme.card().top;
    c.cardInk = theme.card().text;
    c.emergency = theme.buttons().emergency.top;
    c.emergencyText = theme.buttons().emergency.label;
    c.tones = theme.roomState();
    c.palette = tokenPalette(theme);
    return c;
}

// Returns a function instead of a finished style, so the look is taken from whichever button set
// is passed in when it is called.
CorvStyleFor styleOf(ListStyle style) {
    switch (style) {
        case ListStyle::normal: return [](const ui::AppButtons& b) { return b.neutral; };
        case ListStyle::selected: return [](const ui::AppButtons& b) { return b.go; };
        case ListStyle::send: return [](const ui::AppButtons& b) { return b.send; };
        case ListStyle::destructive: return [](const ui::AppButtons& b) { return b.clear; };
        case ListStyle::emergency: return [](const ui::AppButtons& b) { return b.emergency; };
        case ListStyle::secondary: return [](const ui::AppButtons& b) { return b.reply; };
    }
    // Covers a value outside the enumerators, which a switch over an enum class does not rule out.
    return [](const ui::AppButtons& b) { return b.neutral; };
}

CorvButton* makeChip(const QString& label, bool selected, std::function<void()> action, ListStyle style,
                     QWidget* parent) {
    auto* chip = new CorvButton(label, styleOf(selected ? ListStyle::selected : style), parent);
    chip->setObjectName(QStringLiteral("room-list-chip"));
    chip->setFontSize(kChipLabel);
    chip->setMinHeight(kChipHeight);
    chip->setWrapWords(false);
    // Measured after the font and wrapping are set, since both can change the hint. A hint of 90
    // gives 120, 180 stays 180, and 300 is cut to 260.
    const int width = std::clamp(chip->sizeHint().width(), kChipMinWidth, kChipMaxWidth);
    chip->setFixedSize(width, kChipHeight);
    // Must come before the move below: a moved-from std::function has an unspecified state and
    // could no longer tell whether there was an action.
    chip->setEnabled(bool(action));
    chip->setOnPressed(std::move(action));
    return chip;
}

CorvButton* makeChoiceChip(const QString& label, bool selected, std::function<void()> action, ListStyle style,
                           QWidget* parent) {
    CorvButton* chip = makeChip(label, selected, std::move(action), style, parent);
    chip->setSelected(selected);
    return chip;
}

CorvButton* makeAct(const QString& label, std::function<void()> action, ListStyle style, QWidget* parent) {
    auto* act = new CorvButton(label, styleOf(style), parent);
    act->setFontSize(kActLabel);
    act->setMinFontSize(9);
    act->setMinHeight(kActHeight);
    act->setWrapWords(false);
    // Sets a starting size only, where makeChip fixes its size, so a layout or the row may still
    // change the width.
    act->resize(act->sizeHint().width(), kActHeight);
    act->setOnPressed(std::move(action));
    return act;
}

QLabel* smallCapsLabel(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    QFont font = ui::textFont(ui::TextStyle::caption, label->font(), QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    palette(label, colour);
    return label;
}

QLabel* textLabel(const QString& text, const QColor& colour, ui::TextStyle style, QFont::Weight weight,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    ui::setTextStyle(label, style, weight);
    palette(label, colour);
    return label;
}

// Looked up from the theme around `w` at each call, so a text built after a theme change gets the
// new word.
QString listNoun(QWidget* w) { return models::personNoun(ui::AppThemeLookup::of(w).pack()); }

QString listNounPlural(QWidget* w) { return models::personNounPlural(ui::AppThemeLookup::of(w).pack()); }

// The chips come ready made and keep the order of the list; the wrap puts them on as many lines as
// the width needs.
QWidget* makeChips(const QString& title, const QList<QWidget*>& chips, const ListColors& colors, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kChipsIndent, 6, 0, 6);
    column->setSpacing(6);
    column->addWidget(smallCapsLabel(title, colors.muted, box));
    auto* wrap = new QWidget(box);
    auto* flow = new ui::FlowLayout(wrap, kChipGap, kChipGap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* chip : chips) flow->addWidget(chip);
    column->addWidget(wrap);
    return box;
}

}  // namespace corvane::widgets::room_list
