// The design panes: the floor pane (place rooms, add a hallway, lay out, icon
// colours, start over), the room pane (name, doors, size, waiting area, take
// off the plan) and the hallway pane. Every change is one whole new plan
// handed to the host.

#include "widgets/floor/plan/floor_plan_view.h"

#include "models/floor/floor_auto_layout.h"
#include "models/floor/floor_geometry.h"
#include "models/floor/floor_hallways.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_task.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_swatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>

namespace corvane::widgets {

using namespace floor;

namespace {

// A name a room may not take: a room of the board, an element of the plan or a
// staff name. Creating and renaming refuse the same names.
bool roomNameTaken(const FloorViewInputs& data, const QStringList& staff, const QString& name) {
    // The board's rooms and the staff are compared with exact case, so a name that differs only in
    // case passes those two tests.
    return data.roomNames.contains(name) || data.plan.byName(name) || staff.contains(name);
}

// Width and height are in plan units. The chips compare them with an element's size by plain
// equality, which works because the presets are whole numbers that a double holds exactly.
struct SizePreset {
    QString name;
    double w;
    double h;
};

// The list is built on the first call and then shared, so the returned reference stays valid for
// the rest of the program. placeRoom uses the Large size, 288 × 192, as its own literal; changing
// it here does not change newly placed rooms.
const QList<SizePreset>& roomSizePresets() {
    static const QList<SizePreset> presets{
        {"Small", 160, 128}, {"Medium", 208, 160}, {"Large", 288, 192}, {"Wide", 352, 176}, {"Tall", 208, 288}};
    return presets;
}

// Both hallways are 72 thick. addHall repeats the Across size as literals, so the two places have
// to be changed together if a new hallway is to light that chip.
const QList<SizePreset>& hallSizePresets() {
    static const QList<SizePreset> presets{{"Across", 480, 72}, {"Down", 72, 360}};
    return presets;
}

// Rounds halves away from zero, so 72.5 reads 73. The size drafts are written through this too,
// which keeps them to digits that the fields' validator accepts.
QString whole(double v) { return QString::number(std::llround(v)); }

// The field has no parent yet; the caller has to put it into a layout, which then makes it a child
// of the pane. The key becomes the object name, by which the field can be found after a rebuild.
QLineEdit* paneField(const QString& text, const QString& key, const QString& placeholder = {}) {
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setPlaceholderText(placeholder);
    return field;
}

}  // namespace

// Board rooms that the plan has no element for, in board order. Names the plan lists as staff are
// left out, so a name used for both is not offered for placing.
QStringList FloorPlanView::_unplacedRooms() const {
    QStringList out;
    for (const QString& name : _data.roomNames)
        if (!_data.plan.byName(name) && !_data.plan.staff().contains(name)) out << name;
    return out;
}

// The visible part of the plan in world units, passed to freeFloorSpot when something is added.
// The strip's height comes off first because it is measured on screen, before the zoom applies.
// With no strip, a view of 800 × 600 at zoom 2 covers 400 × 300.
QRectF FloorPlanView::_viewInWorld() const {
    const QPointF topLeft = toWorld(QPointF(0, 0));
    // Keeps the divisions below from dividing by zero or turning the area inside out.
    const double zoom = _s.zoom > 0 ? _s.zoom : 1.0;
    const double height = _s.viewSize.height() - (_stripVisible() ? kStripHeight : 0);
    // A view lower than the strip gives a height of 0 instead of a negative one.
    return QRectF(topLeft, QSizeF(_s.viewSize.width() / zoom, std::max(0.0, height) / zoom));
}

// Starts the host's save without waiting for it; with no onSavePlan the edit is dropped silently.
// Nothing here changes _data.plan itself, so code after a call must not count on finding the new
// plan there.
void FloorPlanView::_save(const models::FloorPlan& plan) {
    if (_data.onSavePlan) launchFloorAction(_data.onSavePlan(plan));
}

// For a plan that replaces the whole drawing, not one element. The selected room or person may not
// exist in the new plan, so both selections are dropped. The fit flags are set before _changed(),
// so whatever that call updates already sees that the view has to be fitted again.
void FloorPlanView::_replacePlan(const models::FloorPlan& plan) {
    _s.selectedName.reset();
    _s.selectedPerson.reset();
    _s.fitted = false;
    _s.refitPending = true;
    _changed();
    _save(plan);
}

// Puts a board room on the plan near what the user is looking at and selects it, which opens its
// pane for further edits. The selection is set before the save, so for a moment it can name a room
// that _data.plan does not have yet.
void FloorPlanView::placeRoom(const QString& name) {
    const QRectF area = _viewInWorld();
    // The size searched for and the size of the element built below must stay equal, or the room
    // could overlap its neighbours in the spot that was found.
    const models::FloorPoint spot =
        models::freeFloorSpot(_data.plan.elements(), area.left(), area.top(), area.width(), area.height(), 288, 192);
    _s.selectedName = name;
    _s.selectedPerson.reset();
    _changed();
    const models::FloorPlan plan = _data.plan.withStaff(name).withElement(
        models::FloorElement(name, models::FloorElementKind::room, spot.x, spot.y, 288, 192));
    _save(plan);
}

void FloorPlanView::addHall() {
    const QRectF area = _viewInWorld();
    const models::FloorPoint spot =
        models::freeFloorSpot(_data.plan.elements(), area.left(), area.top(), area.width(), area.height(), 480, 72);
    // Board rooms count as taken even when they are not placed. A hallway with such a name would
    // make _unplacedRooms treat that room as already on the plan, and it could no longer be
    // placed.
    QStringList taken;
    for (const models::FloorElement& e : _data.plan.elements()) taken << e.name();
    taken << _data.roomNames;
    const QString name = models::uniqueFloorName(taken);
    _s.selectedName = name;
    _s.selectedPerson.reset();
    _changed();
    _save(_data.plan.withElement(models::FloorElement(name, models::FloorElementKind::hall, spot.x, spot.y, 480, 72)));
}

// Arranges the board's rooms afresh but carries the staff list and both icon colours over.
// Hallways and doors of the present plan are not passed on, so they do not survive. confirmReset
// makes the same call without staff and colours, which leaves those to the defaults.
void FloorPlanView::autoLayout() {
    _replacePlan(models::autoFloorLayout(_data.roomNames, _data.plan.staff(), _data.plan.patientColor(),
                                         _data.plan.staffColor()));
}

// Asks the host for a new board room and places it once the host agrees. An empty or taken name
// ends the call before the host is asked, and the typed text stays in the field for correction.
QCoro::Task<void> FloorPlanView::createRoom() {
    const platform::LifeWatch life = _life.watch();
    const QString name = _s.newRoomText.trimmed();
    if (!_data.onCreateRoom || name.isEmpty() || roomNameTaken(_data, _allStaff(), name)) co_return;
    // The copy lives in the coroutine's frame, so the callable stays valid while the call is
    // suspended, even if _data is replaced meanwhile.
    auto create = _data.onCreateRoom;
    const bool created = co_await create(name);
    // The view may be gone after the wait, so no member may be touched before this check. A
    // refusal by the host also keeps the draft, so the user can try again without retyping.
    if (!created || !life.alive()) co_return;
    _s.newRoomText.clear();
    // Raised before placeRoom because that calls _changed(), which then already works with the new
    // number and the emptied field.
    ++_dataGen;
    placeRoom(name);
}

// Waits for the user's answer before anything changes; a refusal or a view that is gone by then
// leaves the plan as it is.
QCoro::Task<void> FloorPlanView::confirmReset() {
    const platform::LifeWatch life = _life.watch();
    ConfirmText text;
    text.title = QStringLiteral("Reset the floor design?");
    text.text = QStringLiteral(
        "This destroys the design: every room, hallway and door on the plan, the staff choices and the icon colors, "
        "for every device on this account. It cannot be undone. The rooms themselves and their states are kept, "
        "and come back laid out automatically around a hallway, ready to drag into shape.");
    text.cancel = QStringLiteral("Keep design");
    text.confirm = QStringLiteral("Reset design");
    text.confirmColor = _kit().colors.warning;
    text.key = QStringLiteral("floor-reset-dialog");
    const bool yes = co_await askConfirm(this, text);
    if (!yes || !life.alive()) co_return;
    // Unlike autoLayout, a reset also returns zoom and pan to their starting values. They are set
    // before _replacePlan because that reports the change.
    _s.zoom = 1;
    _s.pan = QPointF();
    _replacePlan(models::autoFloorLayout(_data.roomNames));
}

// Lets the host's flow turn a photo into a plan. The plan is replaced only when the flow returns
// one; an empty result, such as a flow that was given up, leaves everything as it was.
QCoro::Task<void> FloorPlanView::fromPhoto() {
    if (!_env.fromPhoto) co_return;
    const platform::LifeWatch life = _life.watch();
    // The flow is kept in this frame until the reading is finished. If it is a coroutine lambda,
    // its captures live in this object, not in the task, and would be gone if a temporary were
    // called instead.
    auto flow = _env.fromPhoto;
    auto setter = _data.setRoomButtons;
    QPointer<FloorPlanView> self(this);
    QCoro::Task<std::optional<models::FloorPlan>> reading = flow(this, _data.plan, setter, _data.roomNames);
    const std::optional<models::FloorPlan> plan = co_await std::move(reading);
    if (!plan || !life.alive() || !self) co_return;
    _replacePlan(*plan);
}

QWidget* FloorPlanView::_paneFloor(const PaneKit& kit) {
    QList<QWidget*> parts;
    parts << kit.title(QStringLiteral("Floor design"), QStringLiteral("Tap a room, hallway or person to edit it."));
    QList<QWidget*> add;
    if (_data.onCreateRoom) {
        QLineEdit* field = paneField(_s.newRoomText, QStringLiteral("floor-new-room"), QStringLiteral("New room"));
        // Each keystroke goes into _s, so a field made by a rebuild starts with the same text.
        // textEdited reports typing only, not text set by code.
        connect(field, &QLineEdit::textEdited, field, [this](const QString& text) { _s.newRoomText = text; });
        connect(field, &QLineEdit::returnPressed, field, [this] { launchFloorAction(createRoom()); });
        add << field
            << kit.text(QStringLiteral("Enter adds a Where button and places it"), 12, 400, kit.colors.faintText);
    }
    QList<QWidget*> chips{kit.chip(QStringLiteral("+ Hallway"), false, [this] { addHall(); }),
                          kit.chip(QStringLiteral("Auto layout"), false, [this] { autoLayout(); })};
    if (_env.fromPhoto)
        chips << kit.chip(QStringLiteral("From a photo"), false, [this] { launchFloorAction(fromPhoto()); });
    add << kit.wrap(chips);
    // Read once and used twice: for one place chip per room, and for the hint that takes their
    // place when the list is empty.
    const QStringList unplaced = _unplacedRooms();
    for (const QString& name : unplaced) {
        CorvButton* place = kit.chip(
            QStringLiteral("+ ") + name, false, [this, name] { placeRoom(name); }, std::nullopt, kit.fullWidth());
        place->setObjectName(QStringLiteral("floor-place-room"));
        add << place;
    }
    parts << kit.section(QStringLiteral("ADD"), kit.column(add, 8));
    if (unplaced.isEmpty()) parts << kit.hint(QStringLiteral("Every room is on the plan."));
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    // The plan stores the index into the palette, not a colour, so the same choice follows the
    // theme. An index outside the palette lights no swatch. The spoken label counts from 1: index
    // 0 of the staff row reads "STAFF color 1".
    const auto swatches = [&](const QString& label, int current, bool patients) {
        QList<QWidget*> row;
        const QList<QColor> palette = floorPalette(theme);
        for (int i = 0; i < palette.size(); ++i) {
            auto* swatch =
                new FloorSwatch(palette[i], i == current, label + QStringLiteral(" color ") + QString::number(i + 1));
            connect(swatch, &QAbstractButton::clicked, swatch, [this, i, patients] {
                _save(patients ? _data.plan.copyWith({.patientColor = i}) : _data.plan.copyWith({.staffColor = i}));
            });
            row << swatch;
        }
        return kit.wrap(row);
    };
    parts << kit.section(QStringLiteral("PATIENT ICONS"),
                         swatches(QStringLiteral("PATIENTS"), _data.plan.patientColor(), true));
    parts << kit.section(QStringLiteral("STAFF ICONS"),
                         swatches(QStringLiteral("STAFF"), _data.plan.staffColor(), false));
    parts << kit.hint(QStringLiteral(
        "Drag a room to move it, a blue handle or Shift-drag a wall to resize, the door along the walls. People are "
        "the Who buttons; drag them into rooms. Lock the plan when it matches the office."));
    parts << kit.section(QStringLiteral("START OVER"),
                         kit.chip(
                             QStringLiteral("Reset design"), false, [this] { launchFloorAction(confirmReset()); },
                             PaneStyle::destructive, kit.fullWidth()));
    QWidget* pane = kit.column(parts, 0);
    pane->setObjectName(QStringLiteral("floor-design-pane"));
    return pane;
}

// Applies the typed width and height together. An empty field fails to parse and ends the call, so
// one side is never saved without the other.
void FloorPlanView::_applySize(const models::FloorElement& room) {
    bool okW = false;
    bool okH = false;
    const double typedW = _s.widthText.toDouble(&okW);
    const double typedH = _s.heightText.toDouble(&okH);
    if (!okW || !okH) return;
    // The minimum comes after the snap, so a small entry ends at exactly 96: with 40 × 200 typed,
    // the width becomes 96.
    const double w = std::max(96.0, models::snapToFloorGrid(typedW));
    const double h = std::max(96.0, models::snapToFloorGrid(typedH));
    // The drafts take the values really used, so the fields stop showing what was typed once they
    // are built again.
    _s.widthText = whole(w);
    _s.heightText = whole(h);
    ++_dataGen;
    // There is nothing to save, but the text may still differ from the size: in a room 96 wide, a
    // typed 40 has to turn back into 96.
    if (w == room.w() && h == room.h()) {
        _changed();
        return;
    }
    _save(_data.plan.withElement(room.copyWith({.w = w, .h = h})));
    _changed();
}

QWidget* FloorPlanView::_paneRoom(const PaneKit& kit, const models::FloorElement& r) {
    const QString name = r.name();
    // The drafts are refilled only when the pane turns to another room. Without this test, a
    // rebuild in the middle of typing would overwrite the text with the saved size.
    if (_s.sizeFor != name) {
        _s.sizeFor = name;
        _s.widthText = whole(r.w());
        _s.heightText = whole(r.h());
    }
    if (_s.renameFor != name) {
        _s.renameFor = name;
        _s.renameText = name;
    }
    QList<QWidget*> parts;
    parts << kit.title(name, QStringLiteral("Room · ") + whole(r.w()) + QStringLiteral(" × ") + whole(r.h()));
    if (_data.onRenameRoom) {
        QLineEdit* field = paneField(_s.renameText, QStringLiteral("floor-rename"));
        connect(field, &QLineEdit::textEdited, field, [this](const QString& text) { _s.renameText = text; });
        connect(field, &QLineEdit::returnPressed, field, [this, name] {
            const QString next = _s.renameText.trimmed();
            // The plan cannot take a name in use: the board's button and the plan would part.
            if (next.isEmpty() || next == name || roomNameTaken(_data, _allStaff(), next)) return;
            // Selection and draft move to the new name first, and the host is called last. No plan
            // is saved here, as the host renames the room; a hallway, which only the plan knows,
            // is saved directly in _paneHall.
            _s.selectedName = next;
            _s.renameFor = next;
            auto rename = _data.onRenameRoom;
            _changed();
            launchFloorAction(rename(name, next));
        });
        parts << kit.section(QStringLiteral("NAME"),
                             kit.column({field, kit.text(QStringLiteral("Renames the Where button everywhere"), 12, 400,
                                                         kit.colors.faintText)},
                                        4));
    }
    // Doors.
    const QList<models::FloorDoorSpot> doors = r.doors();
    // A door is armed by room name and index together, so the index means nothing unless the name
    // is this room's.
    const bool armedHere = _s.selectedDoorOf == name;
    QList<QWidget*> rows;
    static const QList<QPair<QString, models::FloorDoorSide>> sides{{"Top", models::FloorDoorSide::north},
                                                                    {"Right", models::FloorDoorSide::east},
                                                                    {"Bottom", models::FloorDoorSide::south},
                                                                    {"Left", models::FloorDoorSide::west}};
    for (int i = 0; i < doors.size(); ++i) {
        // The door's number (lit when armed) and its ×, then its four sides.
        auto* head = new QWidget;
        auto* line = new QHBoxLayout(head);
        line->setContentsMargins(0, 0, 0, 0);
        const bool armed = armedHere && _s.selectedDoor == i;
        QLabel* number = kit.text(QStringLiteral("Door ") + QString::number(i + 1), 13, 800,
                                  armed ? kit.colors.selection : kit.colors.ink);
        number->setObjectName(armed ? QStringLiteral("floor-door-armed") : QStringLiteral("floor-door-number"));
        line->addWidget(number, 1);
        // The last door gets no × button, so this pane cannot leave a room without a door.
        if (doors.size() > 1) {
            CorvButton* drop = kit.chip(
                QStringLiteral("×"), false,
                [this, r, i] {
                    // Any armed door of this room is let go, not just the removed one, because
                    // later indices move down. With three doors and the third armed at index 2,
                    // removing the first leaves only indices 0 and 1.
                    if (_s.selectedDoorOf == r.name()) _s.selectedDoorOf.reset();
                    _save(_data.plan.withElement(r.withoutDoor(i)));
                    _changed();
                },
                PaneStyle::destructive, 40);
            drop->setFixedHeight(32);
            drop->setObjectName(QStringLiteral("floor-door-remove"));
            line->addWidget(drop);
        }
        // Four across when they fit their words, else two by two.
        const double across = (kit.fullWidth() - 3 * 8) / 4;
        // The row needs three gaps of 8. At a full width of 300 each chip gets (300 - 24) / 4 = 69
        // and four fit; at 240 it would be 54, below 64, so each gets 240 / 2 - 4 = 116 and two
        // share a line.
        const double sideWidth = across >= 64 ? across : kit.fullWidth() / 2 - 4;
        QList<QWidget*> sideChips;
        for (const auto& [label, side] : sides) {
            // Taken along so that choosing another side changes the wall but keeps the door's
            // position value.
            const double at = doors[i].at;
            const models::FloorDoorSide s = side;
            CorvButton* b = kit.chip(
                label, doors[i].side == side,
                [this, r, i, s, at] { _save(_data.plan.withElement(r.withDoor(i, s, at))); }, std::nullopt, sideWidth);
            b->setObjectName(QStringLiteral("floor-door-side"));
            sideChips << b;
        }
        QWidget* row = kit.column({head, kit.wrap(sideChips)}, 4);
        row->setObjectName(QStringLiteral("floor-door-row"));
        rows << row;
    }
    rows << kit.chip(QStringLiteral("+ Door"), false, [this, r] { _save(_data.plan.withElement(r.withAddedDoor())); });
    parts << kit.section(QStringLiteral("DOORS"), kit.column(rows, 6));
    // Size.
    auto* sizeRow = new QWidget;
    auto* sizeLine = new QHBoxLayout(sizeRow);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    QLineEdit* width = paneField(_s.widthText, QStringLiteral("floor-width"), QStringLiteral("Width"));
    QLineEdit* height = paneField(_s.heightText, QStringLiteral("floor-height"), QStringLiteral("Height"));
    for (QLineEdit* field : {width, height}) {
        // Allows up to five digits, so no sign or decimal point can be typed. Empty text also
        // passes, which is why _applySize still checks the parse. The field owns its validator.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
        connect(field, &QLineEdit::returnPressed, field, [this, r] { _applySize(r); });
        sizeLine->addWidget(field);
    }
    connect(width, &QLineEdit::textEdited, width, [this](const QString& t) { _s.widthText = t; });
    connect(height, &QLineEdit::textEdited, height, [this](const QString& t) { _s.heightText = t; });
    QList<QWidget*> presets;
    for (const SizePreset& p : roomSizePresets())
        presets << kit.chip(p.name, r.w() == p.w && r.h() == p.h, [this, r, p] {
            // The size drafts already belong to this room and would not be refilled after the
            // save, so the preset writes them itself.
            _s.widthText = whole(p.w);
            _s.heightText = whole(p.h);
            _save(_data.plan.withElement(r.copyWith({.w = p.w, .h = p.h})));
        });
    parts << kit.section(QStringLiteral("SIZE"), kit.column({sizeRow, kit.wrap(presets)}, 8));
    parts << kit.section(
        QStringLiteral("WAITING"),
        kit.chip(
            r.waiting() ? QStringLiteral("Waiting area") : QStringLiteral("Make waiting area"), r.waiting(),
            [this, r] { _save(_data.plan.withElement(r.copyWith({.waiting = !r.waiting()}))); }, std::nullopt,
            kit.fullWidth()));
    parts << kit.section(QStringLiteral("PLAN"), kit.chip(
                                                     QStringLiteral("Take off plan"), false,
                                                     [this, name] {
                                                         // Clearing the selection first closes the room's
                                                         // pane before its element goes. Only the plan
                                                         // changes; the board keeps the room, so it can be
                                                         // placed again.
                                                         _s.selectedName.reset();
                                                         _changed();
                                                         _save(_data.plan.without(name));
                                                     },
                                                     PaneStyle::destructive));
    // The index is checked as well, since it can outlast the door it pointed to; the hint would
    // then name a door that is not there.
    if (armedHere && _s.selectedDoor < doors.size())
        parts << kit.hint(QStringLiteral("Door ") + QString::number(_s.selectedDoor + 1) +
                          QStringLiteral(" is armed: press and drag anywhere on this room to slide it along the "
                                         "walls. Click elsewhere to let go."));
    else
        parts << kit.hint(
            QStringLiteral("Click a door to arm it, then drag it along the walls; + Door adds another. "
                           "Width and height snap to 8px. Its state is set once the plan is locked."));
    QWidget* pane = kit.column(parts, 0);
    pane->setObjectName(QStringLiteral("floor-design-room-pane"));
    return pane;
}

QWidget* FloorPlanView::_paneHall(const PaneKit& kit, const models::FloorElement& a) {
    const QString name = a.name();
    // Rooms and hallways share this one draft, so moving from a room to a hallway refills it with
    // the hallway's name.
    if (_s.renameFor != name) {
        _s.renameFor = name;
        _s.renameText = name;
    }
    QList<QWidget*> parts;
    parts << kit.title(QStringLiteral("Hallway"),
                       whole(a.w()) + QStringLiteral(" × ") + whole(a.h()) + QStringLiteral(" · no door, no state"));
    QLineEdit* field = paneField(_s.renameText, QStringLiteral("floor-rename"), QStringLiteral("Hallway"));
    connect(field, &QLineEdit::textEdited, field, [this](const QString& text) { _s.renameText = text; });
    connect(field, &QLineEdit::returnPressed, field, [this, name] {
        const QString next = _s.renameText.trimmed();
        if (next.isEmpty() || next == name) return;
        const models::FloorPlan renamed = _data.plan.renamed(name, next);
        // A name in use leaves the plan as it was.
        if (!renamed.byName(next) || _data.plan.byName(next)) return;
        _s.selectedName = next;
        _s.renameFor = next;
        _changed();
        _save(renamed);
    });
    parts << kit.section(QStringLiteral("NAME"), field);
    QList<QWidget*> presets;
    for (const SizePreset& p : hallSizePresets())
        presets << kit.chip(p.name, a.w() == p.w && a.h() == p.h,
                            [this, a, p] { _save(_data.plan.withElement(a.copyWith({.w = p.w, .h = p.h}))); });
    parts << kit.section(QStringLiteral("SIZE"), kit.wrap(presets));
    parts << kit.section(
        QStringLiteral("ALIGN"),
        kit.chip(
            QStringLiteral("Stretch to neighbors"), false,
            [this, a] { _save(_data.plan.withElement(models::stretchHallToNeighbors(a, _data.plan.elements()))); },
            std::nullopt, kit.fullWidth()));
    parts << kit.section(QStringLiteral("PLAN"), kit.chip(
                                                     QStringLiteral("Remove"), false,
                                                     [this, name] {
                                                         _s.selectedName.reset();
                                                         _changed();
                                                         _save(_data.plan.without(name));
                                                     },
                                                     PaneStyle::destructive));
    parts << kit.hint(QStringLiteral(
        "Its walls open wherever a room's door or another hallway meets them. Stretch runs it from the first to the "
        "last room standing against it; resizing by handle sticks to their walls too."));
    QWidget* pane = kit.column(parts, 0);
    pane->setObjectName(QStringLiteral("floor-design-hall-pane"));
    return pane;
}

}  // namespace corvane::widgets
