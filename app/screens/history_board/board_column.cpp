/*
 * Draws a channel's column and its cards, mostly with custom painting. BoardColumn::setCards
 * compares the new states with the last ones and, on a difference, deletes all cards and builds
 * new ones, so a card's state never changes during its life. Each card derives its text once, then
 * uses the same layout routine for measuring and painting, which keeps its height, its acknowledge
 * button and its painted rows in step. Taps and acknowledgements leave through the callbacks in
 * BoardColumnActions, and the column adds its channel to a tap.
 */
#include "screens/history_board/board_column.h"

#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/admin/admin_card.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::screens {

namespace {

constexpr int kPad = 10;
// Same height as the acknowledge button, which sits in this row.
constexpr int kMetaHeight = 36;
// Extra row at the bottom, counted only for acknowledged cards.
constexpr int kAckedLine = 18;

QFont textFont(const QFont& base, const BoardMetrics& metrics, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(metrics.textSize);
    f.setWeight(weight);
    return f;
}

// The card's text as laid out lines, at most `maxLines`, the last one elided.
struct TextPiece {
    QString text;
    QFont font;
    bool secondary = false;
};

// Always returns at least one piece, which layoutText and _textHeight rely on when they take the
// first. The detail carries its own leading space because the pieces are joined without a
// separator.
QList<TextPiece> pieces(const BoardCardContent& content, const QFont& base, const BoardMetrics& metrics) {
    if (content.headline.isEmpty()) return {{content.plain, textFont(base, metrics, QFont::Bold), false}};
    QList<TextPiece> out{{content.headline, textFont(base, metrics, QFont::Black), false}};
    if (!content.detail.isEmpty())
        out << TextPiece{QLatin1Char(' ') + content.detail, textFont(base, metrics, QFont::Normal), true};
    return out;
}

// Lays out the pieces in `width`; answers the number of lines and draws when a painter is given.
int layoutText(const QList<TextPiece>& parts, const BoardMetrics& metrics, double width, QPainter* painter,
               const QPointF& origin, const QColor& primary, const QColor& secondary) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TextPiece& piece : parts) {
        QTextLayout::FormatRange range;
        // Offsets count within the joined text, so each range starts where the previous piece
        // ended.
        range.start = int(text.size());
        range.length = int(piece.text.size());
        range.format.setFont(piece.font);
        range.format.setForeground(piece.secondary ? secondary : primary);
        formats << range;
        text += piece.text;
    }
    QTextLayout layout(text, parts.first().font);
    layout.setFormats(formats);
    QTextOption option;
    // A single-line card must not wrap: its one line runs past the width, and the natural width
    // check below then marks it as cut.
    option.setWrapMode(metrics.maxLines > 1 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    int lastStart = 0;
    bool cut = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // One line beyond the limit is created just to learn that text is left over. With maxLines
        // 3 and text needing five lines, three are counted and the fourth only sets the cut flag.
        if (lines == metrics.maxLines) {
            cut = true;
            line.setLineWidth(width);
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Remembers where the last counted line begins, so that eliding can start again from
        // there.
        lastStart = line.textStart();
        ++lines;
        if (line.naturalTextWidth() > width) cut = true;
    }
    layout.endLayout();
    // Measuring ends here. Empty text still counts as one line, so a card keeps room for it.
    if (!painter) return std::max(1, lines);
    // Every line but the last as laid out; the last one elided when text is left over.
    for (int i = 0; i < lines - 1; ++i) layout.lineAt(i).draw(painter, origin);
    if (lines == 0) return 1;
    if (!cut) {
        layout.lineAt(lines - 1).draw(painter, origin);
        return lines;
    }
    const QTextLine last = layout.lineAt(lines - 1);
    // Takes everything from the last line's start to the end of the text, not just what fitted, so
    // the elision has the overflow to shorten. Simplifying it later also drops a leading space.
    const QString rest = text.mid(lastStart);
    // The rest in the font of the piece it starts in.
    const TextPiece* piece = &parts.first();
    // Walks the pieces to find the one holding lastStart. With a headline of 5 characters and a
    // detail of 7, a last line starting at 6 is past the first piece (6 < 5 fails) and falls in
    // the second (6 < 12).
    int offset = 0;
    for (const TextPiece& p : parts) {
        if (lastStart < offset + p.text.size()) {
            piece = &p;
            break;
        }
        offset += int(p.text.size());
    }
    painter->setFont(piece->font);
    painter->setPen(piece->secondary ? secondary : primary);
    // drawText places the baseline at the given point, while the line's y is its top, so the
    // ascent is added.
    const QFontMetricsF fm(piece->font);
    painter->drawText(QPointF(origin.x(), origin.y() + last.y() + fm.ascent()),
                      fm.elidedText(rest.simplified(), Qt::ElideRight, width));
    return lines;
}

}  // namespace

// Fixes everything the card shows for its whole life. An acknowledged card gets no button and _ack
// stays null, so code using _ack has to check it.
BoardCard::BoardCard(BoardCardState state, BoardMetrics metrics, BoardColumnActions actions, QWidget* parent)
    : QWidget(parent), _state(std::move(state)), _metrics(metrics), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("board-card"));
    _content = boardCardContent(_state.page);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    if (!_state.acked) {
        _ack = new widgets::CorvButton(
            _state.inFlight ? QStringLiteral("\u2026") : QStringLiteral("\u2713"),
            [](const ui::AppButtons& b) { return b.go; }, this);
        _ack->setObjectName(QStringLiteral("board-card-ack"));
        // Its face is a mark: a screen reader says the words. It acknowledges, so the
        // focus never falls back on it.
        _ack->setAccessibleName(_state.inFlight ? QStringLiteral("Acknowledging") : QStringLiteral("Acknowledge"));
        ui::FocusGuard::setActing(_ack);
        _ack->setFontSize(20);
        _ack->setMinHeight(36);
        _ack->setAutoSize(false);
        // Sits outside any layout, so its size is fixed here; the 44 reappears in resizeEvent and
        // paintEvent, and these have to change together.
        _ack->setFixedSize(44, 36);
        _ack->setEnabled(!_state.inFlight);
        if (!_state.inFlight) {
            // The handler keeps copies of the page and the callback instead of reaching into the
            // card's members.
            const BoardPage page = _state.page;
            auto ack = _actions.ack;
            _ack->setOnPressed([ack, page] {
                if (ack) ack(page);
            });
        }
    }
}

// Joins only the parts that exist, so a page without a sender or a time has no stray separator.
QString BoardCard::metaLine() const {
    QStringList parts;
    if (!_state.sender.isEmpty()) parts << _state.sender;
    const QString time = boardTime(_state.page);
    if (!time.isEmpty()) parts << time;
    return parts.join(QStringLiteral("  \u00B7  "));
}

QString BoardCard::ackedLine() const {
    if (!_state.acked) return {};
    return _state.ackerName.isEmpty() ? QStringLiteral("Acknowledged")
                                      : QStringLiteral("Acknowledged by ") + _state.ackerName;
}

// Counts lines with the painter left out and multiplies by the line spacing of the first piece's
// font. The layout width is the card's less both paddings, so 120 gives 100, and never below 1.
int BoardCard::_textHeight(int width) const {
    const QList<TextPiece> parts = pieces(_content, font(), _metrics);
    const int lines = layoutText(parts, _metrics, std::max(1, width - 2 * kPad), nullptr, {}, {}, {});
    return int(std::ceil(lines * QFontMetricsF(parts.first().font).lineSpacing()));
}

// The sum follows the painted order: padding, text, a 4 px gap, the meta row, the acknowledged
// line if there is one, padding. For text height H that is H + 60, or H + 78 once acknowledged.
int BoardCard::heightForWidth(int width) const {
    return kPad + _textHeight(width) + 4 + kMetaHeight + (_state.acked ? kAckedLine : 0) + kPad;
}

QSize BoardCard::sizeHint() const {
    // Before the first layout the width may be tiny, which would wrap the text into a very tall
    // hint; 120 is the floor.
    const int w = std::max(120, width());
    return {w, heightForWidth(w)};
}

void BoardCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the same vertical sum as metaTop in paintEvent, so the button stays level with the
    // sender and time.
    if (_ack) _ack->move(width() - kPad - 44, kPad + _textHeight(width()) + 4);
}

void BoardCard::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the whole acknowledged card fades, background included.
    if (_state.acked) p.setOpacity(0.55);
    widgets::paintCardDecoration(p, QRectF(rect()), theme, 10);
    const QColor primary = widgets::primaryText(theme);
    const QColor secondary = widgets::secondaryText(theme);
    const QList<TextPiece> parts = pieces(_content, font(), _metrics);
    layoutText(parts, _metrics, std::max(1, width() - 2 * kPad), &p, QPointF(kPad, kPad), primary, secondary);
    const int metaTop = kPad + _textHeight(width()) + 4;
    const QFont meta = ui::textFont(ui::TextStyle::meta, font());
    p.setFont(meta);
    p.setPen(secondary);
    // Leaves room for the 44 px button slot and a 6 px gap: a card 300 wide has 230 for the sender
    // and time.
    const QRect metaRect(kPad, metaTop, width() - 2 * kPad - 44 - 6, kMetaHeight);
    p.drawText(metaRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(meta).elidedText(metaLine(), Qt::ElideRight, metaRect.width()));
    if (_state.acked) {
        p.setFont(ui::textFont(ui::TextStyle::title, font(), QFont::Normal));
        p.setPen(theme.status().ok);
        // The mark fills the slot where the button would be, as an acknowledged card has none.
        p.drawText(QRect(width() - kPad - 44, metaTop, 44, kMetaHeight), Qt::AlignCenter, QStringLiteral("\u2713"));
        p.setFont(meta);
        p.setPen(secondary);
        const QRect line(kPad, metaTop + kMetaHeight, width() - 2 * kPad, kAckedLine);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetrics(meta).elidedText(ackedLine(), Qt::ElideRight, line.width()));
    }
}

void BoardCard::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the card cancels the tap, and other mouse buttons do nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (_actions.tap) _actions.tap(_state.page);
}

// Builds the fixed frame of header, card list and empty label, then fills it through setChannel
// and setCards so that first use and later updates take one path.
BoardColumn::BoardColumn(models::ChannelItem channel, int position, BoardMetrics metrics, BoardColumnActions actions,
                         QWidget* parent)
    : QWidget(parent),
      _channel(std::move(channel)),
      _position(position),
      _metrics(metrics),
      _actions(std::move(actions)) {
    setObjectName(QStringLiteral("board-column"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("board-column-name"));
    ui::setTextStyle(_name, ui::TextStyle::subtitle, QFont::Bold);
    _name->setMinimumWidth(0);
    // Ignored width keeps a long channel name from forcing the column wider than the grid gave it.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(_name, 1);
    _badge = new QLabel(QStringLiteral("0"), this);
    _badge->setObjectName(QStringLiteral("board-column-badge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setMinimumWidth(28);
    _badge->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0,0,0,0.25); border-radius: 10px; padding: 2px 8px;"
                       " color: white; font-weight: 600; }"));
    header->addWidget(_badge);
    column->addLayout(header);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, and the cards' heights follow from that width.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Lets a finger drag the list; mouse input is not turned into scrolling.
    QScroller::grabGesture(_scroll->viewport(), QScroller::TouchGesture);
    _list = new QWidget;
    _list->setAutoFillBackground(false);
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(8);
    // Trailing stretch that packs the cards at the top; setCards inserts before it.
    _listLayout->addStretch(1);
    _scroll->setWidget(_list);
    _list->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);
    _empty = new QLabel(QStringLiteral("No signals"), this);
    _empty->setObjectName(QStringLiteral("board-column-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    // Shares the stretch with the scroll area, and setCards shows exactly one of the two.
    column->addWidget(_empty, 1);
    setChannel(_channel, position);
    // This call gets past the equality check because _rebuilds is still 0, and so sets the initial
    // visibility. Resetting the counter afterwards leaves it out of rebuilds() and lets the next
    // setCards through as well, even with an empty list.
    setCards({});
    _rebuilds = 0;
}

void BoardColumn::setChannel(models::ChannelItem channel, int position) {
    _channel = std::move(channel);
    _position = position;
    _name->setText(_channel.name());
    // The cards' list is a Tab stop: named as its column.
    _scroll->setAccessibleName(_channel.name());
    _name->setToolTip(_channel.name());
    // The background style depends on channel type and position, neither of which repaints the
    // column by itself.
    update();
}

namespace {

// Order matters, as cards are compared index by index. A page's id and version stand for its
// content, so changed text under the same version would not count as a change.
bool sameCards(const QList<BoardCardState>& a, const QList<BoardCardState>& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const BoardCardState& x = a.at(i);
        const BoardCardState& y = b.at(i);
        if (x.page.signalId() != y.page.signalId() || x.page.version() != y.page.version() || x.acked != y.acked ||
            x.inFlight != y.inFlight || x.sender != y.sender || x.ackerName != y.ackerName)
            return false;
    }
    return true;
}

}  // namespace

// Replaces all cards when any state differs. The screen calls this for every column on each store
// change, so the early return is what spares unchanged columns the work.
void BoardColumn::setCards(const QList<BoardCardState>& cards) {
    if (_rebuilds > 0 && sameCards(cards, _cards)) return;
    ++_rebuilds;
    _cards = cards;
    // The parameter hides the method of the same name, hence the explicit this.
    for (BoardCard* card : this->cards()) {
        _listLayout->removeWidget(card);
        delete card;
    }
    // The cards get a copy of the actions whose tap passes on the column's channel. Without tapIn,
    // the plain tap goes through unchanged.
    BoardColumnActions cardActions = _actions;
    if (_actions.tapIn) {
        const auto tapIn = _actions.tapIn;
        const models::ChannelItem channel = _channel;
        cardActions.tap = [tapIn, channel](const BoardPage& page) { tapIn(page, channel); };
    }
    // Inserting at index i puts the cards in list order and keeps the stretch last.
    for (int i = 0; i < cards.size(); ++i)
        _listLayout->insertWidget(i, new BoardCard(cards.at(i), _metrics, cardActions, _list));
    _badge->setText(QString::number(cards.size()));
    _scroll->setVisible(!cards.isEmpty());
    _empty->setVisible(cards.isEmpty());
}

// Reads the widgets from the list's direct children rather than keeping a second list that could
// drift from them.
QList<BoardCard*> BoardColumn::cards() const { return _list->findChildren<BoardCard*>(Qt::FindDirectChildrenOnly); }

void BoardColumn::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const ui::AppButtons& buttons = theme.buttons();
    // Types 1 and 2 are always neutral. For others the position decides: columns 0 and 2 get
    // accent, 1 and 3 get go, so a moved channel may change colour.
    const qint64 type = _channel.type();
    // Account and main channels take the first style; the others alternate the second and third.
    const ui::CorvButtonStyle& style = (type == 1 || type == 2) ? buttons.neutral
                                       : (_position % 2 == 0)   ? buttons.accent
                                                                : buttons.go;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, style.top);
    gradient.setColorAt(1, style.bottom);
    QPainterPath path;
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, gradient);
    p.setPen(QPen(style.border, 1));
    p.drawPath(path);
    QPalette pal = _name->palette();
    // Setting a palette schedules another repaint, so it is done only when the colour really
    // differs; otherwise painting would keep triggering itself.
    if (pal.color(QPalette::WindowText) != style.label) {
        pal.setColor(QPalette::WindowText, style.label);
        _name->setPalette(pal);
        _empty->setPalette(pal);
    }
}

}  // namespace corvane::screens
