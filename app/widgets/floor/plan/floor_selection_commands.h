#pragma once

// The selection changes the floor plan's parts may ask of the view, which owns
// the selection. Each rebuilds the toolbar and the pane and tells, as `refresh`
// does, unless it says otherwise.

#include <QString>

#include <optional>

namespace corvane::widgets::floor {

class FloorSelectionCommands {
public:
    virtual void deselect() = 0;
    virtual void setSelectedName(std::optional<QString> name) = 0;
    // Selects the element, dropping a selected person.
    virtual void selectElement(const QString& name) = 0;
    // Selects the element alone, as a tap on it does: no person, door or message.
    virtual void selectOnly(const QString& name) = 0;
    // Keeps the moved element selected without a rebuild: the host's next data brings one.
    virtual void keepSelected(const QString& name) = 0;
    // Selects the person as a tap on the token does.
    virtual void selectPerson(const QString& key) = 0;
    // A tap on a door arms it, or disarms it when it was armed.
    virtual void tapDoor(const std::optional<QString>& room, int door) = 0;
    virtual void disarmDoor() = 0;
    virtual void setComposeWho(const QString& who) = 0;
    virtual void setComposeWhat(const QString& what) = 0;
    // Rebuilds the toolbar and the pane, redraws, and tells.
    virtual void refresh() = 0;

protected:
    ~FloorSelectionCommands() = default;
};

}  // namespace corvane::widgets::floor
