#pragma once

// The rooms surface: the office's rooms and who is in them, as room cards or
// on the floor plan. A state set here is stored, shown and announced to every
// other computer; room-state and presence pages from the others come in while
// it is shown. On the plan, with the right role, the rooms themselves are
// added, renamed and linked to status lists, one operation at a time.

#include "models/floor/floor_plan.h"
#include "models/layout/layout.h"
#include "models/people/presence_map.h"
#include "models/people/status_list.h"
#include "models/rooms/held_status_pages.h"
#include "models/rooms/room_state.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/task_chain.h"
#include "services/floor/floor_plan_saver.h"
#include "services/people/floor_people.h"
#include "services/stores/presence_store.h"
#include "services/stores/room_state_store.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan_view_env.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class AccountCurrent;
class DeviceOptionsService;
class SignalRPageService;
class SignalStore;
}  // namespace corvane::services
namespace corvane::widgets {
class CorvButton;
class FloorPlanView;
struct FloorViewInputs;
class EmergencyMessage;
}  // namespace corvane::widgets
namespace corvane::ui {
class BottomSheet;
}

namespace corvane::screens {

class RoomsCards;
struct RoomCarry;

class RoomsScreen final : public QWidget {
    Q_OBJECT

public:
    // `deviceOptions` holds the card and view choices this screen follows;
    // `account` (may be null) gives the role behind the plan's gates; `makeBoard`
    // makes the history board that the surface switch puts in this screen's place;
    // `photoDraft` reads a photographed plan (unset: the plan offers no "From a photo").
    RoomsScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore,
                platform::PreferenceStore& prefs, services::DeviceOptionsService& deviceOptions,
                const services::AccountCurrent* account, std::function<QWidget*()> makeBoard = {},
                widgets::PhotoDraft photoDraft = {}, QWidget* parent = nullptr);
    ~RoomsScreen() override;

    bool loading() const { return _loading; }
    bool planView() const { return _planView; }
    bool planReadable() const { return _planReadable; }
    const std::optional<models::Layout>& layout() const { return _layout; }
    const QMap<QString, models::RoomStateEntry>& roomStates() const { return _roomStates; }
    const models::PresenceMap& people() const { return _people; }
    const QStringList& shownRooms() const { return _shownRooms; }
    const models::FloorPlan& plan() const { return _plan; }
    RoomsCards* cardsView() const { return _cards; }
    widgets::FloorPlanView* planViewWidget() const;
    // The shown body: "spinner", "message", "plan", "plan-failure" or "cards".
    QString bodyName() const;
    QString messageText() const;

    QCoro::Task<void> load();
    QCoro::Task<void> loadPlan();
    void openPicker(const QString& room);
    QCoro::Task<void> setState(QString name, models::RoomStateButton state);
    QCoro::Task<void> togglePlanView();
    void switchSurface(int index);

    // Its Where button, then, when `placed` (made in the plan's designer), the room on the
    // plan there: one action from the click to its last write, whatever the screen does.
    QCoro::Task<bool> createRoom(QString name, std::optional<models::FloorElement> placed = std::nullopt);
    QCoro::Task<void> renameRoom(QString oldName, QString newName);

signals:
    // A load applied its result (older loads that finish later apply nothing).
    void loaded();
    void stateSet(bool announced);
    void operationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room management reads and shows what this screen holds, while it lives.
    friend class RoomsManagement;

    QCoro::Task<void> _loadDeviceOptions();
    void _followDeviceOptions();
    QCoro::Task<void> _onRoomState(models::NotifySignalBroadcasted page);
    QList<models::RoomStateButton> _buttonsFor(const QString& name) const;
    QStringList _staffNames() const;
    QMap<QString, QString> _listByRoom() const;
    services::FloorPeopleContext _peopleContext();
    int _roomColumnIndex() const;
    QStringList _columnNames() const;
    QList<models::RoomStateButton> _patientButtons() const;
    widgets::FloorViewInputs _planInputs();
    widgets::FloorPlanViewEnv _planEnv();
    bool _roleCan(int capability) const;
    void _refresh();
    void _refreshViewSwitch();
    void _say(const QString& text);
    // Keeps the account's status lists and takes its word for a patient from them.
    void _adoptStatusLists(const QList<models::StatusList>& lists);
    // Stores and shows a room-state page; false when it names no room shown here.
    bool _applyStatusPage(const models::NotifySignalBroadcasted& page);
    // Matches the held pages against the rooms just read; the rest are dropped.
    void _replayHeldPages();
    QCoro::Task<void> _afterSend(QCoro::Task<bool> work, std::optional<models::Presence> person,
                                 std::shared_ptr<services::FloorPeople> keep);
    // What a room operation starts from: taken at its click, again when its turn comes.
    struct OperationStart {
        std::optional<models::Layout> layout;
        int roomColumn = -1;
        models::FloorPlan plan;
    };
    OperationStart _operationStart() const;
    // What a rename carries to the room's new name.
    RoomCarry _carryOf(const QString& oldName, const QString& newName);

    QPointer<services::SignalRPageService> _pageService;
    QPointer<services::SignalStore> _signalStore;
    platform::PreferenceStore& _prefs;
    services::DeviceOptionsService& _deviceOptions;
    const services::AccountCurrent* _account;
    std::function<QWidget*()> _makeBoard;
    widgets::PhotoDraft _photoDraft;
    services::RoomStateStore _roomStateStore;
    services::PresenceStore _presenceStore;
    std::shared_ptr<services::FloorPeople> _floorPeople;
    // Held by the operations too: their writes finish when the screen goes first.
    std::shared_ptr<services::FloorPlanSaver> _planSaver;
    std::shared_ptr<platform::TaskChain> _operations;

    std::optional<models::Layout> _layout;
    std::optional<QString> _roomStateChannel;
    std::optional<QString> _roomColumnTitle;
    QMap<QString, models::RoomStateEntry> _roomStates;
    models::PresenceMap _people;
    QList<models::RoomStateButton> _stateButtons;
    QList<models::StatusList> _statusLists;
    models::FloorPlan _plan;
    bool _planView = false;
    bool _showLastPage = false;
    bool _loading = true;
    // False while the plan could not be read: no design edits then, so an empty
    // plan never replaces the account's.
    bool _planReadable = true;
    // Whether a read of the plan has answered yet: until then the plan view waits.
    bool _planAnswered = false;
    QStringList _shownRooms;
    QStringList _notShown;
    int _loadGeneration = 0;
    // Room-state pages for rooms not known yet (renamed elsewhere), until the next load.
    models::HeldStatusPages _heldPages;

    widgets::CorvButton* _viewSwitch = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _message = nullptr;
    RoomsCards* _cards = nullptr;
    widgets::EmergencyMessage* _planFailure = nullptr;
    QWidget* _planHost = nullptr;
    QPointer<widgets::FloorPlanView> _planWidget;
    QPointer<ui::BottomSheet> _sheet;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
