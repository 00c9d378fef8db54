#pragma once

// The room-state band: a wrap of room state cards, one per room of the main
// board, under which a note names the rooms it cannot show. Tapping a card
// picks its room. It scrolls, and takes at most a third of the window's height
// unless it is the whole cards view.

#include "screens/main/rooms/room_band_layout.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <memory>

class QLabel;

namespace corvane::widgets {
class RoomStateCard;
class SecondTicker;
}  // namespace corvane::widgets

namespace corvane::screens {

class RoomStateActions;

class RoomBand final : public QScrollArea {
    Q_OBJECT

public:
    RoomBand(RoomStateActions& actions, std::shared_ptr<widgets::SecondTicker> ticker, bool full = false,
             QWidget* parent = nullptr);
    ~RoomBand() override;

    // "Not shown: …" when some names clash with buttons of another purpose.
    static QString clashNote(const QStringList& names);

    bool isEmptyBand() const;
    QList<widgets::RoomStateCard*> cards() const { return _cards; }
    QLabel* note() const { return _note; }
    RoomBandGeometry geometryFor(double width) const;
    // The height of the cards and the note at that width.
    int contentHeightFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
    void _applyHeight();

    RoomStateActions& _actions;
    std::shared_ptr<widgets::SecondTicker> _ticker;
    bool _full;
    QWidget* _content;
    QLabel* _note;
    QList<widgets::RoomStateCard*> _cards;
    QPointer<QWidget> _watchedWindow;
};

}  // namespace corvane::screens
