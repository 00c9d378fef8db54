#pragma once

// The rooms surface's cards: one room-state card per room, wrapped to the
// width, ticking once a second only while shown; a tap opens the room's picker.

#include "widgets/rooms/room_state_card_content.h"

#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;

namespace corvane::widgets {
class RoomStateCard;
class SecondTicker;
}  // namespace corvane::widgets

namespace corvane::screens {

class RoomsCards final : public QScrollArea {
    Q_OBJECT

public:
    explicit RoomsCards(std::function<void(const QString& room)> onTap, QWidget* parent = nullptr);

    // One card per input, in order; cards of rooms still shown are kept.
    void setCards(const QList<widgets::RoomStateCardInputs>& cards, const QStringList& notShown);
    QList<widgets::RoomStateCard*> cards() const { return _cards; }
    QString notShownText() const;
    bool ticking() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _place();
    void _follow(bool shown);

    std::function<void(const QString&)> _onTap;
    std::shared_ptr<widgets::SecondTicker> _ticker;
    QWidget* _content;
    QList<widgets::RoomStateCard*> _cards;
    QStringList _rooms;
    QLabel* _notShown;
};

}  // namespace corvane::screens
