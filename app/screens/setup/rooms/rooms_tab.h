#pragma once

// The Rooms & staff tab: the account's room states and status lists with their
// two save loops, the room timers and the options read from the account
// settings, and the staff register. Reads use the checked readers: a section
// the backend did not answer for shows its error with Retry, offers no editing
// and keeps its loop off, so nothing is written over data that was not read.
// Every account-settings and register change is read fresh, changed in its one
// field and written, one change at a time.

#include "models/layout/account_settings.h"
#include "models/layout/starter_set.h"
#include "models/people/staff_day.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "models/signals/channel_item.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace corvane::ui {
class AppTheme;
}

namespace corvane::screens::setup {

class EditableSection;
class RowBindings;
class SaveLoop;
class SectionBody;

class RoomsTab final : public QWidget {
    Q_OBJECT

public:
    RoomsTab(SetupContext& context, QWidget* parent = nullptr);
    ~RoomsTab() override;

    // The board the row pickers bind rows on; none: no pickers.
    void setRowBindings(std::unique_ptr<RowBindings> bindings);

    // Room states and status lists, as edited.
    const QList<models::RoomStateButton>& roomStates() const { return _roomStates; }
    const QList<models::StatusList>& statusLists() const { return _context.statusLists(); }
    const QString& editingListId() const { return _editingListId; }
    void setEditingListId(const QString& id);
    const std::optional<QString>& roomStateChannelId() const { return _roomStateChannelId; }
    bool roomStatesLoaded() const { return _roomStatesLoaded; }
    SectionState roomStatesSection() const { return _roomStatesSection; }
    // The list the state editor shows, and how many states it may hold.
    QList<models::RoomStateButton> editingStates() const;
    int editingStatesMax() const;

    // The account settings this tab shows.
    const std::optional<QList<int>>& roomTimers() const { return _roomTimers; }
    std::optional<bool> pagesPlacePatients() const { return _pagesPlacePatients; }
    std::optional<bool> multipleRooms() const { return _multipleRooms; }
    SectionState roomTimersSection() const { return _roomTimersSection; }
    const std::optional<models::StaffDays>& staffDays() const { return _staffDays; }
    SectionState staffDaysSection() const { return _staffDaysSection; }
    // No account-settings or register change waits or runs.
    bool accountQuiet() const;
    bool staffQuiet() const { return !_staffSaving && _staffChanges.isEmpty(); }

    SaveLoop& roomStatesLoop() const { return *_roomStatesLoop; }
    SaveLoop& statusListsLoop() const { return *_statusListsLoop; }

    // The whole edited list of the state editor: the room states while no
    // status list is being edited, else that list's states; then its loop.
    void setEditingStates(const QList<models::RoomStateButton>& states);
    void setStatusLists(const QList<models::StatusList>& lists);

    // The state editor.
    QCoro::Task<void> openRoomStateDialog(std::optional<int> index);
    QCoro::Task<void> removeState(int index);
    void reorderState(int from, int to);
    void setRoomColumnTitle(const std::optional<QString>& title);
    void setRoomStateChannel(const std::optional<QString>& channelId);

    // The status lists.
    QCoro::Task<void> openStatusListDialog(std::optional<QString> listId);
    void addSeededList(const models::StatusList& list);
    void toggleRowStatusList(const QString& row, std::optional<int> column = std::nullopt);
    QCoro::Task<void> openResetDialog();
    // False (nothing changed) when the kept lists and the two new ones would not fit.
    bool resetStateLists(const models::StarterSet& set);
    int roomColumnIndex() const;
    QString roomColumnName() const;
    int whoColumnIndex() const;
    // A person's list: their row's own, else "people" while that list exists.
    QString whoListOf(const QString& row) const;

    // Room timers and the account's switches.
    QCoro::Task<void> addRoomTimer();
    void removeRoomTimer(int seconds);
    void resetRoomTimers();
    void savePatientsFromSignals(bool on);
    void saveMultipleRooms(bool on);

    // Who's in.
    void saveStaffDaySettings(std::function<models::StaffDays(const models::StaffDays&)> change);
    QCoro::Task<void> addAwayReason();

    QCoro::Task<void> loadRoomStates();
    QCoro::Task<void> loadRoomTimers();
    QCoro::Task<void> loadStaffDays();
    void refresh();

signals:
    void changed();
    // The account-settings or register changes went quiet, or started.
    void savingChanged();

private:
    QCoro::Task<SaveLoop::PassResult> _writeRoomStates();
    QCoro::Task<SaveLoop::PassResult> _writeStatusLists();
    void _buildSections();
    QWidget* _gated(QWidget* section, models::Capability capability, bool hide, std::optional<QString> message);
    QList<EditSet> _columns() const;

    // The room states section.
    void _refreshStates();
    QWidget* _buildChips();
    QWidget* _buildDestination();
    QWidget* _buildRowPickers();
    QWidget* _buildWhoPicker();
    QString _footerNote() const;

    // The account sections.
    void _refreshAccount();
    QWidget* _buildTimers();
    QWidget* _buildWhosIn();
    void _changeAccount(std::function<models::AccountSettings(const models::AccountSettings&)> apply,
                        const QString& failText);
    void _onAccountSettings();
    void _showAccount(const models::AccountSettings& settings);
    QCoro::Task<void> _drainStaff();

    SetupContext& _context;
    std::unique_ptr<RowBindings> _rows;
    QList<models::RoomStateButton> _roomStates;
    QString _editingListId;
    std::optional<QString> _roomStateChannelId;
    QList<models::ChannelItem> _channels;
    bool _roomStatesLoaded = false;
    SectionState _roomStatesSection = SectionState::loading;
    std::optional<QList<int>> _roomTimers;
    std::optional<bool> _pagesPlacePatients;
    std::optional<bool> _multipleRooms;
    std::optional<bool> _offerReplies;
    SectionState _roomTimersSection = SectionState::loading;
    std::optional<models::StaffDays> _staffDays;
    SectionState _staffDaysSection = SectionState::loading;
    QList<std::function<models::StaffDays(const models::StaffDays&)>> _staffChanges;
    bool _staffSaving = false;
    SaveLoop* _roomStatesLoop = nullptr;
    SaveLoop* _statusListsLoop = nullptr;

    QVBoxLayout* _sections = nullptr;
    EditableSection* _statesSection = nullptr;
    SectionBody* _timersBody = nullptr;
    SectionBody* _patientsBody = nullptr;
    SectionBody* _multipleBody = nullptr;
    SectionBody* _staffBody = nullptr;
};

}  // namespace corvane::screens::setup
