/*
 * Builds the designer's pane for the floor as a whole: adding rooms and hallways, choosing icon
 * colours and starting over. The constructor reads the state once and lays the parts out in a
 * column; nothing here refreshes them later, so a change shows when the pane is built again.
 * Clicks go to the designer or, for colours, to the plan edits. Text being typed lives in the
 * shared drafts, outside the pane.
 */
#include "widgets/floor/plan/floor_design_floor_pane.h"

#include "ui/colour_names.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_design_parts.h"
#include "widgets/floor/plan/floor_plan_designer.h"
#include "widgets/floor/plan/floor_swatch.h"

#include <QLabel>
#include <QLineEdit>

namespace corvane::widgets::floor {

namespace {

// A name counts as placed when the plan has an element by that name or lists it among its staff,
// so a person's name is not offered as a room.
QStringList unplacedRooms(const FloorViewData& data) {
    QStringList out;
    for (const QString& name : data.roomNames)
        if (!data.plan.byName(name) && !data.plan.staff().contains(name)) out << name;
    return out;
}

}  // namespace

// The handlers made here keep references to the designer, the drafts, the state and the edits, so
// those must outlive the pane's widgets.
FloorDesignFloorPane::FloorDesignFloorPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts,
                                           std::function<void()> invalidate)
    : _roles(roles), _kit(kit), _drafts(drafts), _invalidate(std::move(invalidate)) {
    const FloorPlanState& state = _roles.state;
    FloorPlanDesigner& designer = _roles.designer;
    const models::FloorPlan& plan = state.data().plan;
    QList<QWidget*> parts;
    parts << kit.title(QStringLiteral("Floor design"), QStringLiteral("Tap a room, hallway or person to edit it."));
    const QStringList unplaced = unplacedRooms(state.data());
    parts << kit.section(QStringLiteral("ADD"), _add(unplaced));
    if (unplaced.isEmpty()) parts << kit.hint(QStringLiteral("Every room is on the plan."));
    parts << kit.section(QStringLiteral("PATIENT ICONS"),
                         _swatches(QStringLiteral("Patient icons"), plan.patientColor(), true));
    parts << kit.section(QStringLiteral("STAFF ICONS"),
                         _swatches(QStringLiteral("Staff icons"), plan.staffColor(), false));
    parts << kit.hint(QStringLiteral(
        "Drag a room to move it, a blue handle or Shift-drag a wall to resize, the door along the walls. People are "
        "the Who buttons; drag them into rooms. Lock the plan when it matches the office."));
    parts << kit.section(QStringLiteral("START OVER"), kit.chip(
                                                           QStringLiteral("Reset design"), false,
                                                           [&designer] { launchFloorAction(designer.confirmReset()); },
                                                           PaneStyle::destructive, kit.fullWidth()));
    // The order of `parts` is the order down the column.
    layOutColumn(this, parts, 0);
    setObjectName(QStringLiteral("floor-design-pane"));
}

// Puts the new-room field first, then the chips for hallway, layout and photo, then one chip for
// each unplaced room. The field appears only when `onCreateRoom` is set, the photo chip only when
// the designer can read one.
QWidget* FloorDesignFloorPane::_add(const QStringList& unplaced) {
    FloorPlanDesigner& designer = _roles.designer;
    const PaneKit& kit = _kit;
    FloorDrafts& drafts = _drafts;
    QList<QWidget*> add;
    if (_roles.design.onCreateRoom) {
        QLineEdit* field = paneField(drafts.newRoomText, QStringLiteral("floor-new-room"), QStringLiteral("New room"));
        // Each keystroke goes into the drafts, and the field is made from them, so a half-typed
        // name survives a rebuild of the pane. `textEdited` reports the user's typing only.
        connect(field, &QLineEdit::textEdited, field, [&drafts](const QString& text) { drafts.newRoomText = text; });
        // A copy, so the handler captures no `this`: the callback can then run without reaching
        // into the pane.
        auto invalidate = _invalidate;
        connect(field, &QLineEdit::returnPressed, field, [&designer, &drafts, invalidate] {
            // The field empties once the room is made; the pane is built again with it.
            launchFloorAction(designer.createRoom(drafts.newRoomText, [&drafts, invalidate] {
                drafts.newRoomText.clear();
                invalidate();
            }));
        });
        add << field
            << kit.text(QStringLiteral("Enter adds a Where button and places it"), ui::TextStyle::small, 400,
                        kit.colors.faintText);
    }
    QList<QWidget*> chips{kit.chip(QStringLiteral("+ Hallway"), false, [&designer] { designer.addHall(); }),
                          kit.chip(QStringLiteral("Auto layout"), false, [&designer] { designer.autoLayout(); })};
    if (designer.canReadPhoto())
        chips << kit.chip(QStringLiteral("From a photo"), false,
                          [&designer] { launchFloorAction(designer.fromPhoto()); });
    add << kit.wrap(chips);
    for (const QString& name : unplaced) {
        // The name is captured by value because the click comes long after the loop.
        CorvButton* place = kit.chip(
            QStringLiteral("+ ") + name, false, [&designer, name] { designer.placeRoom(name); }, std::nullopt,
            kit.fullWidth());
        place->setObjectName(QStringLiteral("floor-place-room"));
        add << place;
    }
    return kit.column(add, 8);
}

// Makes one row of swatches for either patients or staff; `patients` decides which of the plan's
// two colours a click writes.
QWidget* FloorDesignFloorPane::_swatches(const QString& label, int current, bool patients) {
    const FloorPlanState& state = _roles.state;
    FloorPlanEdits& edits = _roles.edits;
    const ui::AppTheme theme = ui::AppThemeLookup::of(&_roles.host);
    QList<QWidget*> row;
    const QList<QColor> palette = tokenPalette(theme);
    const QStringList names = ui::colourNames(palette);
    // The plan stores the position in the palette, not the colour itself, so the same plan takes
    // on the colours of whichever theme is in use. `names` must hold an entry for each palette
    // colour.
    for (int i = 0; i < palette.size(); ++i) {
        // Heard by its colour; what it colours comes after.
        auto* swatch = new FloorSwatch(palette[i], i == current, names.at(i));
        swatch->setAccessibleDescription(label + QStringLiteral(" color"));
        // The plan is read at the click, not when the swatch is made, so edits made in between are
        // kept when the new colour is saved.
        connect(swatch, &QAbstractButton::clicked, swatch, [&state, &edits, i, patients] {
            const models::FloorPlan& plan = state.data().plan;
            edits.savePlan(patients ? plan.copyWith({.patientColor = i}) : plan.copyWith({.staffColor = i}));
        });
        row << swatch;
    }
    return _kit.wrap(row);
}

}  // namespace corvane::widgets::floor
