/*
 * Shows one card per room in a scrolling grid and reports a tap, a key press or an accessible
 * press through the single callback given at construction. setCards rebuilds the card widgets only
 * when the list of rooms changes, feeds each card its inputs, and then settles animation and
 * positions. The cards are placed by hand in _place, which also runs on a resize. They share one
 * ticker, and whether they may animate follows the visibility of the scroll area.
 */
#include "screens/rooms/rooms_cards.h"

#include "screens/rooms/rooms_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/accessible_press.h"
#include "widgets/admin/admin_card.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/rooms/second_ticker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corvane::screens {

namespace {

// A room's card as a keyboard stop: Space or Enter opens what a tap opens, a
// screen reader hears the room and presses it, and the focus shows as a ring.
class RoomsCard final : public widgets::RoomStateCard, public widgets::AccessiblePress {
public:
    RoomsCard(const QString& room, std::function<void()> onPress, std::shared_ptr<widgets::SecondTicker> ticker,
              QWidget* parent)
        : widgets::RoomStateCard(std::move(ticker), parent), _onPress(std::move(onPress)) {
        // Strong focus is taken by Tab and by click, so the ring painted below also appears after
        // a mouse press.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(room);
    }

    void accessiblePress() override { _onPress(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // A key that _pressedByKey takes stops here; the others go on to the base card.
        if (!_pressedByKey(event)) widgets::RoomStateCard::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        widgets::RoomStateCard::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ui::AppThemeLookup::of(this).buttons().accent.highlight, 2));
        painter.setBrush(Qt::NoBrush);
        // The path is inset by one pixel because a pen of width 2 is centred on it and would
        // otherwise be cut off at the edge. On a card of 200 by 100 the path runs from (1, 1) to
        // (199, 99).
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    void focusInEvent(QFocusEvent* event) override {
        widgets::RoomStateCard::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        widgets::RoomStateCard::focusOutEvent(event);
        update();
    }

private:
    std::function<void()> _onPress;
};

}  // namespace

RoomsCards::RoomsCards(std::function<void(const QString& room)> onTap, QWidget* parent)
    : QScrollArea(parent), _onTap(std::move(onTap)), _ticker(std::make_shared<widgets::SecondTicker>()) {
    setObjectName(QStringLiteral("rooms-cards"));
    setAccessibleName(QStringLiteral("Rooms"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // _place sizes the content itself, so the scroll area must not stretch it to the viewport.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    _content = new QWidget;
    setWidget(_content);
    _content->setAutoFillBackground(false);
    _notShown = widgets::adminLabel(QString(), ui::TextStyle::body, QFont::Normal, _content, true, widgets::mutedText);
    _notShown->setObjectName(QStringLiteral("rooms-not-shown"));
    _notShown->hide();
}

void RoomsCards::setCards(const QList<widgets::RoomStateCardInputs>& cards, const QStringList& notShown) {
    QStringList rooms;
    for (const auto& card : cards) rooms << card.room;
    // Names and order both count, so an added, removed or moved room rebuilds the whole set. With
    // the same list the widgets survive, and with them the keyboard focus.
    if (rooms != _rooms) {
        qDeleteAll(_cards);
        _cards.clear();
        for (int i = 0; i < cards.size(); ++i) {
            const QString room = cards.at(i).room;
            auto* card = new RoomsCard(
                room,
                [this, room] {
                    if (_onTap) _onTap(room);
                },
                _ticker, _content);
            card->setObjectName(QStringLiteral("rooms-card-") + QString::number(i));
            // eventFilter reads this property back to know which room was tapped.
            card->setProperty("room", cards.at(i).room);
            card->setCursor(Qt::PointingHandCursor);
            card->installEventFilter(this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            card->show();
            _cards << card;
        }
        _rooms = rooms;
    }
    // Runs for new and kept cards alike; the name lists match here, so both lists have the same
    // length.
    for (int i = 0; i < cards.size(); ++i) _cards.at(i)->setInputs(cards.at(i));
    if (notShown.isEmpty()) {
        _notShown->hide();
    } else {
        const QString why = notShown.size() == 1
                                ? QStringLiteral(
                                      "Another column has a button with this name, so a signal cannot say "
                                      "which one it meant. Rename one of them.")
                                : QStringLiteral(
                                      "Other columns have buttons with these names, so a signal cannot "
                                      "say which one it meant. Rename them.");
        _notShown->setText(QStringLiteral("Not shown: ") + notShown.join(QStringLiteral(", ")) + QLatin1Char('\n') +
                           why);
        _notShown->show();
    }
    // Cards made just now have had no show event of this area, so they are told its present state.
    // The notice must be settled by this point, since _place reserves height for it.
    _follow(isVisible());
    _place();
}

// isVisibleTo asks whether the label would show if this area did, so the text is answered even
// while the whole surface is hidden.
QString RoomsCards::notShownText() const { return _notShown->isVisibleTo(this) ? _notShown->text() : QString(); }

bool RoomsCards::ticking() const {
    for (auto* card : _cards)
        if (card->ticking()) return true;
    return false;
}

bool RoomsCards::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* card = qobject_cast<widgets::RoomStateCard*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the card, after the pointer was dragged off it, is not a tap.
        if (card && mouse->button() == Qt::LeftButton && card->rect().contains(mouse->position().toPoint()) && _onTap)
            _onTap(card->property("room").toString());
    }
    return QScrollArea::eventFilter(watched, event);
}

void RoomsCards::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _place();
}

// The cards tick once a second only while they are on screen.
void RoomsCards::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    _follow(true);
}

void RoomsCards::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    _follow(false);
}

void RoomsCards::_follow(bool shown) {
    for (auto* card : _cards) card->setMayAnimate(shown);
}

void RoomsCards::_place() {
    const int width = viewport()->width();
    const RoomsRow row = roomCardRow(width);
    double y = 0;
    double rowHeight = 0;
    for (int i = 0; i < _cards.size(); ++i) {
        const int at = i % row.perRow;
        // The next row starts below the tallest card of the one just finished, plus the gap.
        if (at == 0 && i > 0) {
            y += rowHeight + kRoomCardGap;
            rowHeight = 0;
        }
        widgets::RoomStateCard* card = _cards.at(i);
        // At width 620 a row takes three cards of 200.67 each, drawn 200 wide at 0, 210 and 419,
        // so rounding never makes them overlap.
        const int w = int(std::floor(row.itemWidth));
        // The size hint is the lower bound, also where Qt answers -1 for a widget without a height
        // for its width.
        const int h = std::max(card->heightForWidth(w), card->sizeHint().height());
        card->setGeometry(int(std::lround(at * (row.itemWidth + kRoomCardGap))), int(std::lround(y)), w, h);
        rowHeight = std::max(rowHeight, double(h));
    }
    double bottom = _cards.isEmpty() ? 0 : y + rowHeight;
    if (_notShown->isVisibleTo(this)) {
        bottom += 16;
        const int h = _notShown->heightForWidth(width);
        _notShown->setGeometry(0, int(bottom), width, h);
        bottom += h;
    }
    _content->resize(width, int(std::ceil(bottom)));
}

}  // namespace corvane::screens
