// What the floor plan shows where: the looks of the elements, the tokens and
// their spots, the strip's people, and what is lit.

#include "models/people/presence_map.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_state_ids.h"
#include "widgets/floor/plan/floor_viewport.h"

#include "ui/theme/app_theme_scope.h"

#include "models/floor/floor_hallways.h"

#include <QRegion>

namespace corvane::widgets {

using namespace floor;
using models::FloorElement;
using models::Presence;

namespace {}  // namespace

QList<FloorElement> FloorPlanView::_shownElements() const {
    QList<FloorElement> shown;
    shown.reserve(_data.plan.elements().size());
    for (const FloorElement& e : _data.plan.elements()) {
        const FloorElement& drawn = _s.liveElement && _s.liveElement->name() == e.name() ? *_s.liveElement : e;
        if (drawableElement(drawn)) shown.append(drawn);
    }
    return shown;
}

std::optional<Presence> FloorPlanView::_draggedPerson() const {
    if (_s.drag && _s.drag->kind == FloorDragKind::person && _s.drag->person && _s.dragPoint) return _s.drag->person;
    return std::nullopt;
}

const QList<models::RoomStateButton>& FloorPlanView::_buttonsFor(const QString& name) const {
    auto it = _buttons.find(name);
    if (it == _buttons.end())
        it = _buttons.insert(name,
                             _data.stateButtonsFor ? _data.stateButtonsFor(name) : QList<models::RoomStateButton>{});
    return *it;
}

const FloorPlanView::StripMemo& FloorPlanView::_stripMemo() const {
    const models::Timestamp now = _now();
    const qint64 second = now.msecs() / 1000;
    if (!_strip.valid || _strip.second != second) {
        _strip.people = stripPeople(_data, _staff, now);
        _strip.visible = stripVisible(_data.plan, _strip.people);
        _strip.second = second;
        _strip.valid = true;
    }
    return _strip;
}

QList<FloorTokenSpot> FloorPlanView::_tokens() const {
    QList<FloorTokenSpot> tokens;
    for (const FloorElement& e : _shownElements())
        for (const FloorSlot& slot : slotsOf(_drawn.value(e.name()), e))
            tokens.append({slot.person.key(), slot.top, false});
    if (_stripVisible()) {
        const QList<Presence> strip = _stripPeople();
        for (int i = 0; i < strip.size(); ++i)
            tokens.append({strip.at(i).key(), stripTokenTop(i, _s.viewSize.height()), true});
    }
    return tokens;
}

QList<Presence> FloorPlanView::_stripPeople() const { return _stripMemo().people; }

bool FloorPlanView::_stripVisible() const { return _stripMemo().visible; }

bool FloorPlanView::_overdue(const Presence& person) const {
    return isOverdue(patientRemaining(_data, person, _now()));
}

bool FloorPlanView::_anyOverdue() const { return anyOverdue(_data, _now()); }

bool FloorPlanView::_personLit(const Presence& person) const {
    return (person.isStaff() && _data.incomingStaff.contains(person.name())) || _s.locatedKey == person.key() ||
           _overdue(person);
}

FloorTokenContext FloorPlanView::_tokenContext(const FloorColors& colors) const {
    return FloorTokenContext{&_data, &colors, paletteAt(colors.palette, _data.plan.patientColor()),
                             paletteAt(colors.palette, _data.plan.staffColor()), _now()};
}

FloorElementLook FloorPlanView::_elementLook(const FloorElement& e, const FloorColors& c) const {
    FloorElementLook look;
    look.element = e;
    const QString& name = e.name();
    const auto entry = _data.roomStates.constFind(name);
    const bool hasEntry = entry != _data.roomStates.constEnd();
    static const QList<models::RoomStateButton> kNone;
    const QList<models::RoomStateButton>& buttons = hasEntry ? _buttonsFor(name) : kNone;
    std::optional<QColor> tone;
    if (hasEntry)
        for (const auto& b : buttons)
            if (b.id() == entry->stateId()) {
                tone = c.tones.toneAt(b.tone());
                break;
            }
    look.tone = tone.value_or(c.faintText);
    const bool blocked = e.isRoom() && hasEntry && entry->stateId() == kBlocked;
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
    const bool live = _s.liveElement && _s.liveElement->name() == name;
    if (_s.refusedName == name)
        look.outline = c.danger;
    else if (_data.incomingRoom == name)
        look.outline = c.incoming;
    else if (_s.dropTarget == name)
        look.outline = blocked ? c.danger : c.selection;
    else if (design() && _s.selectedName == name)
        look.outline = c.selection;
    else if (live)
        look.outline = c.highlight;
    look.doorOpenness = e.isRoom() ? doorOpenness(name) : 1.0;
    if (e.isHall()) look.cuts = live ? models::hallCutsFor(e, _shownElements()) : _cuts.value(name);
    if (_s.selectedDoorOf == name) {
        look.selectedDoorColour = c.selection;
        look.selectedDoor = _s.selectedDoor;
    }
    if (_data.incomingRoom == name) look.glow = c.incoming;
    look.name = name;
    look.stateLabel = hasEntry ? entry->labelIn(buttons) : QStringLiteral("Not set");
    if (hasEntry) look.age = relativeAge(entry->at(), _now());
    look.waitingArea = _waitingName == name;
    look.headCount = int(_drawn.value(name).size());
    look.opacity = e.isHall() || _boardRooms.contains(name) ? 1.0 : kFadedOpacity;
    return look;
}

std::optional<FloorElementLook> FloorPlanView::lookOf(const QString& name) const {
    const FloorColors colors = FloorColors::of(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)));
    for (const FloorElement& e : _shownElements())
        if (e.name() == name) return _elementLook(e, colors);
    return std::nullopt;
}

double FloorPlanView::_elementReach(const FloorElement& e, const QList<models::FloorCut>& cuts) const {
    // The glow halo, the outline and the door arcs reach 40 beyond the box; a hallway's
    // floor also reaches across the gap to the hallway it meets.
    double reach = kElementReach;
    for (const models::FloorCut& cut : cuts) reach = std::max(reach, std::min(cut.gap, kElementReach * 1000) + 2);
    return e.isHall() ? reach : kElementReach;
}

QRegion FloorPlanView::_litRegion() const {
    QRegion region;
    const FloorTransform t{_s.zoom, _s.pan};
    // Grown as the kept picture's boxes are: antialiased edges spill a pixel or two.
    auto add = [&region, this](const QRectF& r) {
        region += r.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(QRect(QPoint(0, 0), _s.viewSize.toSize()));
    };
    for (const FloorElement& e : _shownElements()) {
        const bool glowing = _data.incomingRoom == e.name();
        if (glowing) {
            const bool live = _s.liveElement && _s.liveElement->name() == e.name();
            const double reach =
                _elementReach(e, live ? models::hallCutsFor(e, _shownElements()) : _cuts.value(e.name()));
            const QRectF box(e.x() - reach, e.y() - reach, e.w() + 2 * reach, e.h() + 2 * reach);
            add(QRectF(toView(t, box.topLeft()), toView(t, box.bottomRight())));
        }
        for (const FloorSlot& slot : slotsOf(_drawn.value(e.name()), e)) {
            if (!_personLit(slot.person)) continue;
            const QRectF b = tokenPaintBounds(slot.top, true);
            add(QRectF(toView(t, b.topLeft()), toView(t, b.bottomRight())));
        }
    }
    if (_stripVisible()) {
        const QList<Presence> strip = _stripPeople();
        for (int i = 0; i < strip.size(); ++i)
            if (_personLit(strip.at(i))) add(tokenPaintBounds(stripTokenTop(i, _s.viewSize.height()), true));
    }
    return region;
}

}  // namespace corvane::widgets
