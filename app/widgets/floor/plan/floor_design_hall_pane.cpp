/*
 * Builds the column of controls for one hallway and turns its clicks and the Enter key into edits
 * of the plan. The constructor copies the hallway, fills the rename draft where needed and hands
 * title, name field, chips and hint to layOutColumn. An edit reads the current plan from the state
 * at that moment, derives a changed copy and passes it to savePlan. The lambdas hold references to
 * the roles and the drafts, so both must outlive the pane's widgets.
 */
#include "widgets/floor/plan/floor_design_hall_pane.h"

#include "models/floor/floor_hallways.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_design_parts.h"
#include "widgets/floor/plan/floor_plan_scene.h"

#include <QLabel>
#include <QLineEdit>

namespace corvane::widgets::floor {

FloorDesignHallPane::FloorDesignHallPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts,
                                         const models::FloorElement& hall)
    : _roles(roles), _kit(kit), _drafts(drafts), _a(hall) {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    FloorPlanEdits& edits = _roles.edits;
    // The chips capture this copy and the objects behind the three references above, not the pane
    // itself. They still work after the constructor has returned, because capturing a reference
    // binds to the object it names.
    const models::FloorElement a = _a;
    const QString name = a.name();
    // Refilled only when the draft belongs to another element, so a pane built again for the same
    // hallway keeps half-typed text.
    if (_drafts.renameFor != name) {
        _drafts.renameFor = name;
        _drafts.renameText = name;
    }
    QList<QWidget*> parts;
    parts << kit.title(QStringLiteral("Hallway"), wholeText(a.w()) + QStringLiteral(" × ") + wholeText(a.h()) +
                                                      QStringLiteral(" · no door, no state"));
    parts << _name();
    QList<QWidget*> presets;
    // A preset is lit only when both sides match exactly: 480 × 72 lights Across, 480 × 80 lights
    // none.
    for (const FloorSizePreset& p : hallSizePresets())
        presets << kit.choiceChip(p.name, a.w() == p.w && a.h() == p.h, [&state, &edits, a, p] {
            edits.savePlan(state.data().plan.withElement(a.copyWith({.w = p.w, .h = p.h})));
        });
    parts << kit.section(QStringLiteral("SIZE"), kit.wrap(presets));
    parts << kit.section(QStringLiteral("ALIGN"),
                         kit.chip(
                             QStringLiteral("Stretch to neighbors"), false,
                             [&state, &edits, a] {
                                 const models::FloorPlan& plan = state.data().plan;
                                 edits.savePlan(plan.withElement(models::stretchHallToNeighbors(a, plan.elements())));
                             },
                             std::nullopt, kit.fullWidth()));
    parts << kit.section(QStringLiteral("PLAN"), kit.chip(
                                                     QStringLiteral("Remove"), false,
                                                     [&state, &selecting, &edits, name] {
                                                         // The selection goes first, so it does not name an
                                                         // element that the saved plan no longer has.
                                                         selecting.setSelectedName(std::nullopt);
                                                         edits.savePlan(state.data().plan.without(name));
                                                     },
                                                     PaneStyle::destructive));
    parts << kit.hint(QStringLiteral(
        "Its walls open wherever a room's door or another hallway meets them. Stretch runs it from the first to the "
        "last room standing against it; resizing by handle sticks to their walls too."));
    layOutColumn(this, parts, 0);
    setObjectName(QStringLiteral("floor-design-hall-pane"));
}

QWidget* FloorDesignHallPane::_name() {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    FloorPlanEdits& edits = _roles.edits;
    FloorDrafts& drafts = _drafts;
    const QString name = _a.name();
    QLineEdit* field = paneField(drafts.renameText, QStringLiteral("floor-rename"), QStringLiteral("Hallway"));
    field->setAccessibleName(QStringLiteral("Hallway name"));
    connect(field, &QLineEdit::textEdited, field, [&drafts](const QString& text) { drafts.renameText = text; });
    connect(field, &QLineEdit::returnPressed, field, [&state, &selecting, &edits, &drafts, name] {
        const QString next = drafts.renameText.trimmed();
        if (next.isEmpty() || next == name) return;
        // What a new room may not be called, a hallway may not either: a board
        // room, another element or a staff member keeps its name to itself.
        if (floorNameTaken(state.data(), state.scene().staff(), next)) return;
        const models::FloorPlan renamed = state.data().plan.renamed(name, next);
        // If the new name is not in the result, the plan did not take it; selection and draft then
        // stay with the old name.
        if (!renamed.byName(next)) return;
        // Set before the selection moves, so a pane built for the new name finds the draft to be
        // its own.
        drafts.renameFor = next;
        selecting.setSelectedName(next);
        edits.savePlan(renamed);
    });
    return _kit.section(QStringLiteral("NAME"), field);
}

}  // namespace corvane::widgets::floor
