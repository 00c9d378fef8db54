/*
 * Turns the live people and the host's rooms into the scrolling list of headers, rows and chip
 * rows. build gathers the widgets in reading order through _placeGroup and _placeRows, hands them
 * to the list body with indents and gaps, and then drops what has no use any more. Headers, rows
 * and labels are kept by key between builds, while chip rows are made anew from the open-chip
 * fields of the state. The column also runs the halo's glow, the clock ticks and the scroll to a
 * located person. Chip taps go to the view's actions or the host's handlers, and the result shows
 * at the next build.
 */
#include "widgets/room_list/room_list_column.h"

#include "models/people/presence_map.h"
#include "ui/curves.h"
#include "ui/focus_guard.h"
#include "widgets/floor/floor_action.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/list_body.h"
#include "widgets/room_list/person_row.h"
#include "widgets/room_list/room_list_rules.h"
#include "widgets/staff/staff_day_buttons.h"
#include "widgets/tab_chain.h"

#include <QEasingCurve>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace corvane::widgets::room_list {

using models::Presence;
using models::RoomStateButton;

namespace {

constexpr int kRowGap = 4;
constexpr int kGroupEndGap = 6;
// A room in this state is still listed among the move chips, but its chip does nothing.
const QString kBlockedStateId = QStringLiteral("blocked");

QString chipLabel(const RoomStateButton& b) { return b.countdown() ? b.label() + QStringLiteral(" ⏱") : b.label(); }

}  // namespace

RoomListColumn::RoomListColumn(const ListContext& context, QWidget* parent)
    : ListPanel(context.colors, QStringLiteral("room-list"), parent), _ctx(context) {
    setObjectName(QStringLiteral("room-list-frame"));
    area()->setAccessibleName(QStringLiteral("Room list"));
    _list = new ListBody(_ctx.colors, [this] { return pulse(); });
    area()->setWidget(_list);
    // Must follow setWidget, which switches the background filling on for the widget it takes.
    _list->setAutoFillBackground(false);
    _hint = textLabel(QStringLiteral("Every room, in the order of the Where buttons. Tap a room to open it; tap a "
                                     "person for their actions."),
                      _ctx.colors.faint, ui::TextStyle::small, QFont::Normal, _list);
    _hint->setWordWrap(true);
    _hint->setContentsMargins(12, 10, 4, 6);

    // One loop rises from 0 to 1 and falls back over twice kListGlowMs, and it repeats until
    // stopped. Each value asks the list to repaint its halo, which reads the strength back through
    // pulse().
    _glow = new QVariantAnimation(this);
    _glow->setStartValue(0.0);
    _glow->setKeyValueAt(0.5, 1.0);
    _glow->setEndValue(0.0);
    _glow->setDuration(2 * kListGlowMs);
    _glow->setLoopCount(-1);
    connect(_glow, &QVariantAnimation::valueChanged, this, [this] { _list->updateHalo(); });
}

RoomListColumn::~RoomListColumn() {
    // No frame of an animation reaches the half-destroyed column.
    _glow->disconnect(this);
    _glow->stop();
    if (_scroll) {
        _scroll->disconnect(this);
        _scroll->stop();
    }
}

void RoomListColumn::retint() {
    QPalette p = _hint->palette();
    p.setColor(QPalette::WindowText, _ctx.colors.faint);
    _hint->setPalette(p);
}

bool RoomListColumn::glowRunning() const { return _glow->state() == QAbstractAnimation::Running; }

double RoomListColumn::pulse() const {
    // A stopped glow gives 0.9, the same as the peak of a running one. Running, the curve's 0
    // gives 0.45 + 0.45 * 0.35 = 0.6075 and its 1 gives 0.9, so the halo dims but doesn't vanish.
    if (_glow->state() == QAbstractAnimation::Stopped) return 0.9;
    static const QEasingCurve curve = ui::easeInOutCurve();
    const double t = _glow->currentValue().toDouble();
    return 0.45 + 0.45 * (0.35 + 0.65 * curve.valueForProgress(t));
}

void RoomListColumn::setGlowValueForFrame(double value) {
    // Started and at once paused, so that pulse() reads the animation's value and not its resting
    // 0.9, and no timer moves it on.
    if (_glow->state() == QAbstractAnimation::Stopped) {
        _glow->start();
        _glow->pause();
    }
    // Values from 0 to 1 map to the rising half alone; 1 lands a millisecond before the peak.
    // Values outside the range are clamped.
    _glow->setCurrentTime(int(std::clamp(value, 0.0, 1.0) * (kListGlowMs - 1)));
    _list->updateHalo();
}

void RoomListColumn::setGlowing(bool on) {
    // Asking for the state it is already in does nothing, so repeated calls don't throw the pulse
    // back to its start.
    if (on && _glow->state() != QAbstractAnimation::Running) {
        _glow->start();
    } else if (!on && _glow->state() != QAbstractAnimation::Stopped) {
        _glow->stop();
        // No more values arrive after the stop, so the halo needs this last repaint to settle at
        // its resting strength.
        _list->updateHalo();
    }
}

void RoomListColumn::tickClocks() {
    // Only rows in sight repaint; the others read the clock when they are scrolled to.
    QScrollArea* listArea = area();
    if (!listArea->isVisible()) return;
    // Rows are placed in the list's coordinates, so the window is shifted by the scroll position:
    // at scroll 400 with a viewport 300 high, rows touching y 400 to 699 are updated.
    const QRect sight(0, listArea->verticalScrollBar()->value(), _list->width(), listArea->viewport()->height());
    for (PersonRow* row : std::as_const(_rows))
        if (!row->isHidden() && row->geometry().intersects(sight)) row->updateClock();
}

void RoomListColumn::setCompact(bool compact) {
    _compact = compact;
    // Each piece gets its own look back with the new width mode. setLook takes the look by value,
    // so it is copied before the row overwrites the one it came from.
    for (PersonRow* row : std::as_const(_rows)) row->setLook(row->look(), _compact);
    for (GroupHeader* header : std::as_const(_headers)) header->setLook(header->look(), _compact);
}

void RoomListColumn::relayout() { _list->relayout(); }

void RoomListColumn::build(bool compact) {
    _compact = compact;
    // Chip rows aren't reused, since their selection and handlers are fixed when they are made.
    // deleteLater matters because a build can be set off by a tap on one of these chips, whose
    // handler is then still running.
    for (const QPointer<QWidget>& chips : std::as_const(_chipRows))
        if (chips) {
            chips->hide();
            chips->deleteLater();
        }
    _chipRows.clear();
    QList<QWidget*> items{_hint};
    const QList<Presence>& live = _ctx.build.live;
    // People by room once, so each group sorts only its own.
    QHash<QString, QList<Presence>> byRoom;
    // People without a room are left out here; the group after the rooms is where they can turn
    // up.
    for (const Presence& p : live)
        if (p.room()) byRoom[*p.room()].append(p);
    // Each room gets a group, even an empty one, in the host's order. The room's name serves as
    // key, title and room at once.
    for (const QString& room : std::as_const(_ctx.in.roomNames))
        _placeGroup(room, room, room, models::presentIn(byRoom.value(room), room), items);
    const QList<Presence> elsewhere = elsewherePeople(live, _ctx.in, _ctx.build.clock);
    if (!elsewhere.isEmpty()) _placeGroup(elsewhereKey(), elsewhereTitle(_ctx.in), std::nullopt, elsewhere, items);

    QList<ListBody::Item> placed;
    _placed.clear();
    QSet<QString> rowKeys;
    QSet<QString> groupKeys;
    PersonRow* located = nullptr;
    for (QWidget* w : std::as_const(items)) {
        // The hint, headers, room chips and "Nobody here" labels keep the zero indent and gap; the
        // branches below change them for rows, group ends and a person's chips.
        ListBody::Item item{w, 0, 0};
        if (auto* row = qobject_cast<PersonRow*>(w)) {
            item.indent = PersonRow::kIndent;
            item.gapBefore = kRowGap;
            rowKeys.insert(row->key());
            if (row->look().located) located = row;
        } else if (auto* header = qobject_cast<GroupHeader*>(w)) {
            groupKeys.insert(header->key());
        } else if (w->property("groupEnd").toBool()) {
            item.gapBefore = kGroupEndGap;
        } else if (w->property("personChips").toBool()) {
            item.indent = PersonRow::kIndent;
        }
        placed.append(item);
        _placed.append(w);
    }
    _list->setItems(placed);
    // Null when nobody located has a row in this build, for instance because the group is
    // collapsed.
    _list->setLocated(located);
    _dropUnused(rowKeys, groupKeys);
}

QList<QWidget*> RoomListColumn::tabOrder() const {
    QList<QWidget*> order{area()};
    for (const QPointer<QWidget>& piece : _placed) {
        // The pieces are held by QPointer, as one may have been deleted since the build; such a
        // piece is passed over. The hint, the empty labels and the group ends add no stops.
        if (!piece) continue;
        if (auto* header = qobject_cast<GroupHeader*>(piece.data()))
            order << header->tabStops();
        else if (auto* row = qobject_cast<PersonRow*>(piece.data()))
            order << row->tabStops();
        else if (_chipRows.contains(piece))
            order << tabStopsIn(piece);
    }
    return order;
}

void RoomListColumn::_placeGroup(const QString& key, const QString& title, const std::optional<QString>& room,
                                 const QList<Presence>& people, QList<QWidget*>& items) {
    GroupHeader* header = _headers.value(key);
    if (!header) {
        header = new GroupHeader(_ctx, key, _list);
        _headers.insert(key, header);
    }
    static const QList<RoomStateButton> kNoButtons;
    const QList<RoomStateButton>& buttons = room ? _ctx.buttonsFor(*room) : kNoButtons;
    HeaderLook look = groupHeaderLook(key, title, room, int(people.size()), buttons, _ctx.lookFacts());
    // Read before the look is moved into the header.
    const bool expanded = look.expanded;
    header->setLook(std::move(look), _compact);
    items.append(header);
    const RoomListState& s = _ctx.state;
    // Placed before the check for a collapsed group, so a room's chips open under its header even
    // when its people are hidden.
    if (room && (s.stateChipsRoom == *room || s.callChipsRoom == *room)) items.append(_roomChips(*room));
    if (!expanded) return;
    if (people.isEmpty()) {
        items.append(_nobodyLabel(key));
        return;
    }
    _placeRows(key, people, items);
}

void RoomListColumn::_placeRows(const QString& key, const QList<Presence>& people, QList<QWidget*>& items) {
    const RoomListState& s = _ctx.state;
    const QString noun = listNoun(this);
    const LookFacts facts = _ctx.lookFacts();
    static const QList<RoomStateButton> kNoButtons;
    for (const Presence& person : people) {
        const QString k = person.key();
        // An existing row is reused, which keeps its buttons and their focus across builds; a new
        // one is made the first time a key is placed.
        PersonRow* row = _rows.value(k);
        if (!row) {
            row = new PersonRow(_ctx, k, _list);
            _rows.insert(k, row);
        }
        const QList<RoomStateButton>& buttons = person.isStaff() ? _ctx.buttonsFor(person.name()) : kNoButtons;
        row->setLook(personRowLook(person, buttons, noun, facts), _compact);
        items.append(row);
        // The extra test on staffDays is needed because _dayChips dereferences it. Without that
        // data an open day row is simply not shown.
        if (s.stateChipsPerson == k || s.moveChipsPerson == k || (s.dayChipsPerson == k && _ctx.in.staffDays))
            items.append(_personChips(person));
    }
    items.append(_groupEnd(key));
}

QLabel* RoomListColumn::_nobodyLabel(const QString& key) {
    QLabel* nobody = _nobody.value(key);
    if (!nobody) {
        nobody = textLabel(QStringLiteral("Nobody here"), _ctx.colors.faint, ui::TextStyle::meta, QFont::Normal, _list);
        QFont f = nobody->font();
        f.setItalic(true);
        nobody->setFont(f);
        nobody->setContentsMargins(52, 6, 0, 6);
        _nobody.insert(key, nobody);
    }
    return nobody;
}

QLabel* RoomListColumn::_groupEnd(const QString& key) {
    // A label of no height that carries the gap after a group's rows. It shares the _nobody map
    // under the group's key plus a suffix, and _dropUnused has to use the very same suffix to find
    // it.
    QLabel* end = _nobody.value(key + QStringLiteral("\x01end"));
    if (!end) {
        end = new QLabel(_list);
        end->setFixedHeight(0);
        end->setProperty("groupEnd", true);
        _nobody.insert(key + QStringLiteral("\x01end"), end);
    }
    return end;
}

QWidget* RoomListColumn::_roomChips(const QString& room) {
    QWidget* box = nullptr;
    // If both chip fields name this room, the state chips win and the call chips are not made.
    if (_ctx.state.stateChipsRoom == room) {
        QPointer<RoomListColumn> self(this);
        QList<QWidget*> chips;
        const auto entry = _ctx.in.roomStates.constFind(room);
        // Without an entry the id is empty, and the test for emptiness below keeps a button with
        // an empty id from looking chosen.
        const QString current = entry != _ctx.in.roomStates.constEnd() ? entry->stateId() : QString();
        for (const RoomStateButton& b : _ctx.buttonsFor(room))
            chips << makeChoiceChip(chipLabel(b), !current.isEmpty() && b.id() == current, [self, room, b] {
                if (!self) return;
                // The row closes before the host is called. That call goes through the view and
                // may take this column with it, so self is tested again before the handler is
                // read.
                self->_ctx.actions.closeChipRow(ChipRow::roomState);
                if (self && self->_ctx.in.onSetRoomState) launchFloorAction(self->_ctx.in.onSetRoomState(room, b));
            });
        box = makeChips(QStringLiteral("State of ") + room, chips, _ctx.colors, _list);
        box->setObjectName(QStringLiteral("room-list-chips-state"));
    } else {
        box = _callChips(room);
    }
    // A chip that closes its row hands the focus back to the header's action that opened it.
    if (GroupHeader* header = _headers.value(room))
        ui::FocusGuard::setHome(box, _ctx.state.stateChipsRoom == room ? header->stateButton() : header->callButton());
    // Listed so that the next build removes it and tabOrder knows to look inside it.
    _chipRows.append(box);
    return box;
}

QWidget* RoomListColumn::_callChips(const QString& room) {
    const RoomListState& s = _ctx.state;
    RoomListActions* actions = &_ctx.actions;
    // A host without compose options leaves both lists empty, and the row then holds just the Send
    // chip.
    const FloorComposeOptions options =
        _ctx.in.composeOptionsFor ? _ctx.in.composeOptionsFor(room) : FloorComposeOptions{};
    QList<QWidget*> whos;
    for (const FloorComposeWho& who : options.who) {
        // The state is added for reading only: "Front desk" with the state "Away" shows "Front
        // desk · Away", but "Front desk" is what is picked and compared.
        const QString label = who.stateLabel ? who.who + QStringLiteral(" · ") + *who.stateLabel : who.who;
        const QString name = who.who;
        whos << makeChoiceChip(label, s.composeWho == name, [actions, name] { actions->pickWho(name); });
    }
    QList<QWidget*> whats;
    for (const QString& what : options.what)
        whats << makeChoiceChip(
            what, s.composeWhat == what, [actions, what] { actions->pickWhat(what); }, ListStyle::secondary);
    // Send needs both picks. With "Front desk" and "Call back" the chip reads "Send  Front desk /
    // Call back"; before that it has an empty handler.
    const bool ready = s.composeWho && s.composeWhat;
    const QString sendLabel = ready ? QStringLiteral("Send  ") + *s.composeWho + QStringLiteral(" / ") + *s.composeWhat
                                    : QStringLiteral("Send");
    std::function<void()> send;
    if (ready) send = [actions, room] { actions->send(room); };
    CorvButton* sendChip = makeChip(sendLabel, false, std::move(send), ListStyle::send);
    sendChip->setObjectName(QStringLiteral("room-list-send"));
    whats << sendChip;
    auto* box = new QWidget(_list);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* who = makeChips(QStringLiteral("Call to ") + room + QStringLiteral(" · Who"), whos, _ctx.colors, box);
    who->setObjectName(QStringLiteral("room-list-chips-who"));
    QWidget* what = makeChips(QStringLiteral("What"), whats, _ctx.colors, box);
    what->setObjectName(QStringLiteral("room-list-chips-what"));
    column->addWidget(who);
    column->addWidget(what);
    box->setObjectName(QStringLiteral("room-list-chips-call"));
    return box;
}

QWidget* RoomListColumn::_personChips(const Presence& person) {
    const QString label = models::personLabel(person, listNoun(this));
    QWidget* box = nullptr;
    // The caller has checked that one of the three chip rows is open for this person. State goes
    // before move, move before day, and the focus home below follows the same order, so the focus
    // returns to the matching button.
    if (_ctx.state.stateChipsPerson == person.key())
        box = _personStateChips(person, label);
    else if (_ctx.state.moveChipsPerson == person.key())
        box = _moveChips(person, label);
    else
        box = _dayChips(person);
    // build reads this mark to indent the chips like the row above them.
    box->setProperty("personChips", true);
    if (PersonRow* row = _rows.value(person.key())) {
        const RoomListState& s = _ctx.state;
        ui::FocusGuard::setHome(box, s.stateChipsPerson == person.key()  ? row->stateButton()
                                     : s.moveChipsPerson == person.key() ? row->moveButton()
                                                                         : row->todayButton());
    }
    _chipRows.append(box);
    return box;
}

QWidget* RoomListColumn::_personStateChips(const Presence& person, const QString& label) {
    QPointer<RoomListColumn> self(this);
    QList<QWidget*> chips;
    const bool staff = person.isStaff();
    QString current;
    // A staff member's current state sits in roomStates under the name, while a patient carries it
    // in the presence. The buttons and the host handler chosen below divide the same way.
    if (staff) {
        const auto entry = _ctx.in.roomStates.constFind(person.name());
        if (entry != _ctx.in.roomStates.constEnd()) current = entry->stateId();
    } else {
        current = person.state().value_or(QString());
    }
    const QList<RoomStateButton> buttons = staff ? _ctx.buttonsFor(person.name()) : _ctx.in.patientButtons;
    for (const RoomStateButton& b : buttons)
        chips << makeChoiceChip(chipLabel(b), !current.isEmpty() && b.id() == current, [self, person, b, staff] {
            if (!self) return;
            // The handler works on its own copies of the person and the button, as closing the row
            // may rebuild the list. The second check of self covers a column that went away during
            // the close.
            self->_ctx.actions.closeChipRow(ChipRow::personState);
            if (!self) return;
            const FloorViewInputs& in = self->_ctx.in;
            if (staff && in.onSetRoomState) launchFloorAction(in.onSetRoomState(person.name(), b));
            if (!staff && in.onSetPersonState) launchFloorAction(in.onSetPersonState(person, b));
        });
    QWidget* box = makeChips(QStringLiteral("State of ") + label, chips, _ctx.colors, _list);
    box->setObjectName(QStringLiteral("room-list-chips-person-state"));
    return box;
}

QWidget* RoomListColumn::_moveChips(const Presence& person, const QString& label) {
    QPointer<RoomListColumn> self(this);
    RoomListActions* actions = &_ctx.actions;
    QList<QWidget*> chips;
    for (const QString& room : std::as_const(_ctx.in.roomNames)) {
        // An absent room equals no name, so a person without one is offered all the rooms.
        if (person.room() == room) continue;
        const auto entry = _ctx.in.roomStates.constFind(room);
        if (entry != _ctx.in.roomStates.constEnd() && entry->stateId() == kBlockedStateId) {
            chips << makeChip(room, false, {}, ListStyle::destructive);
            continue;
        }
        chips << makeChip(
            room, false, [actions, person, room] { actions->moveTo(person, room); }, ListStyle::secondary);
    }
    // Someone already outside the rooms has nowhere to be taken out of, so this chip needs a
    // current room. It calls the host with no room, and its wording depends on whether the person
    // is a patient.
    if (person.room())
        chips << makeChip(person.isPatient() ? QStringLiteral("Back to checked in") : QStringLiteral("Off the plan"),
                          false, [self, person] {
                              if (!self) return;
                              self->_ctx.actions.closeChipRow(ChipRow::personMove);
                              if (self && self->_ctx.in.onMovePerson)
                                  launchFloorAction(self->_ctx.in.onMovePerson(person, std::nullopt));
                          });
    QWidget* box = makeChips(QStringLiteral("Move ") + label + QStringLiteral(" to"), chips, _ctx.colors, _list);
    box->setObjectName(QStringLiteral("room-list-chips-move"));
    return box;
}

QWidget* RoomListColumn::_dayChips(const Presence& person) {
    QPointer<RoomListColumn> self(this);
    const QString name = person.name();
    // staffDayButtons makes its chips through this function, so each tap closes the row before its
    // own work runs. onTap may be empty, and then closing is all that happens.
    StaffChipMaker chip = [self](const QString& text, bool selected, std::function<void()> onTap) -> QWidget* {
        return makeChoiceChip(text, selected, [self, onTap] {
            if (!self) return;
            // The row closes first, then the chip does its work.
            self->_ctx.actions.closeChipRow(ChipRow::personDay);
            if (onTap) onTap();
        });
    };
    // The host's handlers are read when the action fires, and a column that is gone or a handler
    // that isn't set makes it do nothing.
    StaffDayActionHandler onAction = [self](const QString& who, StaffDayAction action, bool announce) {
        if (self && self->_ctx.in.onStaffDay) launchFloorAction(self->_ctx.in.onStaffDay(who, action, announce));
    };
    StaffAwayHandler onAway = [self](const QString& who, QDate lastDay, const QString& reason) {
        if (self && self->_ctx.in.onStaffAway) launchFloorAction(self->_ctx.in.onStaffAway(who, lastDay, reason));
    };
    const QList<QWidget*> chips = staffDayButtons(chip, _ctx.view, *_ctx.in.staffDays, name, _ctx.build.clock,
                                                  std::move(onAction), std::move(onAway));
    QWidget* box = makeChips(name + QStringLiteral("'s day"), chips, _ctx.colors, _list);
    box->setObjectName(QStringLiteral("room-list-chips-day"));
    return box;
}

void RoomListColumn::_dropUnused(const QSet<QString>& rowKeys, const QSet<QString>& groupKeys) {
    // Rows of people who are gone from the data go; rows of collapsed groups wait hidden.
    for (auto it = _rows.begin(); it != _rows.end();) {
        const QString& key = it.key();
        // Staff keys are "s:" and the name, so "s:Kim" is looked up as "Kim". Such a row stays
        // while the name is on the staff list, even if the people data has no entry for it.
        const bool standIn = key.startsWith(QStringLiteral("s:")) && _ctx.in.staffNames.contains(key.mid(2));
        // A row goes only when all three fail: not placed in this build, not in the data, and not
        // a listed staff member.
        if (!rowKeys.contains(key) && !_ctx.in.people.contains(key) && !standIn) {
            (*it)->hide();
            (*it)->deleteLater();
            // erase returns the next position, so the loop steps forward by hand only when it
            // keeps a row.
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _headers.begin(); it != _headers.end();) {
        // A collapsed group still places its header, so a header missing here belongs to a room
        // that was removed or to an "elsewhere" group that is now empty.
        if (!groupKeys.contains(it.key())) {
            (*it)->hide();
            (*it)->deleteLater();
            // The group's two labels go with it, and before the erase, since the iterator still
            // supplies the key. A label that was never made comes back null.
            for (const QString& k : {it.key(), it.key() + QStringLiteral("\x01end")})
                if (QLabel* label = _nobody.take(k)) label->deleteLater();
            it = _headers.erase(it);
        } else {
            ++it;
        }
    }
}

void RoomListColumn::scrollToRow(const QString& key) {
    PersonRow* row = _rows.value(key);
    QScrollArea* listArea = area();
    // A row can exist without being placed, as in a collapsed group, and then its position means
    // nothing to scroll to.
    if (!row || !_list->holds(row) || !listArea->isVisible()) return;
    QScrollBar* bar = listArea->verticalScrollBar();
    const int viewport = listArea->viewport()->height();
    // Aims to leave the row a set fraction of the viewport below the top. Near either end of the
    // list that would overshoot, so a negative target becomes the bar's minimum and one past the
    // end its maximum.
    const int target = std::clamp(row->y() - int(viewport * kLocateScrollFraction), bar->minimum(), bar->maximum());
    _scrollTarget = target;
    if (!_scroll) {
        _scroll = new QVariantAnimation(this);
        _scroll->setDuration(kLocateScrollMs);
        _scroll->setEasingCurve(ui::easeOutCurve());
        connect(_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { area()->verticalScrollBar()->setValue(v.toInt()); });
    }
    // A new target may come while the last scroll is still running; it is stopped and the next one
    // starts from where the bar stands now, so the list doesn't jump.
    _scroll->stop();
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(target);
    _scroll->start();
}

}  // namespace corvane::widgets::room_list
