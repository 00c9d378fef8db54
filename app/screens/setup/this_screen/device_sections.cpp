/*
 * Builds and paints the pieces that the tab's cards are put together from. Constructors lay out
 * the labels and sample widgets once. After that, chips, samples and pack rows change only through
 * `setChosen`, which asks for a repaint, and `paintEvent` draws the frame and any radio mark
 * behind the child widgets. Colours are looked up at paint time, so a repaint is enough to follow
 * a new theme. A theme tile keeps no chosen flag and compares its own pack with the theme in force
 * instead. Child widgets let the mouse through, so a press anywhere lands on the button.
 */
#include "screens/setup/this_screen/device_sections.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/two_line_row.h"
#include "widgets/corv_button.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/setup/setup_cards.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace corvane::screens::setup {

namespace {

constexpr int kSectionChipLabel = 12;
constexpr int kSectionChipSpace = 12;
constexpr double kSectionChipRadius = 7;
constexpr int kSectionSampleWidth = 236;
constexpr int kSectionSampleInset = 10;
constexpr double kSectionSampleRadius = 12;
constexpr int kSectionSampleCardWidth = 214;
constexpr int kSectionFillCardHeight = 128;
constexpr int kSectionBarCardHeight = 164;
constexpr int kSectionRadio = 18;
constexpr int kSectionPackRadio = 20;
constexpr double kSectionRowRadius = 9;
constexpr int kSectionTileWidth = 132;
constexpr int kSectionTileInset = 6;
constexpr double kSectionTileRadius = 9;

// The ring is 2 wide and its box is pulled in by 1, so the stroke stays inside `box`. The dot is
// inset by 28% on each side: a box of 18 gives an inset of 5.04 and a dot 7.92 wide.
void paintSectionRadio(QPainter& p, const QRectF& box, bool filled, const QColor& color) {
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double inset = box.width() * 0.28;
        p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
}

// Rounds to a whole pixel size and never goes below 1, because Qt refuses a pixel size of zero or
// less. 13.8 becomes 14.
QFont sectionPixelFont(const QFont& base, double pixels, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(weight);
    return f;
}

}  // namespace

void addDeviceSectionTitle(QVBoxLayout& column, DeviceGlyph glyph, const QString& title, QWidget* inner) {
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new DeviceGlyphView(glyph, 22, inner));
    head->addWidget(widgets::themedLabel(title, ui::TextStyle::title, widgets::TextRole::ink, inner, QFont::Bold), 1);
    column.addLayout(head);
    column.addSpacing(4);
}

// The title also ends the card's object name, so "Layout" gives `device-section-Layout`; rewording
// a title renames the card for anything that looks it up. `body` is a layout of its own inside the
// column, so callers can add controls without disturbing the head and its spacing.
DeviceSection deviceSection(DeviceGlyph glyph, const QString& title, const QString& scope, QWidget* parent) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addDeviceSectionTitle(*column, glyph, title, inner);
    column->addWidget(widgets::themedLabel(scope, ui::TextStyle::small, widgets::TextRole::faint, inner));
    column->addSpacing(12);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body);
    auto* card = new widgets::StatusCard(inner, parent);
    card->setObjectName(QStringLiteral("device-section-") + title);
    return {card, body};
}

StripSizeChip::StripSizeChip(models::StripTextSize size, QWidget* parent) : QAbstractButton(parent), _size(size) {
    setObjectName(QStringLiteral("strip-size-") + models::stripTextSizeName(size));
    setText(models::stripTextSizeLabel(size));
    setCursor(Qt::PointingHandCursor);
    // Chips in a row share its width, while the height stays at what `sizeHint` works out from the
    // text size.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StripSizeChip::setChosen(bool chosen) {
    if (_chosen == chosen) return;
    _chosen = chosen;
    update();
}

double StripSizeChip::labelPixels() const { return kSectionChipLabel * models::stripTextSizeScale(_size); }

// With a factor of 1 the label is 12 pixels: 12 * 1.15 = 13.8, rounded up to 14, plus 24 gives a
// height of 38. The width of 120 is only a wish; `minimumSizeHint` lets a chip shrink to 40.
QSize StripSizeChip::sizeHint() const {
    // Line height 1.15 of the label, 12 above and below.
    return {120, int(std::ceil(labelPixels() * 1.15)) + 2 * kSectionChipSpace};
}

void StripSizeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const double border = _chosen ? 2 : 1;
    // A pen is centred on its path, so the box moves in by half the border: 1 for the chosen
    // border of 2, 0.5 for the plain one. Without this the widget's edge would cut off the outer
    // half of the line.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(theme.surfaces().base);
    p.setPen(QPen(_chosen ? QColor::fromRgba(kChosenYellow) : theme.surfaces().divider, border));
    p.drawRoundedRect(box, kSectionChipRadius, kSectionChipRadius);
    p.setFont(sectionPixelFont(font(), labelPixels(), _chosen ? QFont::Bold : QFont::DemiBold));
    p.setPen(_chosen ? theme.surfaces().text : theme.surfaces().textMuted);
    const QRectF textBox = box.adjusted(6, 0, -6, 0);
    // Measured with the font just set on the painter, not the widget's own. The bold label of a
    // chosen chip is wider and may need the ellipsis where the plain one fits.
    p.drawText(textBox, Qt::AlignCenter,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// `card` is taken by value because its `timerFill` is overwritten below, so a caller can pass the
// same inputs for both samples and get one picture of each style.
TimerStyleSample::TimerStyleSample(bool fill, const QString& title, const QString& explanation,
                                   widgets::RoomStateCardInputs card, QWidget* parent)
    : QAbstractButton(parent), _fill(fill) {
    setObjectName(fill ? QStringLiteral("timer-style-fill") : QStringLiteral("timer-style-bar"));
    setText(title);
    setAccessibleName(title);
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(kSectionSampleWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSectionSampleInset, kSectionSampleInset, kSectionSampleInset, kSectionSampleInset);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    // The radio mark is painted, not a widget, so the head leaves room for it. The mark covers 10
    // to 28 from the left edge and the title starts at 10 + 18 + 8 = 36.
    head->setContentsMargins(kSectionRadio + 8, 0, 0, 0);
    head->addWidget(widgets::themedLabel(title, ui::TextStyle::lead, widgets::TextRole::ink, this, QFont::Bold), 1);
    column->addLayout(head);
    QLabel* line = widgets::themedLabel(explanation, ui::TextStyle::small, widgets::TextRole::muted, this);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(line);
    column->addSpacing(10);
    card.timerFill = fill;
    auto* view = new widgets::RoomStateCard({}, this);
    view->setInputs(std::move(card));
    // The samples are pictures: no ticking, no pulse, no input.
    view->setMayAnimate(false);
    // A click on the picture then falls through to the sample and chooses it.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setFixedSize(kSectionSampleCardWidth, fill ? kSectionFillCardHeight : kSectionBarCardHeight);
    _card = view;
    column->addWidget(view);
    // `findChildren` searches the whole tree, so this reaches the title as well as the labels
    // already inside the room card. It has to come after the child widgets have been made.
    for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimerStyleSample::setChosen(bool chosen) {
    if (_chosen == chosen) return;
    _chosen = chosen;
    // The chosen state is otherwise only painted, so it is put into words for screen readers and
    // cleared again when another sample is chosen.
    setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
    update();
}

void TimerStyleSample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const double border = _chosen ? 2.5 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(_chosen ? theme.status().accent : theme.surfaces().panelBorder, border));
    p.drawRoundedRect(box, kSectionSampleRadius, kSectionSampleRadius);
    paintSectionRadio(p, QRectF(kSectionSampleInset, kSectionSampleInset + 1, kSectionRadio, kSectionRadio), _chosen,
                      _chosen ? theme.status().accent : theme.surfaces().textMuted);
}

// The left margin is 12 + 20 + 10 = 42: the painted radio mark covers 12 to 32 and leaves 10
// before the name.
SoundPackRow::SoundPackRow(models::SoundPack pack, QWidget* parent) : QAbstractButton(parent), _pack(pack) {
    setObjectName(QStringLiteral("sound-pack-") + models::soundPackName(pack));
    // Its words are labels inside it: the row says them itself.
    setAccessibleName(models::soundPackDisplayName(pack));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12 + kSectionPackRadio + 10, 10, 12, 10);
    _name = widgets::themedLabel(models::soundPackDisplayName(pack), ui::TextStyle::subtitle, widgets::TextRole::ink,
                                 this, QFont::Medium);
    QLabel* names = widgets::themedLabel(models::soundNames(pack).join(QStringLiteral(" \u00B7 ")),
                                         ui::TextStyle::small, widgets::TextRole::faint, this);
    // At most two lines, cut with an ellipsis.
    names->setMaximumHeight(QFontMetrics(names->font()).lineSpacing() * 2);
    row->addLayout(new ui::TwoLineRow(_name, names), 1);
    for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SoundPackRow::setChosen(bool chosen) {
    // The constructor sets the name in medium weight, which matches `_chosen` being false. This
    // early return therefore leaves a new row correct, and the font is touched only on a real
    // change.
    if (_chosen == chosen) return;
    _chosen = chosen;
    QFont f = _name->font();
    f.setWeight(chosen ? QFont::Bold : QFont::Medium);
    _name->setFont(f);
    update();
}

void SoundPackRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const double border = _chosen ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(theme.card().top);
    p.setPen(QPen(_chosen ? QColor::fromRgba(kChosenYellow) : theme.surfaces().panelBorder, border));
    p.drawRoundedRect(box, kSectionRowRadius, kSectionRowRadius);
    // Centred on the row's present height, which depends on how the two labels are laid out. A row
    // 60 high puts the mark's top at 20.
    const QRectF mark(12, (height() - kSectionPackRadio) / 2.0, kSectionPackRadio, kSectionPackRadio);
    paintSectionRadio(p, mark, _chosen, _chosen ? QColor::fromRgba(kChosenYellow) : theme.surfaces().textMuted);
}

// `themeFor` returns a theme even for a pack that has none of its own. Such a tile is drawn in the
// colours of the theme returned, with a muted name, a "(soon)" caption and reduced opacity.
ThemeTile::ThemeTile(models::ThemePack pack, QWidget* parent) : QAbstractButton(parent), _pack(pack) {
    setObjectName(QStringLiteral("theme-tile-") + models::themePackName(pack));
    setFixedWidth(kSectionTileWidth);
    setCursor(available() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const ui::AppTheme& preview = ui::themeFor(pack);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSectionTileInset, kSectionTileInset, kSectionTileInset, kSectionTileInset);
    column->setSpacing(4);
    const QList<ui::CorvButtonStyle>& palette = preview.buttons().palette;
    for (int i = 0; i < 3; ++i) {
        // The index wraps, so a palette of two styles shows the first, the second and the first
        // again. The palette must hold at least one style, since the index is taken modulo its
        // size.
        const ui::CorvButtonStyle style = palette.at(i % palette.size());
        // The style is captured by value and the theme passed to the function is ignored, so the
        // sample keeps its own pack's look whatever theme the app is using.
        auto* sample = new widgets::CorvButton(
            QString(), [style](const ui::AppButtons&) { return style; }, this);
        sample->setMinHeight(18);
        sample->setFixedHeight(18);
        sample->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A picture of the theme's buttons, not a button: Tab and screen readers pass it by.
        sample->setFocusPolicy(Qt::NoFocus);
        column->addWidget(sample);
    }
    column->addSpacing(2);
    _name = new QLabel(caption(), this);
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    widgets::setTextColor(_name, available() ? preview.surfaces().text : preview.surfaces().textMuted);
    column->addWidget(_name);
    setAccessibleName(caption());
    // Only the look and the cursor differ: the tile is not disabled and still sends `clicked`.
    if (!available()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.4);
        setGraphicsEffect(dim);
    }
}

// A theme that names another pack is what `themeFor` gives when the asked one is not defined, so
// comparing the two packs answers the question without a separate list.
bool ThemeTile::available() const { return ui::themeFor(_pack).pack() == _pack; }

// The lookup takes a non-const widget, hence the cast; the answer follows the theme around this
// tile and is worked out on each call.
bool ThemeTile::chosen() const { return ui::AppThemeLookup::of(const_cast<ThemeTile*>(this)).pack() == _pack; }

QString ThemeTile::caption() const {
    return models::themePackDisplayName(_pack) + (available() ? QString() : QStringLiteral(" (soon)"));
}

void ThemeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto current = ui::AppThemeLookup::of(this);
    const ui::AppTheme& preview = ui::themeFor(_pack);
    // Two themes meet here. The background comes from the tile's own pack, while the plain border
    // and the chosen state come from the theme in force, so the frame fits the page around it.
    const bool isChosen = current.pack() == _pack;
    const QFont f = ui::textFont(ui::TextStyle::caption, font(), isChosen ? QFont::Bold : QFont::Normal);
    // The weight is set while painting because no `setChosen` tells the tile about a change. The
    // comparison matters: setting a font asks for a new layout and repaint, so doing it on every
    // paint would keep the tile repainting.
    if (_name->font() != f) _name->setFont(f);
    const double border = isChosen ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(preview.surfaces().background.brush(box));
    p.setPen(QPen(isChosen ? QColor::fromRgba(kChosenYellow) : current.surfaces().panelBorder, border));
    p.drawRoundedRect(box, kSectionTileRadius, kSectionTileRadius);
}

}  // namespace corvane::screens::setup
