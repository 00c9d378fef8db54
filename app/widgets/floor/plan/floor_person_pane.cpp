/*
 * Builds the side pane for one person, once, in the constructor: the kind of person, design mode
 * and the callbacks the host has set decide which sections appear. The pane works on its own copy
 * of the presence, so its chips and sections show the state at building time. Texts that depend on
 * the clock are kept current by functions appended to the shared live list, which rewrite their
 * labels in place. Taps call the host through launchFloorAction, and the label being typed is kept
 * in the shared drafts, outside the pane.
 */
#include "widgets/floor/plan/floor_person_pane.h"

#include "models/people/presence_map.h"
#include "models/people/staff_day.h"
#include "ui/theme/text_styles.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_state_ids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace corvane::widgets::floor {

namespace {

// The text cut to `max` characters as a reader sees them: a pair or a
// combining sequence is never split.
QString firstCharacters(const QString& text, int max) {
    // Steps from one grapheme boundary to the next. The count is in visible characters but end is
    // an index into the string, so the two differ once a character takes more than one code unit.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the last boundary: the text has fewer than max characters and
        // is returned whole.
        if (next < 0) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

// Counts by the same boundaries as firstCharacters, so a text that was cut to the limit never
// shows a higher count. "THJ" has boundaries at 1, 2 and 3, then -1, which gives 3.
int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

}  // namespace

// The drafts, the live list, the status lists and what the roles refer to are held by reference
// and must outlive the pane; the kit and the person are copied.
FloorPersonPane::FloorPersonPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts, PaneLiveTexts& live,
                                 const std::optional<QList<models::StatusList>>& statusLists,
                                 const models::Presence& person)
    : _roles(roles), _kit(kit), _drafts(drafts), _live(live), _statusLists(statusLists), _p(person) {
    const FloorViewData& data = _roles.state.data();
    const bool design = _roles.state.design();
    // The draft is started from the name only when it belongs to somebody else, so rebuilding the
    // pane for the same patient keeps what was typed. Choosing another patient and coming back
    // starts from the name again. A name longer than the limit is cut here, so the field and its
    // counter begin within it.
    if (_p.isPatient() && _drafts.labelFor != _p.key()) {
        _drafts.labelFor = _p.key();
        _drafts.labelText = firstCharacters(_p.name(), kLabelMax);
    }
    QList<QWidget*> parts;
    parts << _title();
    if (_p.isPatient()) parts << _kit.section(QStringLiteral("LABEL"), _labelField());
    // _staffDay dereferences staffDays and calls both callbacks without testing them, so all three
    // are required here.
    if (_p.isStaff() && data.staffDays && _roles.people.onStaffDay && _roles.people.onStaffAway) parts << _staffDay();
    if (_p.isStaff()) parts << _staffStatus();
    if (_p.isPatient() && !data.patientButtons.isEmpty()) parts << _patientStatus();
    // This is also the only test of onAssignStaffList: the chips in _statusWords call it directly.
    if (_p.isStaff() && design && _roles.people.onAssignStaffList) parts << _statusWords();
    parts << _moveTo();
    if (QWidget* visit = _visit()) parts << visit;
    parts << _history();
    layOutColumn(this, parts, 0);
    setObjectName(QStringLiteral("floor-person-pane"));
}

QWidget* FloorPersonPane::_title() {
    const FloorPlanState& state = _roles.state;
    const FloorPaneLook& look = _roles.look;
    FloorSelectionCommands& selecting = _roles.select;
    const QString noun = look.noun();
    const QString where = personWhere(_p, state.data().plan);
    const QString subtitle = (_p.isPatient() ? noun : QStringLiteral("Staff")) + QStringLiteral(" · ") + where;
    std::function<void()> close;
    // While designing, close stays empty, so the title is given no action that deselects the
    // person.
    if (!state.design()) close = [&selecting] { selecting.deselect(); };
    return _kit.title(personTitle(_p, noun), subtitle, close);
}

QWidget* FloorPersonPane::_labelField() {
    const PaneKit& kit = _kit;
    FloorDrafts& drafts = _drafts;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* field = new QLineEdit(drafts.labelText);
    field->setObjectName(QStringLiteral("floor-label-field"));
    field->setAccessibleName(QStringLiteral("Label"));
    field->setPlaceholderText(QStringLiteral("e.g. THJ"));
    ui::setTextStyle(field, ui::TextStyle::subtitle, QFont::Bold);
    QLabel* counter = kit.text(QString(), ui::TextStyle::caption, 400, kit.colors.faintText);
    counter->setObjectName(QStringLiteral("floor-label-counter"));
    counter->setAlignment(Qt::AlignRight);
    // The counter is captured by pointer; it shares the box with the field, whose signal is what
    // runs this later.
    const auto count = [counter](const QString& text) {
        counter->setText(QString::number(characterCount(text)) + QStringLiteral("/") + QString::number(kLabelMax));
    };
    count(drafts.labelText);
    // textEdited is emitted for the user's edits and not for setText, so putting back the cut text
    // below does not run this again.
    connect(field, &QLineEdit::textEdited, field, [&drafts, field, count](const QString& typed) {
        const QString kept = firstCharacters(typed, kLabelMax);
        if (kept != typed) {
            // setText moves the cursor to the end, so its place is read first. With "ABCDEFGH" and
            // an X typed after C, the cursor is at 4, the text becomes "ABCXDEFG" and the cursor
            // goes back to 4. Typed at the end instead, the cursor at 9 is limited to 8.
            const int cursor = field->cursorPosition();
            field->setText(kept);
            field->setCursorPosition(std::min(cursor, int(kept.size())));
        }
        // Stored at every edit, so a pane built anew for this patient starts from the latest text.
        drafts.labelText = kept;
        count(kept);
    });
    const FloorPersonActions& people = _roles.people;
    // Only Enter sends the label to the host. Spaces at the ends are kept while typing and trimmed
    // here, and a label left empty is sent as well.
    connect(field, &QLineEdit::returnPressed, field, [&people, &drafts, who = _p] {
        if (people.onLabel) launchFloorAction(people.onLabel(who, drafts.labelText.trimmed()));
    });
    column->addWidget(field);
    column->addWidget(counter);
    return box;
}

QWidget* FloorPersonPane::_staffDay() {
    const FloorPlanState& state = _roles.state;
    const PaneKit& kit = _kit;
    const FloorViewData& data = state.data();
    const models::Timestamp now = state.now();
    // A copy, because the caption and colour functions run long after this method returns, when
    // the host's data may have been replaced. The live label therefore follows the clock, while a
    // new mark shows only in a newly built pane.
    const models::StaffDays days = *data.staffDays;
    const QString name = _p.name();
    const auto caption = [days, name](models::Timestamp at) {
        return models::staffDayCaption(days, name, at, [](models::Timestamp t) { return clockTime(t); });
    };
    const auto colour = [days, name, kit](models::Timestamp at) {
        // The colour is worked out again at each update, so the line turns to the emergency colour
        // when lunch runs over, with no rebuild.
        return days.lunchOver(name, at) ? kit.colors.emergency : kit.colors.ink;
    };
    QLabel* line = kit.text(caption(now), ui::TextStyle::body, 800, colour(now));
    line->setObjectName(QStringLiteral("staff-day-pane-caption"));
    // The live list belongs to the caller and can still hold this function after the label is
    // deleted; the QPointer is null by then and the update does nothing.
    QPointer<QLabel> live(line);
    _live.push_back([&state, live, caption, colour] {
        if (!live) return;
        const models::Timestamp at = state.now();
        live->setText(caption(at));
        QPalette palette = live->palette();
        palette.setColor(QPalette::WindowText, colour(at));
        live->setPalette(palette);
    });
    // Copies, since the chips call them after this method has returned.
    auto onDay = _roles.people.onStaffDay;
    auto onAway = _roles.people.onStaffAway;
    // staffDayButtons makes its chips through this function and so gets them in this pane's look
    // without knowing the kit.
    const StaffChipMaker maker = [kit](const QString& label, bool selected, std::function<void()> onTap) {
        return static_cast<QWidget*>(kit.choiceChip(label, selected, std::move(onTap)));
    };
    const QList<QWidget*> chips = staffDayButtons(
        maker, &_roles.host, days, name, now,
        [onDay](const QString& who, StaffDayAction action, bool announce) {
            launchFloorAction(onDay(who, action, announce));
        },
        [onAway](const QString& who, QDate lastDay, const QString& reason) {
            launchFloorAction(onAway(who, lastDay, reason));
        });
    QWidget* body = kit.column({line, kit.wrap(chips)}, 8);
    return kit.section(QStringLiteral("TODAY"), body);
}

QWidget* FloorPersonPane::_staffStatus() {
    const FloorViewData& data = _roles.state.data();
    const QString name = _p.name();
    // A staff member's status is kept in the same map as the rooms' states, under the person's
    // name. Without an entry no chip is selected.
    const auto entry = data.roomStates.constFind(name);
    QList<QWidget*> chips;
    for (const models::RoomStateButton& button : _roles.state.scene().buttonsFor(name)) {
        const bool selected = entry != data.roomStates.constEnd() && entry->stateId() == button.id();
        auto set = _roles.roomStates.onSetRoomState;
        chips << _kit.stateChip(button, selected, [set, name, button] {
            // Tested at the tap, not at building: without a host callback the chips are still
            // shown but do nothing.
            if (set) launchFloorAction(set(name, button));
        });
    }
    return _kit.section(QStringLiteral("STATUS"), _kit.wrap(chips));
}

QWidget* FloorPersonPane::_patientStatus() {
    const FloorPlanState& state = _roles.state;
    const FloorPaneLook& look = _roles.look;
    const PaneKit& kit = _kit;
    const FloorViewData& data = state.data();
    const models::Presence p = _p;
    QList<QWidget*> chips;
    for (const models::RoomStateButton& button : data.patientButtons) {
        auto set = _roles.people.onSetPersonState;
        chips << kit.stateChip(button, p.state() == button.id(), [set, p, button] {
            if (set) launchFloorAction(set(p, button));
        });
    }
    QList<QWidget*> body{kit.wrap(chips)};
    // Decided once, at building: a state without a countdown gets neither the line nor the note,
    // and no live update is registered.
    if (patientRemaining(data, p, state.now())) {
        // Data and time are read afresh at each call, so changed patient buttons count at the next
        // update. The person stays the one the pane was built for.
        const auto countdown = [&state, p]() -> std::optional<std::chrono::microseconds> {
            return patientRemaining(state.data(), p, state.now());
        };
        const auto remaining = *countdown();
        QLabel* line = kit.text(countdownLine(p, remaining), ui::TextStyle::body, 800,
                                isOverdue(remaining) ? kit.colors.emergency : kit.colors.ink, true);
        line->setObjectName(QStringLiteral("floor-countdown"));
        QPointer<QLabel> live(line);
        const QColor emergency = kit.colors.emergency;
        const QColor ink = kit.colors.ink;
        _live.push_back([live, countdown, p, emergency, ink] {
            const auto left = countdown();
            // When the label is gone there is nothing to write; when the countdown is gone, the
            // last text stays until the pane is built again.
            if (!live || !left) return;
            live->setText(countdownLine(p, *left));
            QPalette palette = live->palette();
            palette.setColor(QPalette::WindowText, isOverdue(*left) ? emergency : ink);
            live->setPalette(palette);
        });
        QLabel* note = kit.text(QStringLiteral("These words are the ") + look.nounPlural() +
                                    QStringLiteral(" list in Setup, under Status buttons."),
                                ui::TextStyle::caption, 400, kit.colors.faintText);
        body << line << note;
    }
    return kit.section(QStringLiteral("STATUS"), kit.column(body, 8));
}

QWidget* FloorPersonPane::_statusWords() {
    const PaneKit& kit = _kit;
    QWidget* body = nullptr;
    // Lists that are not loaded yet and a loaded but empty set show the same line. The reference
    // is read only here, so lists arriving later need a new pane.
    if (!_statusLists || _statusLists->isEmpty()) {
        body = kit.text(QStringLiteral("Loading…"), ui::TextStyle::small, 400, kit.colors.faintText);
    } else {
        const QList<models::StatusList>& lists = *_statusLists;
        const bool hasPeople =
            std::any_of(lists.begin(), lists.end(), [](const auto& l) { return l.id() == QStringLiteral("people"); });
        const FloorPersonActions& people = _roles.people;
        const QString linked = people.staffListOf ? people.staffListOf(_p.name()) : QString();
        QList<QWidget*> chips;
        for (const models::StatusList& list : lists) {
            // The list without an id is offered only when there is no "people" list. Ids "",
            // "people" and "x" give two chips, for "people" and "x"; ids "" and "x" give a chip
            // for both.
            if (list.id().isEmpty() && hasPeople) continue;
            auto assign = people.onAssignStaffList;
            const QString name = _p.name();
            const QString id = list.id();
            chips << kit.choiceChip(list.name(), linked == id,
                                    [assign, name, id] { launchFloorAction(assign(name, id)); });
        }
        body = kit.wrap(chips);
    }
    return kit.section(QStringLiteral("STATUS WORDS"), body);
}

// Offers the plan's elements except the one the person is in, hallways included, then a chip that
// takes the person out of the room.
QWidget* FloorPersonPane::_moveTo() {
    const PaneKit& kit = _kit;
    const FloorViewData& data = _roles.state.data();
    const models::Presence p = _p;
    QList<QWidget*> moves;
    for (const models::FloorElement& e : data.plan.elements()) {
        // Compares an optional with a name: a person without a room equals none of them, so every
        // element is offered.
        if (p.room() == e.name()) continue;
        const auto entry = data.roomStates.constFind(e.name());
        // Only a room can be blocked; the same state stored under a hallway's name does not stop
        // the move.
        const bool blocked = e.isRoom() && entry != data.roomStates.constEnd() && entry->stateId() == kBlocked;
        std::function<void()> tap;
        if (blocked) {
            tap = [] {};  // offered but inert
        } else {
            auto move = _roles.people.onMovePerson;
            const QString room = e.name();
            tap = [move, p, room] {
                if (move) launchFloorAction(move(p, room));
            };
        }
        CorvButton* chip =
            kit.chip(e.name(), false, tap, blocked ? PaneStyle::destructive : PaneStyle::secondary, kit.fullWidth());
        chip->setObjectName(QStringLiteral("floor-move-to"));
        moves << chip;
    }
    // Offered only to somebody who has a room. The move is then sent with no target room, which
    // the host can tell from a move to a named one.
    if (p.room()) {
        auto move = _roles.people.onMovePerson;
        moves << kit.chip(
            p.isPatient() ? QStringLiteral("Back to checked in") : QStringLiteral("Off the plan"), false,
            [move, p] {
                if (move) launchFloorAction(move(p, std::nullopt));
            },
            PaneStyle::normal, kit.fullWidth());
    }
    return kit.section(QStringLiteral("MOVE TO"), kit.wrap(moves));
}

// Returns null when the person gets no such section, and the constructor then leaves it out.
QWidget* FloorPersonPane::_visit() {
    const PaneKit& kit = _kit;
    if (_p.isPatient())
        return kit.section(
            QStringLiteral("VISIT"),
            kit.wrap({kit.chip(
                QStringLiteral("Check out"), false, [this] { _act(Act::checkout); }, PaneStyle::destructive)}));
    // Only names in the plan's own staff list qualify; staff known from the host's list alone do
    // not get this chip.
    if (_roles.state.design() && _roles.state.data().plan.staff().contains(_p.name()))
        return kit.section(
            QStringLiteral("PERSON"),
            kit.wrap({kit.chip(QStringLiteral("This is a room"), false, [this] { _act(Act::makeRoom); })}));
    return nullptr;
}

void FloorPersonPane::_act(Act kind) {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    FloorPlanEdits& edits = _roles.edits;
    const models::Presence person = _p;
    // The pane closes before the host is called.
    selecting.deselect();
    const FloorViewData& data = state.data();
    if (kind == Act::checkout) {
        if (_roles.people.onCheckout) launchFloorAction(_roles.people.onCheckout(person));
    } else {
        edits.savePlan(data.plan.withStaff(person.name()));
    }
}

QWidget* FloorPersonPane::_history() {
    const FloorPlanState& state = _roles.state;
    const PaneKit& kit = _kit;
    QList<QWidget*> rows;
    const QList<PersonLine> lines = personHistory(_p, state.now());
    for (int i = 0; i < lines.size(); ++i) {
        const PersonLine& line = lines[i];
        QLabel* title = kit.text(line.title, ui::TextStyle::meta, line.live ? 600 : 400, kit.colors.ink);
        QLabel* detail = line.live ? kit.text(line.detail, ui::TextStyle::meta, 700, kit.colors.ink, true)
                                   : kit.text(line.detail, ui::TextStyle::small, 400, kit.colors.mutedText);
        // Only a line still running is registered for updates; the details of finished lines are
        // written once.
        if (line.live) {
            QPointer<QLabel> live(detail);
            const int index = i;
            // The history is worked out again from the copied person and the new time, and the
            // line is found by its position. That works because only the time differs between two
            // calls; if the list came out shorter, the old text would stay.
            _live.push_back([&state, live, person = _p, index] {
                if (!live) return;
                const QList<PersonLine> now = personHistory(person, state.now());
                if (index < now.size()) live->setText(now[index].detail);
            });
        }
        QWidget* row = kit.column({title, detail}, 0);
        row->setObjectName(QStringLiteral("floor-person-history-row"));
        rows << row;
    }
    return kit.section(QStringLiteral("HISTORY"), kit.column(rows, 6));
}

}  // namespace corvane::widgets::floor
