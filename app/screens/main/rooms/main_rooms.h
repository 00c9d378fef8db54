#pragma once

// The main screen's rooms: the room-state band in its slot, the room picker
// over the view while a room is picked, the people on the floor and the
// patients that pages move. It follows the screen's options; the picked room is
// its own (`actions().pickedRoom()`, changed signal `pickChanged`).

#include "models/layout/layout.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::models {
class NotifySignalBroadcasted;
}
namespace corvane::services {
class FloorPeople;
}
namespace corvane::widgets {
class SecondTicker;
}

namespace corvane::screens {

class MainShell;
class PatientsFromPages;
class RoomBand;
class RoomPicker;
class RoomStateActions;

class MainRooms final : public QObject {
    Q_OBJECT

public:
    explicit MainRooms(MainShell& screen);
    ~MainRooms() override;

    // The board's layout, for what its buttons mean to the patients; the board
    // mounts after the rooms and hands it in then.
    void setMainLayout(std::function<std::optional<models::Layout>()> mainLayout) {
        _mainLayoutOf = std::move(mainLayout);
    }

    RoomStateActions& actions() const { return *_actions; }
    PatientsFromPages& patients() const { return *_patients; }
    services::FloorPeople& floorPeople() const { return *_people; }
    RoomBand* band() const;
    // The picker: in the view slot while nothing else fills it.
    RoomPicker* picker() const;
    // The view area, once it fills the view slot, hosts a picker of its own here;
    // it shows while a room is picked.
    RoomPicker* hostPicker(QWidget* parent);
    const std::shared_ptr<widgets::SecondTicker>& ticker() const { return _ticker; }

    // After a new page was sent from here (the board's send calls it, not awaited).
    QCoro::Task<void> peopleFromSentSignal(QString message, QStringList values);
    // When a reply to the page means going (the answer path calls it).
    QCoro::Task<void> pickUpFromPage(models::NotifySignalBroadcasted page);
    // A going answer on the floor: picks up, then moves the one staff member the
    // page names to the one room it names. Gives that staff member's name when a
    // move was made (the caller marks them in), none when there was nothing to do.
    QCoro::Task<std::optional<QString>> followPagedTarget(models::NotifySignalBroadcasted page);
    // The page names one staff member and one room.
    bool hasPagedTarget(const models::NotifySignalBroadcasted& page) const;

private:
    void _applyDeviceOptions();
    void _applyAccountSettings();
    void _followPick();
    void _refreshPickupMeanings();

    MainShell& _screen;
    std::function<std::optional<models::Layout>()> _mainLayoutOf;
    // The board's layout as last read; the patients keep a pointer to it.
    std::optional<models::Layout> _mainLayout;
    std::shared_ptr<widgets::SecondTicker> _ticker;
    std::shared_ptr<services::FloorPeople> _people;
    std::unique_ptr<RoomStateActions> _actions;
    std::unique_ptr<PatientsFromPages> _patients;
    // Owned by their slots.
    QPointer<RoomBand> _band;
    QPointer<RoomPicker> _picker;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
