/*
 * Fills one side of the room list with a fresh content widget on each call to build, picking the
 * view from the shared context's state. The view methods append to that widget's column from top
 * to bottom. A label whose text depends on the time goes through _liveLabel, which stores a
 * function that writes it, and tickClocks reruns those functions without making new widgets. Which
 * rows exist and what colour they have is settled at build time and changes only with the next
 * build. The context is held by reference, so it must outlive the pane.
 */
#include "widgets/room_list/room_list_pane.h"

#include "models/people/presence_map.h"
#include "ui/flow_layout.h"
#include "ui/focus_guard.h"
#include "ui/theme/text_styles.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/room_list/room_list_rules.h"
#include "widgets/tab_chain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::widgets::room_list {

using models::Presence;
using models::Timestamp;

namespace {

// Caps the joined list of visits in _roomVisits. With 3 people in the room and 20 finished visits,
// the 3 are shown first and then the newest 11 of the 20.
constexpr int kMaxVisits = 14;
// Serves both as the field's limit and as the number after the slash in the counter, so the two
// agree.
constexpr int kLabelMax = 8;
constexpr int kSectionGap = 14;

// The cast is unchecked. It holds because build gives each content widget a QVBoxLayout before any
// view method runs, so a content with another kind of layout would break every helper below.
QVBoxLayout* columnOf(QWidget* content) { return static_cast<QVBoxLayout*>(content->layout()); }

void section(QWidget* content, const QString& title, const ListColors& colors) {
    QVBoxLayout* column = columnOf(content);
    // The column's own spacing is 0, so each gap in the pane is added by hand like this one.
    column->addSpacing(kSectionGap);
    QLabel* label = smallCapsLabel(title, colors.muted, content);
    column->addWidget(label);
    column->addSpacing(6);
}

void faintLine(QWidget* content, const QString& text, const ListColors& colors) {
    QLabel* label = textLabel(text, colors.faint, ui::TextStyle::meta, QFont::Normal, content);
    label->setWordWrap(true);
    columnOf(content)->addWidget(label);
}

// Pass subtitleLabel when the subtitle has to be filled or kept running afterwards, as _room does;
// the label belongs to content.
void title(QWidget* content, const QString& name, const QString& subtitle, const ListColors& colors,
           QLabel** subtitleLabel = nullptr) {
    QLabel* big = textLabel(name, colors.ink, ui::TextStyle::title, QFont::Bold, content);
    big->setObjectName(QStringLiteral("room-list-pane-title"));
    big->setWordWrap(true);
    columnOf(content)->addWidget(big);
    QLabel* small = textLabel(subtitle, colors.muted, ui::TextStyle::meta, QFont::Normal, content);
    small->setObjectName(QStringLiteral("room-list-pane-subtitle"));
    small->setWordWrap(true);
    columnOf(content)->addWidget(small);
    if (subtitleLabel) *subtitleLabel = small;
}

// One stay in a room. An empty end means the person is still there, and _roomVisits uses that to
// choose the bold row and the running clock.
struct Visit {
    QString label;
    Timestamp start;
    std::optional<Timestamp> end;
};

// Stops, the current stay and marks share this shape so that _history can sort them in one list by
// `at`. Of the two flags at most one is set: a mark is a moment, a live entry is a stay that goes
// on.
struct HistoryEntry {
    QString label;
    Timestamp at;
    bool mark = false;
    bool live = false;
    QString line;  // when not live
};

}  // namespace

RoomListPane::RoomListPane(const ListContext& context, QWidget* parent)
    : ListPanel(context.colors, QStringLiteral("room-list-pane-scroll"), parent), _ctx(context) {
    setObjectName(QStringLiteral("room-list-pane"));
    // The holder stays in the scroll area for good, so build can swap the content inside it
    // without calling setWidget again.
    _holder = new QWidget;
    _holder->setObjectName(QStringLiteral("room-list-pane-holder"));
    auto* column = new QVBoxLayout(_holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    area()->setWidget(_holder);
    // Must come after setWidget, because QScrollArea turns autoFillBackground on for the widget it
    // is given.
    _holder->setAutoFillBackground(false);
    area()->setAccessibleName(QStringLiteral("Room list pane"));
}

// The stops come from the current content, so ask again after each build: an older list names
// controls that are about to be deleted.
QList<QWidget*> RoomListPane::tabOrder() const { return QList<QWidget*>{area()} + tabStopsIn(_content); }

// Writes the text at once with the build's clock, so the label is not blank until the first tick.
// The function is moved into _live only after that first call. It runs on every tick, so whatever
// it captures must stay valid until the next build.
void RoomListPane::_liveLabel(QLabel* label, std::function<QString(Timestamp)> text) {
    label->setText(text(_ctx.build.clock));
    _live.append({label, std::move(text)});
}

void RoomListPane::tickClocks(Timestamp clock) {
    // The QPointer turns null when its label is deleted, and the entry is then skipped; it leaves
    // the list at the next build.
    for (const auto& [label, text] : std::as_const(_live))
        if (label) label->setText(text(clock));
}

void RoomListPane::build(bool fullWidth) {
    // Old labels live on until their deferred deletion, so their entries go first and ticks reach
    // only the new content.
    _live.clear();
    // The old content may hold the button being released: it goes later. It stays in
    // the window, hidden, so the focus on it moves once, to the new content.
    if (_content) {
        // A hidden widget takes no room in a layout, so the old and new content can share the
        // holder until the event loop deletes the old one.
        _content->hide();
        _content->deleteLater();
    }
    auto* content = new QWidget(_holder);
    content->setObjectName(QStringLiteral("room-list-pane-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(0);
    _content = content;
    const RoomListState& s = _ctx.state;
    // The button appears only when there is a selection or the chooser to leave; the explanation
    // view gets none, even at full width.
    if (fullWidth && (s.selection || s.locating)) {
        auto* back = new CorvButton(QStringLiteral("‹ Back to list"), styleOf(ListStyle::normal), content);
        back->setObjectName(QStringLiteral("room-list-back"));
        back->setFontSize(14);
        back->setMinHeight(36);
        back->setFixedSize(140, 36);
        // The handler holds the actions object and not the pane, so that object must outlive the
        // button.
        RoomListActions* actions = &_ctx.actions;
        back->setOnPressed([actions] { actions->backToList(); });
        column->addWidget(back, 0, Qt::AlignLeft);
        column->addSpacing(12);
    }
    if (!_ctx.in.quickReplyLabels.isEmpty()) _quickReplies(content);
    // The chooser wins over a selection. The selection is not touched here, so it can show again
    // once locating is off.
    if (s.locating) {
        _locate(content);
    } else if (const auto key = s.selectedPerson()) {
        // The person is looked up by key on every build, so the view gets current data, and a key
        // that is no longer in the map falls back to the explanation.
        const auto person = _ctx.in.people.constFind(*key);
        if (person != _ctx.in.people.constEnd())
            _person(content, *person);
        else
            _nothing(content);
    } else if (const auto room = s.selectedRoom()) {
        _room(content, *room);
    } else {
        _nothing(content);
    }
    // Takes up the spare height, so a short view stays at the top instead of being spread out.
    column->addStretch(1);
    _holder->layout()->addWidget(content);
    content->setAutoFillBackground(false);
    // A child made under a parent that is already visible starts hidden, so it has to be shown
    // explicitly.
    content->show();
}

// Runs before the view is chosen, so the replies stand above the chooser, a room, a person or the
// explanation alike.
void RoomListPane::_quickReplies(QWidget* content) {
    QVBoxLayout* column = columnOf(content);
    column->addWidget(smallCapsLabel(QStringLiteral("Quick reply"), _ctx.colors.muted, content));
    column->addSpacing(6);
    auto* wrap = new QWidget(content);
    wrap->setObjectName(QStringLiteral("room-list-quick-replies"));
    auto* flow = new ui::FlowLayout(wrap, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The handlers hold a guarded pointer, so a press that arrives after the pane is gone does
    // nothing.
    QPointer<RoomListPane> self(this);
    for (const QString& label : std::as_const(_ctx.in.quickReplyLabels)) {
        auto* button = new CorvButton(label, styleOf(ListStyle::secondary), wrap);
        button->setFontSize(14);
        button->setMinHeight(40);
        button->setFixedSize(280, 40);
        // Found again after a rebuild only while it answers the same page; it sends, so never a
        // focus fallback.
        ui::FocusGuard::setIdentity(button,
                                    QStringLiteral("reply ") + label + QStringLiteral(" to ") + _ctx.in.incomingPageId);
        ui::FocusGuard::setActing(button);
        // The label is copied into the handler, while the callback is read from the context at the
        // moment of the press. If none is set by then, the press has no effect.
        button->setOnPressed([self, label] {
            if (self && self->_ctx.in.onQuickReply) launchFloorAction(self->_ctx.in.onQuickReply(label));
        });
        flow->addWidget(button);
    }
    column->addWidget(wrap);
    column->addSpacing(kSectionGap);
}

void RoomListPane::_nothing(QWidget* content) {
    title(content, QStringLiteral("Nothing selected"), QStringLiteral("Tap a room or a person on the left."),
          _ctx.colors);
    columnOf(content)->addSpacing(10);
    faintLine(content,
              QStringLiteral("The same board as the floor plan, as a list: rooms with their state and who is in "
                             "them; people with their state and running clock. A red row is a timer that has run "
                             "out. Everything the plan does by drag and drop is a word here."),
              _ctx.colors);
}

namespace {

// A label and its line: bold while live or a mark, the line a running clock when live.
QWidget* entryRow(QWidget* content, const QString& label, bool live, bool mark, const ListColors& colors,
                  QLabel** lineOut) {
    auto* row = new QWidget(content);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    h->setSpacing(8);
    QLabel* name = textLabel(label, mark ? colors.attention : colors.ink, ui::TextStyle::meta,
                             live || mark ? QFont::Bold : QFont::Normal, row);
    name->setWordWrap(true);
    // The text starts empty and the caller fills it through lineOut: once with setText for a fixed
    // line, or through _liveLabel for a running one.
    QLabel* line = live ? textLabel(QString(), colors.ink, ui::TextStyle::meta, QFont::Bold, row)
                        : textLabel(QString(), colors.muted, ui::TextStyle::small, QFont::Normal, row);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The name gets the spare width and can wrap, while the line beside it has no stretch.
    h->addWidget(name, 1);
    h->addWidget(line);
    *lineOut = line;
    return row;
}

}  // namespace

// Joins three sources: the room's state for the subtitle, the build's live list for who is here,
// and the whole people map for today's visits.
void RoomListPane::_room(QWidget* content, const QString& room) {
    const ListColors& colors = _ctx.colors;
    const QString noun = listNoun(this);
    QLabel* subtitle = nullptr;
    title(content, room, QString(), colors, &subtitle);
    const auto entry = _ctx.in.roomStates.constFind(room);
    if (entry == _ctx.in.roomStates.constEnd()) {
        subtitle->setText(QStringLiteral("Room · no state yet"));
    } else {
        // The label is worked out once and copied into the function below, so ticks change only
        // the age. A new state or a renamed button shows after the next build.
        const QString label = entry->labelIn(_ctx.buttonsFor(room));
        const Timestamp at = entry->at();
        _liveLabel(subtitle, [label, at](Timestamp now) {
            return QStringLiteral("Room · ") + label + QStringLiteral(" · ") + relativeAge(at, now);
        });
    }
    section(content, QStringLiteral("Who is here"), colors);
    const QList<Presence> here = models::presentIn(_ctx.build.live, room);
    if (here.isEmpty()) faintLine(content, QStringLiteral("Nobody right now."), colors);
    // The functions below keep this pointer and their own copy of the person. Each tick thus reads
    // the inputs as they are then, but the person as of the build.
    const FloorViewInputs* in = &_ctx.in;
    for (const Presence& person : here) {
        QLabel* line = nullptr;
        columnOf(content)->addWidget(entryRow(content, models::personLabel(person, noun), true, false, colors, &line));
        _liveLabel(line, [in, person](Timestamp now) { return personLine(person, *in, now); });
    }
    _roomVisits(content, room, noun);
}

// Gathers open and finished stays from all people, including those who have gone, whose trail
// still counts. Someone who has been reset is left out altogether.
void RoomListPane::_roomVisits(QWidget* content, const QString& room, const QString& noun) {
    const ListColors& colors = _ctx.colors;
    section(content, QStringLiteral("Today in this room"), colors);
    QList<Visit> current;
    QList<Visit> finished;
    for (const Presence& p : std::as_const(_ctx.in.people)) {
        if (p.isReset()) continue;
        const QString label = models::personLabel(p, noun);
        // An empty room is not equal to any name, so a person without a place does not match.
        if (!p.gone() && p.room() == room) current.append({label, p.movedAt(), std::nullopt});
        // Each matching stop is a visit of its own, so a person who came back twice has several
        // rows.
        for (const models::PresenceStop& stop : p.trail())
            if (stop.room() == room) finished.append({label, stop.from(), stop.to()});
    }
    auto newestFirst = [](const Visit& a, const Visit& b) { return a.start > b.start; };
    // The two lists are sorted apart and then joined, so people still in the room stand above
    // finished visits even when they came earlier. Equal starts keep the map's order.
    std::stable_sort(current.begin(), current.end(), newestFirst);
    std::stable_sort(finished.begin(), finished.end(), newestFirst);
    // Current visits come first, so the cut drops the oldest finished ones before it reaches them.
    // mid returns the whole list when it is shorter than the cap.
    const QList<Visit> visits = (current + finished).mid(0, kMaxVisits);
    if (visits.isEmpty()) faintLine(content, QStringLiteral("Nobody has been here yet."), colors);
    for (const Visit& v : visits) {
        QLabel* line = nullptr;
        columnOf(content)->addWidget(entryRow(content, v.label, !v.end, false, colors, &line));
        if (!v.end) {
            const Timestamp start = v.start;
            _liveLabel(line, [start](Timestamp now) {
                return QStringLiteral("since ") + clockTime(start) + QStringLiteral(" · ") + elapsedClock(start, now);
            });
        } else {
            line->setText(clockTime(v.start) + QStringLiteral(" to ") + clockTime(*v.end) + QStringLiteral(" · ") +
                          shortSpan(std::chrono::microseconds(v.start.microsTo(*v.end))));
        }
    }
}

// Shows a title with the place, the label field for patients only, then the status and the
// history.
void RoomListPane::_person(QWidget* content, const Presence& person) {
    const ListColors& colors = _ctx.colors;
    const QString noun = listNoun(this);
    const QString key = person.key();
    // The draft is loaded from the name only when another patient is shown, so a rebuild in the
    // middle of typing keeps the text. Typing "TH" for one patient survives a rebuild; opening a
    // second patient replaces it, and going back to the first starts from the name again.
    if (person.isPatient() && _labelFor != key) {
        _labelFor = key;
        _labelText = person.name();
    }
    QString where;
    if (person.room())
        where = QStringLiteral("In ") + *person.room();
    else
        where = person.isPatient() ? QStringLiteral("Not seated") : QStringLiteral("Off the plan");
    title(content, models::personLabel(person, noun),
          (person.isPatient() ? noun : QStringLiteral("Staff")) + QStringLiteral(" · ") + where, colors);
    if (person.isPatient()) _labelSection(content, person);
    section(content, QStringLiteral("Status"), colors);
    // The colour is decided here, at the build's clock, while the words below follow each tick. A
    // timer that runs out between builds changes its words at once and its colour at the next
    // build.
    const bool overdue = isOverdue(person, _ctx.in, _ctx.build.clock);
    QLabel* status =
        textLabel(QString(), overdue ? colors.emergency : colors.ink, ui::TextStyle::lead, QFont::Bold, content);
    status->setObjectName(QStringLiteral("room-list-pane-status"));
    status->setWordWrap(true);
    columnOf(content)->addWidget(status);
    const FloorViewInputs* in = &_ctx.in;
    _liveLabel(status, [in, person](Timestamp now) { return personLine(person, *in, now); });
    _history(content, person);
}

// Edits flow into _labelText on each keystroke, and Enter hands the text to onLabel. Nothing is
// sent while typing.
void RoomListPane::_labelSection(QWidget* content, const Presence& person) {
    const ListColors& colors = _ctx.colors;
    QPointer<RoomListPane> self(this);
    section(content, QStringLiteral("Label"), colors);
    // Starts from the draft and not from the person's name, which is how typed text comes back
    // after a rebuild.
    auto* field = new QLineEdit(_labelText, content);
    field->setObjectName(QStringLiteral("room-list-label-field"));
    field->setAccessibleName(QStringLiteral("Label"));
    field->setPlaceholderText(QStringLiteral("e.g. THJ"));
    field->setMaxLength(kLabelMax);
    ui::setTextStyle(field, ui::TextStyle::lead, QFont::Bold);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, colors.ink);
    p.setColor(QPalette::Base, colors.row);
    p.setColor(QPalette::PlaceholderText, colors.faint);
    field->setPalette(p);
    QLabel* counter = textLabel(QStringLiteral("%1/%2").arg(_labelText.size()).arg(kLabelMax), colors.faint,
                                ui::TextStyle::caption, QFont::Normal, content);
    counter->setObjectName(QStringLiteral("room-list-label-counter"));
    counter->setAlignment(Qt::AlignRight);
    // textEdited fires for the user's edits and not for setText. The bare counter pointer is sound
    // because field and counter share the same parent and go together.
    QObject::connect(field, &QLineEdit::textEdited, this, [self, counter](const QString& text) {
        if (!self) return;
        self->_labelText = text;
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kLabelMax));
    });
    // Spaces at the ends are trimmed only in what is sent; the draft keeps them. The person is the
    // copy taken at the build.
    QObject::connect(field, &QLineEdit::returnPressed, this, [self, person, field] {
        if (self && self->_ctx.in.onLabel) launchFloorAction(self->_ctx.in.onLabel(person, field->text().trimmed()));
    });
    columnOf(content)->addWidget(field);
    columnOf(content)->addWidget(counter);
}

// Puts stops, the current stay and marks in one list with the oldest first, the reverse of the
// visits in a room.
void RoomListPane::_history(QWidget* content, const Presence& person) {
    const ListColors& colors = _ctx.colors;
    section(content, QStringLiteral("History"), colors);
    QList<HistoryEntry> history;
    for (const models::PresenceStop& stop : person.trail())
        history.append({stop.room().value_or(QStringLiteral("Not seated")), stop.from(), false, false,
                        clockTime(stop.from()) + QStringLiteral(" to ") + clockTime(stop.to()) + QStringLiteral(" · ") +
                            shortSpan(std::chrono::microseconds(stop.from().microsTo(stop.to())))});
    // Someone who has gone has no current stay, so the list then holds only finished stops and
    // marks.
    if (!person.gone())
        history.append(
            {person.room().value_or(person.isPatient() ? QStringLiteral("Not seated") : QStringLiteral("Off the plan")),
             person.movedAt(), false, true, QString()});
    for (const models::PresenceMark& mark : person.marks())
        history.append({QStringLiteral("→ ") + mark.label(), mark.at(), true, false, clockTime(mark.at())});
    // At the same moment a stay comes before a mark, so moving to a room and being marked there at
    // once reads in that order. Two entries of the same kind compare as equal, which the sort
    // needs, and keep the order they were added in.
    std::stable_sort(history.begin(), history.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        if (a.at != b.at) return a.at < b.at;
        return !a.mark && b.mark;
    });
    // A patient gets this row above the sorted entries, so the empty message can appear only for
    // staff.
    if (person.isPatient()) {
        QLabel* line = nullptr;
        columnOf(content)->addWidget(entryRow(content, QStringLiteral("Checked in"), false, false, colors, &line));
        line->setText(clockTime(person.since()));
    } else if (history.isEmpty()) {
        faintLine(content, QStringLiteral("Nothing yet today."), colors);
    }
    for (const HistoryEntry& e : history) {
        QLabel* line = nullptr;
        columnOf(content)->addWidget(entryRow(content, e.label, e.live, e.mark, colors, &line));
        if (e.live) {
            const Timestamp start = e.at;
            _liveLabel(line, [start](Timestamp now) {
                return QStringLiteral("since ") + clockTime(start) + QStringLiteral(" · ") + elapsedClock(start, now);
            });
        } else {
            line->setText(e.line);
        }
    }
}

// The header with the close button is built before the list is checked, so the chooser can be
// closed even when there is nobody to find.
void RoomListPane::_locate(QWidget* content) {
    const ListColors& colors = _ctx.colors;
    RoomListActions* actions = &_ctx.actions;
    auto* header = new QWidget(content);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(smallCapsLabel(QStringLiteral("Locate"), colors.muted, header), 1);
    auto* close = new CorvButton(QStringLiteral("×"), styleOf(ListStyle::normal), header);
    close->setObjectName(QStringLiteral("room-list-locate-close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFontSize(16);
    close->setMinHeight(32);
    close->setFixedSize(40, 32);
    close->setOnPressed([actions] { actions->closeLocate(); });
    h->addWidget(close);
    columnOf(content)->addWidget(header);
    const QList<Presence> people = locatable(_ctx.build.live, _ctx.in, _ctx.now());
    if (people.isEmpty()) {
        faintLine(content, QStringLiteral("Nobody to find yet."), colors);
        return;
    }
    const QString noun = listNoun(this);
    // Called only inside this method, so it may capture by reference. The chip handlers outlive
    // the method and therefore copy the person and the actions pointer.
    auto chipsFor = [&](bool staff, const QString& heading) {
        QList<QWidget*> chips;
        for (const Presence& p : people) {
            if (p.isStaff() != staff) continue;
            CorvButton* chip = makeChoiceChip(models::personLabel(p, noun), _ctx.state.locatedKey == p.key(),
                                              [actions, p] { actions->pickLocated(p); });
            chip->setObjectName(QStringLiteral("room-list-locate-") + p.key());
            chips << chip;
        }
        // A group without people gets neither a gap nor a heading.
        if (chips.isEmpty()) return;
        columnOf(content)->addSpacing(kSectionGap);
        QWidget* box = makeChips(heading, chips, colors, content);
        box->layout()->setContentsMargins(0, 0, 0, 0);
        columnOf(content)->addWidget(box);
    };
    // Staff come first here although locatable sorts patients first; each call picks its own group
    // and keeps the order within it.
    chipsFor(true, QStringLiteral("Staff"));
    chipsFor(false, listNounPlural(this));
}

}  // namespace corvane::widgets::room_list
