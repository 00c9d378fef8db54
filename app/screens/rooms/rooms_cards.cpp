#include "screens/rooms/rooms_cards.h"

#include "screens/rooms/rooms_layout.h"
#include "widgets/admin/admin_card.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/rooms/second_ticker.h"

#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace corvane::screens {

RoomsCards::RoomsCards(std::function<void(const QString& room)> onTap, QWidget* parent)
    : QScrollArea(parent), _onTap(std::move(onTap)), _ticker(std::make_shared<widgets::SecondTicker>()) {
    setObjectName(QStringLiteral("rooms-cards"));
    setAccessibleName(QStringLiteral("Rooms"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    if (rooms != _rooms) {
        qDeleteAll(_cards);
        _cards.clear();
        for (int i = 0; i < cards.size(); ++i) {
            auto* card = new widgets::RoomStateCard(_ticker, _content);
            card->setObjectName(QStringLiteral("rooms-card-") + QString::number(i));
            card->setProperty("room", cards.at(i).room);
            card->setCursor(Qt::PointingHandCursor);
            card->installEventFilter(this);
            card->show();
            _cards << card;
        }
        _rooms = rooms;
    }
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
    _follow(isVisible());
    _place();
}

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
        if (at == 0 && i > 0) {
            y += rowHeight + kRoomCardGap;
            rowHeight = 0;
        }
        widgets::RoomStateCard* card = _cards.at(i);
        const int w = int(std::floor(row.itemWidth));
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
