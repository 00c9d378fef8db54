#pragma once

// The Rooms & staff tab: the account's room states and status lists with their
// two save loops, the room timers and the options read from the account
// settings, and the staff register. Reads use the checked readers: a section
// the backend did not answer for shows its error with Retry, offers no editing
// and keeps its loop off, so nothing is written over data that was not read.

#include "models/people/staff_day.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvane::screens::setup {

class SaveLoop;

class RoomsTab final : public QWidget {
    Q_OBJECT

public:
    RoomsTab(SetupContext& context, QWidget* parent = nullptr);

    // Room states and status lists, as edited.
    const QList<models::RoomStateButton>& roomStates() const { return _roomStates; }
    const QString& editingListId() const { return _editingListId; }
    void setEditingListId(const QString& id);
    const std::optional<QString>& roomStateChannelId() const { return _roomStateChannelId; }
    bool roomStatesLoaded() const { return _roomStatesLoaded; }
    SectionState roomStatesSection() const { return _roomStatesSection; }

    // The account settings this tab shows.
    const std::optional<QList<int>>& roomTimers() const { return _roomTimers; }
    std::optional<bool> pagesPlacePatients() const { return _pagesPlacePatients; }
    std::optional<bool> multipleRooms() const { return _multipleRooms; }
    SectionState roomTimersSection() const { return _roomTimersSection; }
    const std::optional<models::StaffDays>& staffDays() const { return _staffDays; }
    SectionState staffDaysSection() const { return _staffDaysSection; }

    SaveLoop& roomStatesLoop() const { return *_roomStatesLoop; }
    SaveLoop& statusListsLoop() const { return *_statusListsLoop; }

    // The whole edited list of the state editor: the room states while no
    // status list is being edited, else that list's states; then its loop.
    void setEditingStates(const QList<models::RoomStateButton>& states);
    void setStatusLists(const QList<models::StatusList>& lists);

    QCoro::Task<void> loadRoomStates();
    QCoro::Task<void> loadRoomTimers();
    QCoro::Task<void> loadStaffDays();
    void refresh();

signals:
    // The account settings were read: whether reply buttons are offered (none while unknown).
    void offerRepliesLoaded(std::optional<bool> offerReplies);
    void changed();

private:
    QCoro::Task<SaveLoop::PassResult> _writeRoomStates();
    QCoro::Task<SaveLoop::PassResult> _writeStatusLists();
    void _buildSections();

    SetupContext& _context;
    QList<models::RoomStateButton> _roomStates;
    QString _editingListId;
    std::optional<QString> _roomStateChannelId;
    bool _roomStatesLoaded = false;
    SectionState _roomStatesSection = SectionState::loading;
    std::optional<QList<int>> _roomTimers;
    std::optional<bool> _pagesPlacePatients;
    std::optional<bool> _multipleRooms;
    std::optional<bool> _offerReplies;
    SectionState _roomTimersSection = SectionState::loading;
    std::optional<models::StaffDays> _staffDays;
    SectionState _staffDaysSection = SectionState::loading;
    SaveLoop* _roomStatesLoop = nullptr;
    SaveLoop* _statusListsLoop = nullptr;
    QVBoxLayout* _sections = nullptr;
    QWidget* _roomStatesBody = nullptr;
    QWidget* _timersBody = nullptr;
    QWidget* _staffBody = nullptr;
};

}  // namespace corvane::screens::setup
