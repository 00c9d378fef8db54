/*
 * Formats the activity figures as tile texts, shows them in a grid of tiles, and draws the summary
 * box. ActivityTiles makes one tile per text and later refreshes the tiles by index, so the order
 * and number of the texts must not vary between calls. No layout manages the tiles: resizeEvent
 * places them through tileRects, and heightForWidth counts rows with the same tilesPerRow, so the
 * two agree. An empty value or note is a signal that ActivityTile::setText turns into a
 * placeholder or a hidden label.
 */
#include "widgets/activity/activity_tiles.h"

#include "services/activity/activity_formatters.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"

#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvane::widgets {
namespace {

constexpr int kGap = 10;
// Label, value and note of one tile with their padding.
constexpr int kMinTileHeight = 86;

}  // namespace

QList<TileText> activityTileTexts(const services::ActivityData& d) {
    using namespace services;
    QList<TileText> tiles;
    tiles.append({QStringLiteral("Pages"), thousands(d.pages), changeText(d.pages, d.pagesBefore, d.days)});
    tiles.append({QStringLiteral("Median answer time"), mmss(d.medianAnswerSec),
                  answerChange(d.medianAnswerSec, d.medianAnswerSecBefore)});
    // The comparison needs both shares; if either is missing the note stays empty and the tile
    // hides it.
    tiles.append({QStringLiteral("Never acknowledged"), pctText(d.unackedShare),
                  d.unackedShare && d.unackedShareBefore ? pctText(d.unackedShareBefore) + QStringLiteral(" before")
                                                         : QString()});
    // Without a slowest hour both value and note are empty, so the tile reads "none yet".
    tiles.append({QStringLiteral("Slowest hour"), d.slowestHour ? hourRange(d.slowestHour->h) : QString(),
                  d.slowestHour ? QStringLiteral("median ") + mmss(d.slowestHour->med) : QString()});
    return tiles;
}

int tilesPerRow(int width) { return width >= 620 ? 4 : 2; }

QList<QRect> tileRects(int width, int count, int rowHeight) {
    const int perRow = tilesPerRow(width);
    // Only the gaps between tiles are taken off: at 650 wide, four tiles have three gaps, so each
    // is (650 - 30) / 4 = 155 wide.
    const double tileWidth = double(width - (perRow * kGap - kGap)) / perRow;
    QList<QRect> rects;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int col = i % perRow;
        // Both edges are rounded from exact positions, so rounding errors don't add up along the
        // row. At 631 wide a tile is 150.25: the second runs from 160 to 311, the first is 150
        // wide, and the last still ends at 631.
        const int x = int(std::lround(col * (tileWidth + kGap)));
        const int right = int(std::lround(col * (tileWidth + kGap) + tileWidth));
        rects.append(QRect(x, row * (rowHeight + kGap), right - x, rowHeight));
    }
    return rects;
}

ActivityTile::ActivityTile(const TileText& text, QWidget* parent) : ActivityPanelFrame(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    _label = adminLabel(QString(), ui::TextStyle::label, QFont::Normal, this, false, secondaryText);
    _value = adminLabel(QString(), ui::TextStyle::heading, QFont::ExtraBold, this);
    _value->setObjectName(QStringLiteral("tileValue"));
    _note = adminLabel(QString(), ui::TextStyle::footnote, QFont::Normal, this, true, mutedText);
    column->addWidget(_label);
    column->addWidget(_value);
    column->addWidget(_note);
    column->addStretch(1);
    setText(text);
}

// Both branches set text, size and colour, so a tile can go from placeholder to figure and back
// without keeping the other's look. The weight is carried over from the present font.
void ActivityTile::setText(const TileText& text) {
    _text = text;
    _label->setText(text.label);
    QFont font = _value->font();
    if (text.value.isEmpty()) {
        _value->setText(QStringLiteral("none yet"));
        font = ui::textFont(ui::TextStyle::lead, font, font.weight());
        _value->setColourFor(mutedText);
    } else {
        _value->setText(text.value);
        font = ui::textFont(ui::TextStyle::heading, font, font.weight());
        _value->setColourFor(primaryText);
    }
    _value->setFont(font);
    _note->setText(text.note);
    _note->setVisible(!text.note.isEmpty());
}

ActivityTiles::ActivityTiles(const services::ActivityData& data, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("activityTiles"));
    // The height follows from the width, since four tiles take one row or two. The policy flag
    // makes a parent layout ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const TileText& text : activityTileTexts(data)) _tiles.append(new ActivityTile(text, this));
}

// Indexing texts by tile is sound because activityTileTexts returns four entries for any data, the
// same number the constructor used. Unchanged tiles are left alone.
void ActivityTiles::setData(const services::ActivityData& data) {
    const QList<TileText> texts = activityTileTexts(data);
    for (int i = 0; i < _tiles.size(); ++i)
        if (!(_tiles[i]->text() == texts[i])) _tiles[i]->setText(texts[i]);
    // A note that appears or wraps can change the row height, so the parent layout is told to ask
    // for the size again.
    updateGeometry();
}

// One height serves all rows: the tallest tile's hint, but at least kMinTileHeight.
int ActivityTiles::_rowHeight() const {
    int height = kMinTileHeight;
    for (const ActivityTile* tile : _tiles) height = std::max(height, tile->sizeHint().height());
    return height;
}

// Rounds the row count up. Four tiles at 500 wide give (4 + 2 - 1) / 2 = 2 rows, so with rows of
// 86 the height is 2 * 86 + 10 = 182; at 620 wide there is one row and no gap.
int ActivityTiles::heightForWidth(int width) const {
    const int rows = (int(_tiles.size()) + tilesPerRow(width) - 1) / tilesPerRow(width);
    return rows * _rowHeight() + (rows - 1) * kGap;
}

void ActivityTiles::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QList<QRect> rects = tileRects(width(), int(_tiles.size()), _rowHeight());
    for (int i = 0; i < _tiles.size(); ++i) _tiles[i]->setGeometry(rects[i]);
    // setFixedHeight causes another resize event from inside this one. The comparison ends that
    // recursion, as the height then matches for the same width.
    if (height() != heightForWidth(width())) setFixedHeight(heightForWidth(width()));
}

ActivitySummaryBox::ActivitySummaryBox(const std::optional<services::ActivitySummary>& summary, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("activitySummaryBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addWidget(adminLabel(QStringLiteral("The week in a few words"), ui::TextStyle::label, QFont::Normal, this,
                                 false, secondaryText));
    _text = adminLabel(QString(), ui::TextStyle::lead, QFont::Normal, this, true);
    _text->setObjectName(QStringLiteral("activity-summary"));
    column->addWidget(_text);
    setSummary(summary);
}

void ActivitySummaryBox::setSummary(const std::optional<services::ActivitySummary>& summary) {
    // The summary is escaped because the label renders rich text: a "<" in it must show as a
    // character, not open a tag.
    if (summary) {
        // Line height 1.45.
        _text->setText(QStringLiteral("<p style=\"line-height:145%\">") + summary->text.toHtmlEscaped() +
                       QStringLiteral("</p>"));
        _text->setTextFormat(Qt::RichText);
        _text->setColourFor(primaryText);
    } else {
        _text->setTextFormat(Qt::PlainText);
        _text->setText(QStringLiteral("Writing this week's summary…"));
        _text->setColourFor(secondaryText);
    }
    // The accessible name holds the plain words without the paragraph markup. text() reads its
    // answer from here, so both branches must reach this line.
    _text->setAccessibleName(summary ? summary->text : QStringLiteral("Writing this week's summary…"));
}

QString ActivitySummaryBox::text() const { return _text->accessibleName(); }

void ActivitySummaryBox::paintEvent(QPaintEvent*) {
    const QColor highlight = ui::AppThemeLookup::of(this).status().highlight;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill and border are one theme colour at 10% and 35% opacity, so the background shows through
    // and the box follows theme changes.
    QColor fill = highlight;
    fill.setAlphaF(0.10f);
    QColor border = highlight;
    border.setAlphaF(0.35f);
    QPainterPath path;
    // The half pixel inset keeps the 1 px border sharp along the straight edges and within the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

ThemedLabel* activityEmptyNote(QWidget* parent) {
    auto* note = adminLabel(QStringLiteral("Nothing has been counted yet. This fills in as your screens page each "
                                           "other: how many pages a day, how fast they are answered, and which rooms "
                                           "and people are busiest."),
                            ui::TextStyle::body, QFont::Normal, parent, true, secondaryText);
    note->setObjectName(QStringLiteral("activityEmptyNote"));
    return note;
}

}  // namespace corvane::widgets
