/*
 * Builds the controls for one room and turns them into plan edits or, for its name, into a call to
 * the host. The constructor fills the drafts where needed and stacks the sections that the other
 * methods return. An edit takes the plan from the state at the click, puts a changed copy of the
 * room into it and passes the result to savePlan. Typed text lives in the shared drafts, outside
 * the pane, so it survives a rebuild. The armed door is read from the state's selection and
 * changed through the selection commands.
 */
#include "widgets/floor/plan/floor_design_room_pane.h"

#include "models/floor/floor_geometry.h"
#include "ui/focus_guard.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_design_parts.h"
#include "widgets/floor/plan/floor_plan_scene.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace corvane::widgets::floor {

FloorDesignRoomPane::FloorDesignRoomPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts,
                                         std::function<void()> invalidate, const models::FloorElement& room)
    : _roles(roles), _kit(kit), _drafts(drafts), _invalidate(std::move(invalidate)), _r(room) {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    FloorPlanEdits& edits = _roles.edits;
    const QString name = _r.name();
    // Size and name have separate keys because they can belong to different elements: the hallway
    // pane takes over renameFor but leaves sizeFor alone. Each draft is refilled only when its own
    // key differs, which keeps unfinished typing through a rebuild.
    if (drafts.sizeFor != name) {
        drafts.sizeFor = name;
        drafts.widthText = wholeText(_r.w());
        drafts.heightText = wholeText(_r.h());
    }
    if (drafts.renameFor != name) {
        drafts.renameFor = name;
        drafts.renameText = name;
    }
    QList<QWidget*> parts;
    parts << kit.title(name, QStringLiteral("Room · ") + wholeText(_r.w()) + QStringLiteral(" × ") + wholeText(_r.h()));
    // Without a rename action from the host there is no name field at all, since the plan alone
    // cannot rename a board room.
    if (_roles.design.onRenameRoom) parts << _name();
    parts << _doors();
    parts << _size();
    const models::FloorElement r = _r;
    parts << kit.section(
        QStringLiteral("WAITING"),
        kit.chip(
            r.waiting() ? QStringLiteral("Waiting area") : QStringLiteral("Make waiting area"), r.waiting(),
            [&state, &edits, r] {
                edits.savePlan(state.data().plan.withElement(r.copyWith({.waiting = !r.waiting()})));
            },
            std::nullopt, kit.fullWidth()));
    parts << kit.section(QStringLiteral("PLAN"), kit.chip(
                                                     QStringLiteral("Take off plan"), false,
                                                     [&state, &selecting, &edits, name] {
                                                         // Deselecting comes before the save, so the
                                                         // selection does not name a room that has left the
                                                         // plan.
                                                         selecting.setSelectedName(std::nullopt);
                                                         edits.savePlan(state.data().plan.without(name));
                                                     },
                                                     PaneStyle::destructive));
    parts << _hint();
    layOutColumn(this, parts, 0);
    setObjectName(QStringLiteral("floor-design-room-pane"));
}

QWidget* FloorDesignRoomPane::_name() {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    const PaneKit& kit = _kit;
    FloorDrafts& drafts = _drafts;
    const QString name = _r.name();
    QLineEdit* field = paneField(drafts.renameText, QStringLiteral("floor-rename"));
    field->setAccessibleName(QStringLiteral("Room name"));
    connect(field, &QLineEdit::textEdited, field, [&drafts](const QString& text) { drafts.renameText = text; });
    const FloorDesignActions& design = _roles.design;
    connect(field, &QLineEdit::returnPressed, field, [&state, &design, &selecting, &drafts, name] {
        const QString next = drafts.renameText.trimmed();
        // The plan cannot take a name in use: the board's button and the plan would part.
        if (next.isEmpty() || next == name || floorNameTaken(state.data(), state.scene().staff(), next)) return;
        // The draft is handed to the new name before the selection moves there, so a pane built in
        // answer does not refill it. No plan is saved here; the host's action does the renaming.
        drafts.renameFor = next;
        // A copy is taken first, so the call below does not depend on what the change of selection
        // does to the actions.
        auto rename = design.onRenameRoom;
        selecting.setSelectedName(next);
        launchFloorAction(rename(name, next));
    });
    return kit.section(QStringLiteral("NAME"),
                       kit.column({field, kit.text(QStringLiteral("Renames the Where button everywhere"),
                                                   ui::TextStyle::small, 400, kit.colors.faintText)},
                                  4));
}

QWidget* FloorDesignRoomPane::_doors() {
    const QList<models::FloorDoorSpot> doors = _r.doors();
    const FloorSelection& selection = _roles.state.selection();
    // The armed index counts only together with the room's name; the same index in another room
    // must not light a door here.
    const bool armedHere = selection.selectedDoorOf == _r.name();
    QList<QWidget*> rows;
    for (int i = 0; i < doors.size(); ++i) rows << _door(i, armedHere && selection.selectedDoor == i);
    const FloorPlanState& state = _roles.state;
    FloorPlanEdits& edits = _roles.edits;
    const models::FloorElement r = _r;
    rows << _kit.chip(QStringLiteral("+ Door"), false,
                      [&state, &edits, r] { edits.savePlan(state.data().plan.withElement(r.withAddedDoor())); });
    return _kit.section(QStringLiteral("DOORS"), _kit.column(rows, 6));
}

// Builds the row for door i, which must be a valid index into the room's doors. Its lambdas keep
// the index and the room as they are now, so the row has to be built again once doors are added or
// removed.
QWidget* FloorDesignRoomPane::_door(int i, bool armed) {
    static const QList<QPair<QString, models::FloorDoorSide>> sides{{"Top", models::FloorDoorSide::north},
                                                                    {"Right", models::FloorDoorSide::east},
                                                                    {"Bottom", models::FloorDoorSide::south},
                                                                    {"Left", models::FloorDoorSide::west}};
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    FloorPlanEdits& edits = _roles.edits;
    const PaneKit& kit = _kit;
    const models::FloorElement r = _r;
    const QList<models::FloorDoorSpot> doors = r.doors();
    // The door's number (lit when armed) and its ×, then its four sides.
    auto* head = new QWidget;
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* number = kit.text(QStringLiteral("Door ") + QString::number(i + 1), ui::TextStyle::meta, 800,
                              armed ? kit.colors.selection : kit.colors.ink);
    number->setObjectName(armed ? QStringLiteral("floor-door-armed") : QStringLiteral("floor-door-number"));
    line->addWidget(number, 1);
    if (doors.size() > 1) {
        CorvButton* drop = kit.chip(
            QStringLiteral("×"), false,
            [&state, &selecting, &edits, r, i] {
                // Asked before the save, while the selection is sure to be the one the user
                // clicked in. It tests the room, not the door, because removing a door shifts the
                // later ones: with index 2 armed of three doors, removing any door leaves only 0
                // and 1.
                const bool wasArmed = state.selection().selectedDoorOf == r.name();
                edits.savePlan(state.data().plan.withElement(r.withoutDoor(i)));
                if (wasArmed)
                    selecting.disarmDoor();
                else
                    selecting.refresh();
            },
            PaneStyle::destructive, 40);
        drop->setFixedHeight(32);
        drop->setObjectName(QStringLiteral("floor-door-remove"));
        drop->setAccessibleName(QStringLiteral("Remove door ") + QString::number(i + 1));
        // Found again by its door, not by its number: the doors after it move up.
        ui::FocusGuard::setIdentity(drop, QStringLiteral("remove ") + doors[i].code());
        line->addWidget(drop);
    }
    // Four across when they fit their words, else two by two.
    const double across = (kit.fullWidth() - 3 * 8) / 4;
    // Three gaps of 8 go off the width first. 280 is the narrowest that keeps four in a row, as
    // (280 - 24) / 4 = 64; at 272 it would be 62, so each chip takes 272 / 2 - 4 = 132.
    const double sideWidth = across >= 64 ? across : kit.fullWidth() / 2 - 4;
    QList<QWidget*> sideChips;
    for (const auto& [label, side] : sides) {
        const double at = doors[i].at;
        const models::FloorDoorSide s = side;
        CorvButton* b = kit.choiceChip(
            label, doors[i].side == side,
            [&state, &edits, r, i, s, at] { edits.savePlan(state.data().plan.withElement(r.withDoor(i, s, at))); },
            std::nullopt, sideWidth);
        b->setObjectName(QStringLiteral("floor-door-side"));
        b->setAccessibleName(QStringLiteral("Door ") + QString::number(i + 1) + QLatin1Char(' ') + label);
        // The door keeps its place on the wall when its side changes: found again by that.
        ui::FocusGuard::setIdentity(b, QStringLiteral("side %1 %2").arg(at, 0, 'f', 2).arg(label));
        sideChips << b;
    }
    QWidget* row = kit.column({head, kit.wrap(sideChips)}, 4);
    row->setObjectName(QStringLiteral("floor-door-row"));
    return row;
}

QWidget* FloorDesignRoomPane::_size() {
    const FloorPlanState& state = _roles.state;
    FloorPlanEdits& edits = _roles.edits;
    const PaneKit& kit = _kit;
    FloorDrafts& drafts = _drafts;
    auto* sizeRow = new QWidget;
    auto* sizeLine = new QHBoxLayout(sizeRow);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    QLineEdit* width = paneField(drafts.widthText, QStringLiteral("floor-width"), QStringLiteral("Width"));
    QLineEdit* height = paneField(drafts.heightText, QStringLiteral("floor-height"), QStringLiteral("Height"));
    for (QLineEdit* field : {width, height}) {
        // Digits only, five at most. Empty text is accepted too, so Enter can still reach
        // _applySize with nothing to parse.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
        connect(field, &QLineEdit::returnPressed, field, [this] { _applySize(); });
        sizeLine->addWidget(field);
    }
    connect(width, &QLineEdit::textEdited, width, [&drafts](const QString& t) { drafts.widthText = t; });
    connect(height, &QLineEdit::textEdited, height, [&drafts](const QString& t) { drafts.heightText = t; });
    QList<QWidget*> presets;
    const models::FloorElement r = _r;
    for (const FloorSizePreset& p : roomSizePresets())
        presets << kit.choiceChip(p.name, r.w() == p.w && r.h() == p.h, [&state, &edits, &drafts, r, p] {
            // sizeFor already names this room, so a rebuild would not refill these; without the
            // two lines the fields would keep the old size beside the lit preset.
            drafts.widthText = wholeText(p.w);
            drafts.heightText = wholeText(p.h);
            edits.savePlan(state.data().plan.withElement(r.copyWith({.w = p.w, .h = p.h})));
        });
    return kit.section(QStringLiteral("SIZE"), kit.column({sizeRow, kit.wrap(presets)}, 8));
}

QWidget* FloorDesignRoomPane::_hint() {
    const FloorSelection& selection = _roles.state.selection();
    // An armed index at or past the number of doors falls through to the general hint instead of
    // naming a missing door.
    if (selection.selectedDoorOf == _r.name() && selection.selectedDoor < _r.doors().size())
        return _kit.hint(QStringLiteral("Door ") + QString::number(selection.selectedDoor + 1) +
                         QStringLiteral(" is armed: press and drag anywhere on this room to slide it along the "
                                        "walls. Click elsewhere to let go."));
    return _kit.hint(
        QStringLiteral("Click a door to arm it, then drag it along the walls; + Door adds another. "
                       "Width and height snap to 8px. Its state is set once the plan is locked."));
}

// Takes both fields at once and gives up if either does not parse, leaving plan and drafts
// untouched. Otherwise each side is snapped and then raised to at least 96, so 50 × 50 becomes 96
// × 96.
void FloorDesignRoomPane::_applySize() {
    FloorDrafts& drafts = _drafts;
    bool okW = false;
    bool okH = false;
    const double typedW = drafts.widthText.toDouble(&okW);
    const double typedH = drafts.heightText.toDouble(&okH);
    if (!okW || !okH) return;
    const double w = std::max(96.0, models::snapToFloorGrid(typedW));
    const double h = std::max(96.0, models::snapToFloorGrid(typedH));
    drafts.widthText = wholeText(w);
    drafts.heightText = wholeText(h);
    // Has to come before either refresh below. The selection stays the same, so a refresh alone
    // could keep the present fields with the text as typed.
    _invalidate();
    // An unchanged size is not saved, but the refresh is still needed to show the corrected
    // numbers.
    if (w == _r.w() && h == _r.h()) {
        _roles.select.refresh();
        return;
    }
    _roles.edits.savePlan(_roles.state.data().plan.withElement(_r.copyWith({.w = w, .h = h})));
    _roles.select.refresh();
}

}  // namespace corvane::widgets::floor
