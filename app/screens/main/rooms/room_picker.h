#pragma once

// The room-state picker that replaces the view area while a room is picked:
// the people in the room and the actions on a chosen person, the room's
// states, and its timers. Every action goes through RoomStateActions.

#include "screens/main/rooms/room_band_layout.h"

#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace corvane::models {
class Presence;
class RoomStateButton;
}  // namespace corvane::models

namespace corvane::ui {
class FlowLayout;
class ThemedButton;
}  // namespace corvane::ui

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
    // The builders of one refresh, each adding its sections to the column.
    void _addRoom(QVBoxLayout* column, const QString& room);
    void _addPeople(QVBoxLayout* column, const QString& room, const QList<models::Presence>& people,
                    const models::Presence* chosen);
    void _addPersonActions(QVBoxLayout* column, const QString& room, const models::Presence& person);
    void _addRoomStates(QVBoxLayout* column, const QString& room, const QList<models::RoomStateButton>& states);
    void _addTimers(QVBoxLayout* column, const QString& room);
    // A button of the people sections' width and height; a choice says whether it is chosen.
    ui::ThemedButton* _button(const QString& key, const QString& text, std::optional<bool> chosen = std::nullopt);

    RoomStateActions& _actions;
    QWidget* _content = nullptr;
    RoomPickerGeometry _geometry;
    int _builtWidth = -1;
    bool _refreshQueued = false;
};

}  // namespace corvane::screens
