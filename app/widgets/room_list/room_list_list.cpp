// The room list's column: the hint, one group per room of the board, the last
// group, and under a header or a row the one open chip row.

#include "widgets/room_list/room_list_view.h"

#include "models/people/presence_map.h"
#include "models/people/staff_day.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/list_body.h"
#include "widgets/room_list/person_row.h"
#include "widgets/staff/staff_day_buttons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

using namespace room_list;
using models::Presence;
using models::RoomStateButton;

namespace {

// The header tint of the room the incoming page names.
constexpr double kIncomingTintOpacity = 0.18;
constexpr int kRowGap = 4;
constexpr int kGroupEndGap = 6;
// Compared with a room entry's state id in the move chips, where such a room gets a chip without a
// handler.
const QString kBlocked = QStringLiteral("blocked");

QString chipLabel(const RoomStateButton& b) { return b.countdown() ? b.label() + QStringLiteral(" ⏱") : b.label(); }

}  // namespace

// Two passes. The first collects widgets top to bottom into `items`: the hint, then what
// _placeGroup appends for each group. The second turns them into ListBody items with indent and
// gap, and notes which row and header keys were used. Rows, headers and labels come from the
// hashes and are reused, while chip rows are thrown away and made anew on each build.
void RoomListView::_buildList() {
    for (const QPointer<QWidget>& chips : std::as_const(_chipRows))
        if (chips) {
            chips->hide();
            // Deletion waits for the event loop, so the old chips are hidden first or they could
            // still show beside the new ones. The delay also matters when a rebuild starts from a
            // chip's own tap: the button must outlive the handler that is running.
            chips->deleteLater();
        }
    _chipRows.clear();
    QList<QWidget*> items{_hint};
    // People by room once, so each group sorts only its own.
    QHash<QString, QList<Presence>> byRoom;
    // People without a room go into no bucket here.
    for (const Presence& p : std::as_const(_live))
        if (p.room()) byRoom[*p.room()].append(p);
    // The order of roomNames is the order of the groups. A room with no bucket yields an empty
    // list from value(), so it still gets its header and, when expanded, the "Nobody here" label.
    for (const QString& room : std::as_const(_in.roomNames))
        _placeGroup(room, room, room, models::presentIn(byRoom.value(room), room), items);
    // Unlike a room, this group is left out altogether when it has nobody. It passes no room, so
    // its header gets no state, tint or room chips.
    const QList<Presence> elsewhere = elsewherePeople(_live, _in, _s.clock);
    if (!elsewhere.isEmpty()) _placeGroup(elsewhereKey(), elsewhereTitle(_in), std::nullopt, elsewhere, items);

    QList<ListBody::Item> placed;
    QSet<QString> rowKeys;
    QSet<QString> groupKeys;
    PersonRow* located = nullptr;
    // Each widget's kind decides its spacing: rows and headers are told by their class, the end
    // marker and a person's chips by a dynamic property. Whatever matches none of these, such as
    // the hint or a room's chips, keeps indent 0 and gap 0.
    for (QWidget* w : std::as_const(items)) {
        ListBody::Item item{w, 0, 0};
        if (auto* row = qobject_cast<PersonRow*>(w)) {
            item.indent = PersonRow::kIndent;
            item.gapBefore = kRowGap;
            rowKeys.insert(row->key());
            // Stays null when the located person's row was not placed, for example because their
            // group is collapsed.
            if (row->look().located) located = row;
        } else if (auto* header = qobject_cast<GroupHeader*>(w)) {
            groupKeys.insert(header->key());
        } else if (w->property("groupEnd").toBool()) {
            item.gapBefore = kGroupEndGap;
        } else if (w->property("personChips").toBool()) {
            item.indent = PersonRow::kIndent;
        }
        placed.append(item);
    }
    _list->setItems(placed);
    _list->setLocated(located);
    // Has to run after all groups are placed. With half-filled key sets it would delete headers
    // that are still in use.
    _dropUnused(rowKeys, groupKeys);
}

// Appends one group to `items` in display order: header, the room's open chips, then each row with
// its own chips, then an end marker. A collapsed group stops after the chips, an empty one after
// its "Nobody here" label.
void RoomListView::_placeGroup(const QString& key, const QString& title, const std::optional<QString>& room,
                               const QList<Presence>& people, QList<QWidget*>& items) {
    GroupHeader* header = _headers.value(key);
    if (!header) {
        header = new GroupHeader(*this, key, _list);
        _headers.insert(key, header);
    }
    HeaderLook look;
    look.title = title;
    look.room = room;
    // Only collapsed groups are recorded, so a group seen for the first time starts expanded.
    look.expanded = !_s.collapsed.contains(key);
    look.count = int(people.size());
    if (room) {
        const QList<RoomStateButton>& buttons = _buttonsFor(*room);
        const auto entry = _in.roomStates.constFind(*room);
        const bool hasEntry = entry != _in.roomStates.constEnd();
        const std::optional<int> tone = hasEntry ? entry->toneIn(buttons) : std::nullopt;
        // The bar is faint both when the room has no entry and when its entry gives no tone among
        // the current buttons. The words tell the two apart: "Not set" appears only without an
        // entry, and the pill needs an entry with a tone.
        look.bar = tone ? _colors.tones.toneAt(*tone) : _colors.faint;
        look.words = hasEntry ? entry->labelIn(buttons) : QStringLiteral("Not set");
        look.wordsColour = look.bar;
        look.pill = hasEntry && tone.has_value();
        if (hasEntry) look.age = relativeAge(entry->at(), _s.clock);
        // The incoming tint comes before the selection, so a selected room that is also incoming
        // shows the tint.
        if (_in.incomingRoom == *room) {
            look.background = _colors.incomingTint;
            look.background.setAlphaF(float(kIncomingTintOpacity));
        } else if (_s.roomSelected(*room)) {
            look.background = _colors.selectedHeader;
        }
    }
    header->setLook(look, _s.compact);
    items.append(header);
    // Placed before the collapsed check, so a room's chips open under its header even while its
    // rows are folded away.
    if (room && (_s.stateChipsRoom == *room || _s.callChipsRoom == *room)) items.append(_roomChips(*room));
    if (!look.expanded) return;
    if (people.isEmpty()) {
        // This hash holds two labels per group: this one under the plain key, the end marker under
        // the key with a suffix. _dropUnused removes both with the header.
        QLabel* nobody = _nobody.value(key);
        if (!nobody) {
            nobody = textLabel(QStringLiteral("Nobody here"), _colors.faint, 13, QFont::Normal, _list);
            QFont f = nobody->font();
            f.setItalic(true);
            nobody->setFont(f);
            nobody->setContentsMargins(52, 6, 0, 6);
            _nobody.insert(key, nobody);
        }
        items.append(nobody);
        return;
    }
    const QString noun = this->noun();
    const QList<models::RoomStateButton>& patientButtons = _in.patientButtons;
    for (const Presence& person : people) {
        const QString k = person.key();
        PersonRow* row = _rows.value(k);
        if (!row) {
            row = new PersonRow(*this, k, _list);
            _rows.insert(k, row);
        }
        RowLook r;
        r.person = person;
        r.selected = _s.personSelected(k);
        // Read from the set kept at the last build, not worked out again here.
        r.overdue = _s.overdueAtBuild.contains(k);
        r.incoming = person.isStaff() && _in.incomingStaff.contains(person.name());
        r.located = _s.locatedKey == k;
        r.token = r.overdue ? _colors.emergency
                            : floor::paletteAt(_colors.palette,
                                               person.isStaff() ? _in.plan.staffColor() : _in.plan.patientColor());
        r.wordsColour = _colors.muted;
        if (person.isStaff()) {
            const QList<RoomStateButton>& buttons = _buttonsFor(person.name());
            // Staff states sit in the same map as room states, under the person's name.
            const auto entry = _in.roomStates.constFind(person.name());
            if (entry != _in.roomStates.constEnd()) {
                r.words = entry->labelIn(buttons);
                // The pill and tone need a button whose id matches the entry. If that button is no
                // longer in the list, the words stay but are muted and have no pill.
                for (const RoomStateButton& b : buttons)
                    if (b.id() == entry->stateId()) {
                        r.pill = true;
                        r.wordsColour = _colors.tones.toneAt(b.tone());
                        break;
                    }
            }
            r.monogram = models::staffMonogram(person.name());
        } else {
            r.words = person.stateWords();
            for (const RoomStateButton& b : patientButtons)
                if (person.state() && b.id() == *person.state()) {
                    r.pill = true;
                    r.wordsColour = _colors.tones.toneAt(b.tone());
                    break;
                }
            r.monogram = QStringLiteral("#") + QString::number(person.n());
        }
        // The order of these overrides matters. Overdue replaces the state colour, then stale
        // replaces both words and colour. Someone who is overdue and stale reads "Last seen …" in
        // the muted colour, yet keeps the emergency token set above.
        if (r.overdue) {
            r.wordsColour = _colors.emergencyText;
            r.pill = false;
        }
        r.stale = models::staffPlaceStale(person, _s.clock);
        if (r.stale) {
            r.words = QStringLiteral("Last seen ") + models::seenAgo(person, _s.clock);
            r.wordsColour = _colors.muted;
            r.pill = false;
        }
        // With staff days at hand, a staff row shows the bare name in plain ink plus a caption for
        // the day. Everyone else gets the person label, which turns to the emergency colour when
        // overdue.
        if (person.isStaff() && _in.staffDays) {
            r.name = person.name();
            r.nameBold = false;
            r.nameColour = _colors.ink;
            r.caption = models::staffDayCaption(*_in.staffDays, person.name(), _s.clock,
                                                [](models::Timestamp at) { return clockTime(at); });
            r.captionColour = _in.staffDays->lunchOver(person.name(), _s.clock) ? _colors.emergency : _colors.muted;
        } else {
            r.name = models::personLabel(person, noun);
            r.nameColour = r.overdue ? _colors.emergencyText : _colors.ink;
        }
        r.today = person.isStaff() && _in.staffDays.has_value();
        r.checkout = person.isPatient();
        row->setLook(std::move(r), _s.compact);
        items.append(row);
        // The day chips also need staffDays, because the last branch of _personChips dereferences
        // it without a test. Keep the two in step.
        if (_s.stateChipsPerson == k || _s.moveChipsPerson == k || (_s.dayChipsPerson == k && _in.staffDays))
            items.append(_personChips(person));
    }
    // A label of height 0 that only carries spacing: _buildList sees its property and gives it a
    // gap of 6, which sets the last row off from the next header.
    QLabel* end = _nobody.value(key + QStringLiteral("\x01end"));
    if (!end) {
        end = new QLabel(_list);
        end->setFixedHeight(0);
        end->setProperty("groupEnd", true);
        _nobody.insert(key + QStringLiteral("\x01end"), end);
    }
    items.append(end);
}

// Called when the room's state or call chips are open. If both name this room, the state chips
// win. The box is recorded in _chipRows so that the next build can remove it.
QWidget* RoomListView::_roomChips(const QString& room) {
    // Taps arrive long after this method returns, so the handlers hold a guarded pointer and do
    // nothing once the view is gone.
    QPointer<RoomListView> self(this);
    QWidget* box = nullptr;
    if (_s.stateChipsRoom == room) {
        QList<QWidget*> chips;
        const auto entry = _in.roomStates.constFind(room);
        const QString current = entry != _in.roomStates.constEnd() ? entry->stateId() : QString();
        for (const RoomStateButton& b : _buttonsFor(room))
            chips << makeChip(chipLabel(b), !current.isEmpty() && b.id() == current, [self, room, b] {
                if (!self) return;
                // Closing comes before the action. The view is tested again afterwards, since its
                // callback may only be read if it survived that call.
                self->_afterChip(&RoomListState::stateChipsRoom);
                if (self && self->_in.onSetRoomState) launchFloorAction(self->_in.onSetRoomState(room, b));
            });
        box = makeChips(QStringLiteral("State of ") + room, chips, _colors, _list);
        box->setObjectName(QStringLiteral("room-list-chips-state"));
    } else {
        const FloorComposeOptions options = _in.composeOptionsFor ? _in.composeOptionsFor(room) : FloorComposeOptions{};
        QList<QWidget*> whos;
        for (const FloorComposeWho& who : options.who) {
            // The label may carry a state, as in "Desk · Busy", but the choice is stored and
            // compared by the bare name, so it holds when the state changes.
            const QString label = who.stateLabel ? who.who + QStringLiteral(" · ") + *who.stateLabel : who.who;
            const QString name = who.who;
            whos << makeChip(label, _s.composeWho == name, [self, name] {
                if (!self) return;
                self->_s.composeWho = name;
                self->_redraw();
            });
        }
        QList<QWidget*> whats;
        for (const QString& what : options.what)
            whats << makeChip(
                what, _s.composeWhat == what,
                [self, what] {
                    if (!self) return;
                    self->_s.composeWhat = what;
                    self->_redraw();
                },
                ListStyle::secondary);
        // Until both a who and a what are chosen, the chip reads just "Send" and gets an empty
        // handler. With "Desk" and "Help" chosen it reads "Send  Desk / Help" and calls _send for
        // this room.
        const bool ready = _s.composeWho && _s.composeWhat;
        const QString sendLabel =
            ready ? QStringLiteral("Send  ") + *_s.composeWho + QStringLiteral(" / ") + *_s.composeWhat
                  : QStringLiteral("Send");
        std::function<void()> send;
        if (ready)
            send = [self, room] {
                if (self) self->_send(room);
            };
        CorvButton* sendChip = makeChip(sendLabel, false, std::move(send), ListStyle::send);
        sendChip->setObjectName(QStringLiteral("room-list-send"));
        whats << sendChip;
        // Both chip rows go into one box, so the column places them, and the next build deletes
        // them, as a single piece.
        box = new QWidget(_list);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QWidget* who = makeChips(QStringLiteral("Call to ") + room + QStringLiteral(" · Who"), whos, _colors, box);
        who->setObjectName(QStringLiteral("room-list-chips-who"));
        QWidget* what = makeChips(QStringLiteral("What"), whats, _colors, box);
        what->setObjectName(QStringLiteral("room-list-chips-what"));
        column->addWidget(who);
        column->addWidget(what);
        box->setObjectName(QStringLiteral("room-list-chips-call"));
    }
    _chipRows.append(box);
    return box;
}

// Picks one chip row for the person: state first, then move, otherwise the day. The day branch has
// no test of its own and relies on _placeGroup calling only when one of the three is open.
QWidget* RoomListView::_personChips(const Presence& person) {
    QPointer<RoomListView> self(this);
    const QString label = models::personLabel(person, noun());
    QWidget* box = nullptr;
    if (_s.stateChipsPerson == person.key()) {
        QList<QWidget*> chips;
        const bool staff = person.isStaff();
        QString current;
        // Empty means no known state. The isEmpty test below then keeps every chip unselected,
        // even if a button had an empty id.
        if (staff) {
            const auto entry = _in.roomStates.constFind(person.name());
            if (entry != _in.roomStates.constEnd()) current = entry->stateId();
        } else {
            current = person.state().value_or(QString());
        }
        const QList<RoomStateButton> buttons = staff ? _buttonsFor(person.name()) : _in.patientButtons;
        for (const RoomStateButton& b : buttons)
            chips << makeChip(chipLabel(b), !current.isEmpty() && b.id() == current, [self, person, b, staff] {
                if (!self) return;
                self->_afterChip(&RoomListState::stateChipsPerson);
                if (!self) return;
                if (staff && self->_in.onSetRoomState) launchFloorAction(self->_in.onSetRoomState(person.name(), b));
                if (!staff && self->_in.onSetPersonState) launchFloorAction(self->_in.onSetPersonState(person, b));
            });
        box = makeChips(QStringLiteral("State of ") + label, chips, _colors, _list);
        box->setObjectName(QStringLiteral("room-list-chips-person-state"));
    } else if (_s.moveChipsPerson == person.key()) {
        QList<QWidget*> chips;
        for (const QString& room : std::as_const(_in.roomNames)) {
            // The room the person is already in is not offered. Someone without a room is offered
            // all of them.
            if (person.room() == room) continue;
            const auto entry = _in.roomStates.constFind(room);
            if (entry != _in.roomStates.constEnd() && entry->stateId() == kBlocked) {
                chips << makeChip(room, false, {}, ListStyle::destructive);
                continue;
            }
            chips << makeChip(
                room, false,
                [self, person, room] {
                    if (!self) return;
                    self->_s.moveChipsPerson.reset();
                    // Opens the target group before the redraw, so the moved person's row is not
                    // hidden in a collapsed group.
                    self->_s.collapsed.remove(room);
                    self->_redraw();
                    if (self->_in.onMovePerson) launchFloorAction(self->_in.onMovePerson(person, room));
                },
                ListStyle::secondary);
        }
        // Offered only to someone who is in a room. Passing no room to the callback is what takes
        // them out of it.
        if (person.room())
            chips << makeChip(
                person.isPatient() ? QStringLiteral("Back to checked in") : QStringLiteral("Off the plan"), false,
                [self, person] {
                    if (!self) return;
                    self->_afterChip(&RoomListState::moveChipsPerson);
                    if (self && self->_in.onMovePerson) launchFloorAction(self->_in.onMovePerson(person, std::nullopt));
                });
        box = makeChips(QStringLiteral("Move ") + label + QStringLiteral(" to"), chips, _colors, _list);
        box->setObjectName(QStringLiteral("room-list-chips-move"));
    } else {
        const QString name = person.name();
        // Handed to staffDayButtons so that the chips made through it share one wrapper. The tap
        // handler it supplies is copied into the chip and may be empty.
        StaffChipMaker chip = [self](const QString& text, bool selected, std::function<void()> onTap) -> QWidget* {
            return makeChip(text, selected, [self, onTap] {
                if (!self) return;
                // The row closes first, then the chip does its work.
                self->_afterChip(&RoomListState::dayChipsPerson);
                if (onTap) onTap();
            });
        };
        StaffDayActionHandler onAction = [self](const QString& who, StaffDayAction action, bool announce) {
            if (self && self->_in.onStaffDay) launchFloorAction(self->_in.onStaffDay(who, action, announce));
        };
        StaffAwayHandler onAway = [self](const QString& who, QDate lastDay, const QString& reason) {
            if (self && self->_in.onStaffAway) launchFloorAction(self->_in.onStaffAway(who, lastDay, reason));
        };
        const QList<QWidget*> chips =
            staffDayButtons(chip, this, *_in.staffDays, name, _s.clock, std::move(onAction), std::move(onAway));
        box = makeChips(name + QStringLiteral("'s day"), chips, _colors, _list);
        box->setObjectName(QStringLiteral("room-list-chips-day"));
    }
    // Lets _buildList indent these chips to line up with the person's row. Room chips lack the
    // property and stay at the header's edge.
    box->setProperty("personChips", true);
    _chipRows.append(box);
    return box;
}

void RoomListView::_dropUnused(const QSet<QString>& rowKeys, const QSet<QString>& groupKeys) {
    // Rows of people who are gone from the data go; rows of collapsed groups wait hidden.
    for (auto it = _rows.begin(); it != _rows.end();) {
        const QString& key = it.key();
        QString name = key;
        // A staff key is "s:" followed by the name, so "s:Desk" is looked up in staffNames as
        // "Desk". A listed staff member keeps their row even when `people` has no entry for them.
        const bool standIn = name.startsWith(QStringLiteral("s:")) && _in.staffNames.contains(name.mid(2));
        if (!rowKeys.contains(key) && !_in.people.contains(key) && !standIn) {
            (*it)->hide();
            (*it)->deleteLater();
            // erase returns the next entry, so the iterator moves on by itself here and is
            // advanced by hand only when the row is kept.
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    // Headers need only the key test: a collapsed group still places its header, so a key missing
    // from the set means the group itself was not placed.
    for (auto it = _headers.begin(); it != _headers.end();) {
        if (!groupKeys.contains(it.key())) {
            (*it)->hide();
            (*it)->deleteLater();
            // The keys are copied into the list before the header's entry is erased. take() gives
            // null for a label that was never made, as when a group has only ever been empty and
            // has no end marker.
            for (const QString& k : {it.key(), it.key() + QStringLiteral("\x01end")})
                if (QLabel* label = _nobody.take(k)) label->deleteLater();
            it = _headers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace corvane::widgets
