#pragma once

// What the room states section's controls do: add, edit, remove and reorder a
// state; create, rename, delete, seed and reset the status lists; bind board
// rows to the edited list. Each dialog opens above the tab and changes the
// section only when it answers.

#include "models/layout/starter_set.h"
#include "models/people/status_list.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace corvane::screens::setup {

class RoomStatesSection;
class SetupContext;

class StatusListActions final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: the dialogs open above it.
    StatusListActions(SetupContext& context, RoomStatesSection& states, QWidget& host);
    ~StatusListActions() override;

    // The state editor.
    QCoro::Task<void> openRoomStateDialog(std::optional<int> index);
    QCoro::Task<void> removeState(int index);
    void reorderState(int from, int to);

    // The status lists.
    QCoro::Task<void> openStatusListDialog(std::optional<QString> listId);
    void addSeededList(const models::StatusList& list);
    void toggleRowStatusList(const QString& row, std::optional<int> column = std::nullopt);
    QCoro::Task<void> openResetDialog();
    // False (nothing changed) when the kept lists and the two new ones would not fit.
    bool resetStateLists(const models::StarterSet& set);

signals:
    // A change the section does not announce itself: the tab draws it again.
    void changed();

private:
    SetupContext& _context;
    RoomStatesSection& _states;
    QWidget& _host;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
