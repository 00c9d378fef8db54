#pragma once

// The room states section of the Rooms tab: the list kit over the edited list,
// the status-list chips at its head, and under it either where room states go
// or the rows that use the edited list. It draws what RoomStatesSection holds
// and hands the taps to StatusListActions.

#include <QObject>
#include <QString>

class QWidget;

namespace corvane::screens::setup {

class EditableSection;
class RoomStatesSection;
class SetupContext;
class StatusListActions;

class RoomStatesView final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: its theme colours the section.
    RoomStatesView(SetupContext& context, RoomStatesSection& states, StatusListActions& actions, QWidget& host);

    // The section's card, for the tab to place.
    EditableSection* section() const { return _section; }
    // Draws the section again from what the states hold.
    void render();

private:
    QWidget* _buildChips();
    QWidget* _buildDestination();
    QWidget* _buildRowPickers();
    QWidget* _buildWhoPicker();
    QString _footerNote() const;

    SetupContext& _context;
    RoomStatesSection& _states;
    StatusListActions& _actions;
    QWidget& _host;
    EditableSection* _section = nullptr;
};

}  // namespace corvane::screens::setup
