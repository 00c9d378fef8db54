#pragma once

// The board part of the Buttons tab: a loading card, the error card, or one
// editable section per column with purpose and shared badges, then "Add column"
// and "Reorder columns". Every edit changes the columns on screen first and
// then schedules the board's save; dialogs park reloads while they show.

#include "models/rooms/room_state.h"
#include "platform/life_token.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/shell/editable_section.h"
#include "widgets/setup/setup_cards.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::screens::setup {

class EditableSection;

class BoardSection final : public QWidget {
    Q_OBJECT

public:
    using RoomStates = std::function<QList<models::RoomStateButton>()>;

    BoardSection(SetupContext& context, BoardEditor& editor, RoomStates roomStates, QWidget* parent = nullptr);
    ~BoardSection() override;

    void refresh();
    QList<EditableSection*> columnSections() const { return _sections; }

    QCoro::Task<void> addColumn();
    QCoro::Task<void> renameColumn(int column);
    QCoro::Task<void> reorderColumns();
    QCoro::Task<void> deleteColumn(int column);
    void mainReorder(int column, int from, int to);
    QCoro::Task<void> mainRemove(int column, int index);
    QCoro::Task<void> openMainDialog(int column, std::optional<int> index);
    QCoro::Task<void> moveItem(int column, int index);

private:
    QCoro::Task<std::optional<QString>> _promptColumnName(QString initial, bool rename, std::optional<int> self);
    QWidget* _purposeBadge(int column, int row);
    // Where a dialog's button stands now; none, with a note saying so, when it is gone.
    std::optional<std::pair<int, int>> _located(const models::LayoutItem& item, int column, int index);
    EditableSectionSpec _specFor(int column);

    SetupContext& _context;
    BoardEditor& _editor;
    RoomStates _roomStates;
    QVBoxLayout* _column = nullptr;
    widgets::StatusCard* _loadingCard = nullptr;
    widgets::StatusCard* _errorCard = nullptr;
    QWidget* _columnsBox = nullptr;
    QVBoxLayout* _columnsLayout = nullptr;
    QList<EditableSection*> _sections;
    QPushButton* _addColumn = nullptr;
    QPushButton* _reorder = nullptr;
    QWidget* _unsavedLine = nullptr;
    bool _refreshQueued = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
