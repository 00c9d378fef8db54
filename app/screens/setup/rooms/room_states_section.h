#pragma once

// What the Rooms tab's room states section edits: the account's room states and
// status lists, as read and as edited, the list being edited, where room states
// go, and the two save loops that write them. A section the backend did not
// answer for keeps its loops off, so nothing is written over data not read.

#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "screens/setup/shell/edit_set.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QWidget;

namespace corvane::screens::setup {

class RowBindings;

class RoomStatesSection final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: its theme gives the default states.
    RoomStatesSection(SetupContext& context, QWidget& host);
    ~RoomStatesSection() override;

    // The board the row pickers bind rows on; none: no pickers.
    void setRowBindings(std::unique_ptr<RowBindings> bindings);
    RowBindings* rowBindings() const { return _rows.get(); }
    // The board's columns as edited; empty without a board.
    QList<EditSet> columns() const;

    // Room states and status lists, as edited.
    const QList<models::RoomStateButton>& roomStates() const { return _roomStates; }
    const QList<models::StatusList>& statusLists() const { return _context.statusLists(); }
    const QString& editingListId() const { return _editingListId; }
    void setEditingListId(const QString& id);
    const std::optional<QString>& roomStateChannelId() const { return _roomStateChannelId; }
    const QList<models::ChannelItem>& channels() const { return _channels; }
    bool roomStatesLoaded() const { return _roomStatesLoaded; }
    SectionState roomStatesSection() const { return _roomStatesSection; }
    // The list the state editor shows, and how many states it may hold.
    QList<models::RoomStateButton> editingStates() const;
    int editingStatesMax() const;

    SaveLoop& roomStatesLoop() const { return *_roomStatesLoop; }
    SaveLoop& statusListsLoop() const { return *_statusListsLoop; }

    // The whole edited list of the state editor: the room states while no
    // status list is being edited, else that list's states; then its loop.
    void setEditingStates(const QList<models::RoomStateButton>& states);
    // The status lists, then their loop; with `editing`, that list is the one edited from now on.
    void setStatusLists(const QList<models::StatusList>& lists, std::optional<QString> editing = std::nullopt);
    void setRoomColumnTitle(const std::optional<QString>& title);
    void setRoomStateChannel(const std::optional<QString>& channelId);

    int roomColumnIndex() const;
    QString roomColumnName() const;
    int whoColumnIndex() const;
    // A person's list: their row's own, else "people" while that list exists.
    QString whoListOf(const QString& row) const;

    // Reads the room states and the status lists. Once loaded, a list edited
    // since its save count was `…Since` (by default: since the read began), or
    // whose save is under way or failed, keeps what the user made and writes it
    // once more, so the account ends holding what shows.
    QCoro::Task<void> loadRoomStates(std::optional<int> roomStatesSince = std::nullopt,
                                     std::optional<int> statusListsSince = std::nullopt);

signals:
    // What the section shows changed: the tab draws it again.
    void changed();

private:
    QCoro::Task<SaveLoop::PassResult> _writeRoomStates(services::ActionPass action);
    QCoro::Task<SaveLoop::PassResult> _writeStatusLists(services::ActionPass action);
    // The next passes, on copies of what they write.
    SaveLoop::Pass _roomStatesCopy() const;
    SaveLoop::Pass _statusListsCopy() const;
    QList<models::StatusList> _cleanedLists() const;

    SetupContext& _context;
    QWidget& _host;
    std::unique_ptr<RowBindings> _rows;
    QList<models::RoomStateButton> _roomStates;
    // What the account held at the last read or write: edits are what differs
    // from it, laid over a newer read that another writer changed.
    QList<models::RoomStateButton> _roomStatesBase;
    QList<models::StatusList> _statusListsBase;
    QString _editingListId;
    std::optional<QString> _roomStateChannelId;
    QList<models::ChannelItem> _channels;
    bool _roomStatesLoaded = false;
    SectionState _roomStatesSection = SectionState::loading;
    SaveLoop* _roomStatesLoop = nullptr;
    SaveLoop* _statusListsLoop = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
