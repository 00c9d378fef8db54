/*
 * Turns the view's state into what is painted: the looks of elements, the spots of tokens and the
 * region lit things cover. refresh() has to follow each change of data, since it fills the roster,
 * the people by room and the hallway cuts that the const queries read without checking. Two memos
 * fill on demand, state buttons by name and the strip by second, and refresh() drops both. Camera,
 * selection, gesture and clock are read at each call, so a pan or a drag needs no refresh().
 * tokens() and litRegion() both start from shownElements(), which keeps them in step with a
 * dragged element.
 */
#include "widgets/floor/plan/floor_plan_scene.h"

#include "models/people/presence_map.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_state_ids.h"
#include "widgets/floor/plan/floor_viewport.h"

namespace corvane::widgets::floor {

using models::FloorElement;
using models::Presence;

// Keeps a reference, so the state has to outlive the scene. Nothing is worked out until refresh()
// is called.
FloorPlanScene::FloorPlanScene(const FloorPlanState& state) : _state(state) {}

void FloorPlanScene::refresh() {
    const FloorViewData& data = _state.data();
    _staff = allStaff(data);
    // Needs the roster from the line above, so the order of the two matters.
    _drawn = drawnByRoom(data, _staff);
    _boardRooms = QSet<QString>(data.roomNames.begin(), data.roomNames.end());
    const auto waiting = data.plan.waitingArea();
    _waitingName = waiting ? std::optional<QString>(waiting->name()) : std::nullopt;
    // Filled again name by name in buttonsFor(). Old lists could come from a callback the new data
    // has replaced.
    _buttons.clear();
    _strip.valid = false;
    // Hallway openings change only with the plan: worked out here, not per frame.
    _cuts.clear();
    const QList<FloorElement>& elements = data.plan.elements();
    // Collected in full before any cuts are made, because a hallway may open onto an element that
    // comes later in the plan.
    QList<FloorElement> drawable;
    for (const auto& e : elements)
        if (drawableElement(e)) drawable.append(e);
    for (const auto& e : drawable)
        if (e.isHall()) _cuts.insert(e.name(), models::hallCutsFor(e, drawable));
}

QList<FloorElement> FloorPlanScene::shownElements() const {
    const QList<FloorElement>& elements = _state.data().plan.elements();
    const std::optional<FloorElement>& liveElement = _state.gesture().liveElement;
    QList<FloorElement> shown;
    shown.reserve(elements.size());
    for (const FloorElement& e : elements) {
        // The dragged element stands in for the stored one of the same name, at the same place in
        // the order. Whether it is drawable is judged on this live form.
        const FloorElement& drawn = liveElement && liveElement->name() == e.name() ? *liveElement : e;
        if (drawableElement(drawn)) shown.append(drawn);
    }
    return shown;
}

// Asks the host once per name and keeps the answer until refresh(), an empty list included. The
// reference points into the hash, so use it before asking for another name.
const QList<models::RoomStateButton>& FloorPlanScene::buttonsFor(const QString& name) const {
    auto it = _buttons.find(name);
    if (it == _buttons.end()) {
        const FloorViewData& data = _state.data();
        it =
            _buttons.insert(name, data.stateButtonsFor ? data.stateButtonsFor(name) : QList<models::RoomStateButton>{});
    }
    return *it;
}

const FloorPlanScene::StripMemo& FloorPlanScene::_stripMemo() const {
    const models::Timestamp now = _state.now();
    const qint64 second = now.msecs() / 1000;
    // Times within one second share a result: 12000 ms and 12999 ms both belong to second 12.
    // Painting and hit tests can thus ask for the strip many times a frame at little cost.
    if (!_strip.valid || _strip.second != second) {
        _strip.people = floor::stripPeople(_state.data(), _staff, now);
        _strip.visible = floor::stripVisible(_state.data().plan, _strip.people);
        _strip.second = second;
        _strip.valid = true;
    }
    return _strip;
}

// Room tokens come first, in element order, then those of the strip, marked true. The two kinds
// use different units: a room token's top is in plan units, a strip token's in viewport pixels.
QList<FloorTokenSpot> FloorPlanScene::tokens() const {
    QList<FloorTokenSpot> tokens;
    for (const FloorElement& e : shownElements())
        for (const FloorSlot& slot : slotsOf(_drawn.value(e.name()), e))
            tokens.append({slot.person.key(), slot.top, false});
    if (stripVisible()) {
        const QList<Presence> strip = stripPeople();
        for (int i = 0; i < strip.size(); ++i)
            tokens.append({strip.at(i).key(), stripTokenTop(i, _state.camera().viewSize.height()), true});
    }
    return tokens;
}

QList<Presence> FloorPlanScene::stripPeople() const { return _stripMemo().people; }

bool FloorPlanScene::stripVisible() const { return _stripMemo().visible; }

bool FloorPlanScene::inStrip(QPointF view) const {
    return floor::inStrip(stripVisible(), view, _state.camera().viewSize.height());
}

bool FloorPlanScene::_overdue(const Presence& person) const {
    return isOverdue(patientRemaining(_state.data(), person, _state.now()));
}

bool FloorPlanScene::anyOverdue() const { return floor::anyOverdue(_state.data(), _state.now()); }

// Three things light a person: being staff on the way in, being the one located, or being overdue.
// The last depends on the clock, so the answer can change with no new data.
bool FloorPlanScene::personLit(const Presence& person) const {
    return (person.isStaff() && _state.data().incomingStaff.contains(person.name())) ||
           _state.selection().locatedKey == person.key() || _overdue(person);
}

FloorTokenContext FloorPlanScene::tokenContext(const FloorColors& colors) const {
    const FloorViewData& data = _state.data();
    // The context points to the data and to the caller's colours, so it must not outlive either.
    return FloorTokenContext{&data, &colors, tokenColourAt(colors.palette, data.plan.patientColor()),
                             tokenColourAt(colors.palette, data.plan.staffColor()), _state.now()};
}

FloorElementLook FloorPlanScene::elementLook(const FloorElement& e, const FloorColors& c) const {
    const FloorViewData& data = _state.data();
    const FloorSelection& selection = _state.selection();
    const FloorGesture& gesture = _state.gesture();
    FloorElementLook look;
    look.element = e;
    const QString& name = e.name();
    const auto entry = data.roomStates.constFind(name);
    const bool hasEntry = entry != data.roomStates.constEnd();
    // Gives the reference below something lasting to bind to when the room has no entry.
    static const QList<models::RoomStateButton> kNone;
    const QList<models::RoomStateButton>& buttons = hasEntry ? buttonsFor(name) : kNone;
    std::optional<QColor> tone;
    if (hasEntry)
        for (const auto& b : buttons)
            if (b.id() == entry->stateId()) {
                tone = c.tones.toneAt(b.tone());
                break;
            }
    // Also covers an entry whose state matches none of the room's buttons.
    look.tone = tone.value_or(c.faintText);
    const bool blocked = e.isRoom() && hasEntry && entry->stateId() == kBlocked;
    // A hallway keeps its own tint whatever its state, and a room with no entry stays plain.
    if (e.isHall())
        look.fill = mixColour(c.cardFace, c.hallTint, 0.6);
    else if (!hasEntry)
        look.fill = c.cardFace;
    else
        look.fill = mixColour(c.cardFace, look.tone, 0.22);
    look.wall = c.cardFace;
    look.ink = c.cardInk;
    look.face = c.cardFace;
    look.muted = c.cardMuted;
    if (blocked) look.hatch = c.cardMuted;
    const bool live = gesture.liveElement && gesture.liveElement->name() == name;
    // The first match wins, so a refusal shows over an incoming call, and both show over a drop
    // target or a selection. A blocked room under a drag is outlined as danger.
    if (_state.refusedName() == name)
        look.outline = c.danger;
    else if (data.incomingRoom == name)
        look.outline = c.incoming;
    else if (gesture.dropTarget == name)
        look.outline = blocked ? c.danger : c.selection;
    else if (_state.design() && selection.selectedName == name)
        look.outline = c.selection;
    else if (live)
        look.outline = c.highlight;
    look.doorOpenness = e.isRoom() ? _state.doorOpenness(name) : 1.0;
    // The kept cuts belong to the stored plan. A hallway being dragged has its openings worked out
    // for where it is now.
    if (e.isHall()) look.cuts = live ? models::hallCutsFor(e, shownElements()) : _cuts.value(name);
    if (selection.selectedDoorOf == name) {
        look.selectedDoorColour = c.selection;
        look.selectedDoor = selection.selectedDoor;
    }
    if (data.incomingRoom == name) look.glow = c.incoming;
    look.name = name;
    look.stateLabel = hasEntry ? entry->labelIn(buttons) : QStringLiteral("Not set");
    if (hasEntry) look.age = relativeAge(entry->at(), _state.now());
    look.waitingArea = _waitingName == name;
    look.headCount = int(_drawn.value(name).size());
    // A room that is not among the host's room names is drawn faded; hallways are exempt.
    look.opacity = e.isHall() || _boardRooms.contains(name) ? 1.0 : kFadedOpacity;
    return look;
}

double FloorPlanScene::elementReach(const FloorElement& e, const QList<models::FloorCut>& cuts) const {
    // The glow halo, the outline and the door arcs reach 40 beyond the box; a hallway's
    // floor also reaches across the gap to the hallway it meets.
    double reach = kElementReach;
    // With the reach at 40, a gap of 10 gives 12 and changes nothing, while a gap of 100 gives
    // 102. The cap keeps a huge gap from giving a boundless box.
    for (const models::FloorCut& cut : cuts) reach = std::max(reach, std::min(cut.gap, kElementReach * 1000) + 2);
    return e.isHall() ? reach : kElementReach;
}

QRegion FloorPlanScene::litRegion() const {
    const FloorCamera& camera = _state.camera();
    const FloorViewData& data = _state.data();
    QRegion region;
    const FloorTransform t{camera.zoom, camera.pan};
    // Grown as the kept picture's boxes are: antialiased edges spill a pixel or two.
    auto add = [&region, &camera](const QRectF& r) {
        // Rounds outwards, then grows: edges at 10.4 and 20.6 become 10 and 21, then 8 and 23.
        // What lies outside the viewport is cut off, so lit things out of sight add nothing.
        region += r.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(QRect(QPoint(0, 0), camera.viewSize.toSize()));
    };
    const std::optional<FloorElement>& liveElement = _state.gesture().liveElement;
    for (const FloorElement& e : shownElements()) {
        const bool glowing = data.incomingRoom == e.name();
        if (glowing) {
            const bool live = liveElement && liveElement->name() == e.name();
            // Chooses the cuts as elementLook() does, so the region matches the hallway as it is
            // drawn.
            const double reach =
                elementReach(e, live ? models::hallCutsFor(e, shownElements()) : _cuts.value(e.name()));
            const QRectF box(e.x() - reach, e.y() - reach, e.w() + 2 * reach, e.h() + 2 * reach);
            add(QRectF(toView(t, box.topLeft()), toView(t, box.bottomRight())));
        }
        for (const FloorSlot& slot : slotsOf(_drawn.value(e.name()), e)) {
            if (!personLit(slot.person)) continue;
            // Slots are in plan units and go through the camera; the strip's tokens below are
            // already in viewport pixels and do not.
            const QRectF b = tokenPaintBounds(slot.top, true);
            add(QRectF(toView(t, b.topLeft()), toView(t, b.bottomRight())));
        }
    }
    if (stripVisible()) {
        const QList<Presence> strip = stripPeople();
        for (int i = 0; i < strip.size(); ++i)
            if (personLit(strip.at(i))) add(tokenPaintBounds(stripTokenTop(i, camera.viewSize.height()), true));
    }
    return region;
}

}  // namespace corvane::widgets::floor
