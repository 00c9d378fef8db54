#pragma once

// The room-state picker that replaces the view area while a room is picked:
// the people in the room and the actions on a chosen person, the room's
// states, and its timers. Every action goes through RoomStateActions.

#include "screens/main/rooms/room_band_layout.h"

#include <QScrollArea>

class QVBoxLayout;

namespace corvane::ui {
class FlowLayout;
}

namespace corvane::screens {

class RoomStateActions;

class RoomPicker final : public QScrollArea {
    Q_OBJECT

public:
    explicit RoomPicker(RoomStateActions& actions, QWidget* parent = nullptr);
    ~RoomPicker() override;

    // The geometry of the last build.
    const RoomPickerGeometry& pickerGeometry() const { return _geometry; }
    // Section headings in the order shown, for tests and screenshots.
    QStringList headings() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RoomPickerInputs _inputsFor(const QString& room, int stateButtons, int people, bool chosen) const;
    ui::FlowLayout* _section(QVBoxLayout* column, const QString& heading);

    RoomStateActions& _actions;
    QWidget* _content = nullptr;
    RoomPickerGeometry _geometry;
    int _builtWidth = -1;
    bool _refreshQueued = false;
};

}  // namespace corvane::screens
