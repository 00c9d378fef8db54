// The side pane's frame and its use-mode room pane: the quick replies on top,
// the room's state and age, composing a page for the room, the state chips and
// who has been in the room today.

#include "widgets/floor/plan/floor_plan_view.h"

#include "models/people/presence_map.h"
#include "models/rooms/room_state_defaults.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/held_press.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane::widgets {

using namespace floor;

// Made afresh for each build, so the colours and the width are those of the moment. The cast is
// there because the theme lookup takes a non-const widget, while these helpers are const.
PaneKit FloorPlanView::_kit() const {
    return PaneKit{FloorColors::of(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this))), _s.paneWidth};
}

QString FloorPlanView::_noun() const {
    return models::personNoun(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)).pack());
}

QString FloorPlanView::_nounPlural() const {
    return models::personNounPlural(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)).pack());
}

// Gathers what the pane's content depends on, for _buildPane() to compare with the key it built
// last. Anything new that a pane builder reads from the selection or the theme has to be added
// here, or the pane would keep showing the old value. The time is left out on purpose: labels that
// age are moved on by _tickPane().
FloorPlanView::PaneKey FloorPlanView::_paneKey() const {
    PaneKey key;
    key.data = _dataGen;
    key.selectedName = _s.selectedName;
    key.selectedPerson = _s.selectedPerson;
    key.composeWho = _s.composeWho;
    key.composeWhat = _s.composeWhat;
    key.locatedKey = _s.locatedKey;
    key.selectedDoorOf = _s.selectedDoorOf;
    key.selectedDoor = _s.selectedDoor;
    key.locating = _s.locating;
    key.design = design();
    key.paneWidth = _s.paneWidth;
    key.pack = int(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)).pack());
    return key;
}

// Looks among the placed people first, then falls back to the staff roster. An empty result is no
// error: _buildPane() then goes on to the selected room or hallway.
std::optional<models::Presence> FloorPlanView::_selectedPresence() const {
    if (!_s.selectedPerson) return std::nullopt;
    const auto it = _data.people.constFind(*_s.selectedPerson);
    if (it != _data.people.constEnd()) return *it;
    // A listed staff member who was never placed can still be selected.
    if (_s.selectedPerson->startsWith(QStringLiteral("s:"))) {
        // Drops the two characters of the prefix, so "s:Ann" gives "Ann". The roster check keeps a
        // key whose name is no longer listed from getting a made-up presence.
        const QString name = _s.selectedPerson->mid(2);
        if (_allStaff().contains(name)) return syntheticStaff(name, _now());
    }
    return std::nullopt;
}

// Rebuilds the whole pane when its key has changed: the old widgets go, the quick replies and one
// inner pane come in, and a label field being typed in gets its focus back.
void FloorPlanView::_buildPane() {
    if (!paneShown()) {
        // Without a key the next call builds again, even if nothing else has changed by the time
        // the pane is shown.
        _builtPane.reset();
        return;
    }
    const PaneKey key = _paneKey();
    if (_builtPane == key) return;
    // A control held down keeps its pane until it is let go: its tap comes on release.
    if (_builtPane && deferWhilePressed(_paneBody, this, [this] { _build(); })) return;
    // Recorded after the deferral above, not before it: the deferred _build() has to find the old
    // key here, or it would take the pane as up to date and skip the rebuild.
    _builtPane = key;
    // A rebuilt label field keeps the typing: focus and cursor move to the new one.
    QLineEdit* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Read before the old widgets are hidden, as hiding a field takes its focus away. A line edit
    // outside the pane does not count as typing here.
    const bool wasTyping = typing && _paneBody->isAncestorOf(typing);
    const int cursor = wasTyping ? typing->cursorPosition() : 0;
    // The new field is another object, so the object name is what links it to the old one.
    const QString typingIn = wasTyping ? typing->objectName() : QString();
    // These updates write to the labels about to go. They are cleared before the builders below
    // add their own.
    _live.clear();
    auto* column = static_cast<QVBoxLayout*>(_paneBody->layout());
    // Taking an item makes it ours to delete, and deleting it leaves its widget alone, so the
    // widget is dealt with apart. Items without a widget, such as the closing stretch of the last
    // build, are just deleted.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The widget stays a child of the pane body until the event loop deletes it. Hiding it
            // keeps it from showing beside its successor, and from being taken for the new field
            // when the focus is restored below.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const PaneKit kit = _kit();
    column->setSpacing(0);
    QWidget* replies = _data.quickReplyLabels.isEmpty() ? nullptr : _paneReplies(kit);
    QWidget* inner = nullptr;
    // The first match wins: finding people, then the selected person, then the selected room or
    // hallway, then the floor's own pane while designing. Outside design mode with nothing
    // selected, inner stays null and the pane holds the quick replies at most.
    if (_s.locating) {
        inner = _paneLocate(kit);
    } else if (const auto person = _selectedPresence()) {
        inner = _panePerson(kit, *person);
    } else if (const auto element = _s.selectedName ? _data.plan.byName(*_s.selectedName) : std::nullopt) {
        // In use mode a hallway gets the same pane as a room; the two differ while designing.
        if (!design())
            inner = _paneRoomLocked(kit, *element);
        else
            inner = element->isHall() ? _paneHall(kit, *element) : _paneRoom(kit, *element);
    } else if (design()) {
        inner = _paneFloor(kit);
    }
    // Shown at once, not at the next turn of the event loop as a layout would.
    for (QWidget* part : {replies, inner})
        if (part) {
            column->addWidget(part);
            part->show();
        }
    // Takes up the spare height, so the parts stay at the top at their own size.
    column->addStretch(1);
    if (wasTyping)
        for (QLineEdit* field : _paneBody->findChildren<QLineEdit*>(typingIn))
            if (field->isVisibleTo(_paneBody)) {
                field->setFocus();
                // The new text may be shorter than the old one: a cursor at 8 in a text of 5
                // characters lands at 5.
                field->setCursorPosition(std::min(cursor, int(field->text().size())));
            }
}

// Runs the updates the builders left in _live, which set the text of labels in place. No widget is
// replaced, so focus and a held press are not disturbed.
void FloorPlanView::_tickPane() {
    for (const auto& update : _live) update();
}

// Builds one button per label with a thin line under them. _buildPane() calls it when there is at
// least one label.
QWidget* FloorPlanView::_paneReplies(const PaneKit& kit) {
    QList<QWidget*> items;
    for (const QString& label : _data.quickReplyLabels) {
        auto* button = new CorvButton(label, paneStyleFor(PaneStyle::secondary));
        button->setObjectName(QStringLiteral("floor-quick-reply"));
        button->setFontSize(15);
        button->setMinFontSize(12);
        button->setFontWeight(QFont::DemiBold);
        button->setMinHeight(56);
        button->setFixedWidth(int(kit.fullWidth()));
        // The button keeps its own copies of the action and the label, so a press does not read
        // _data, which may have changed since. With no action set the press does nothing.
        auto reply = _data.onQuickReply;
        button->setOnPressed([reply, label] {
            if (reply) launchFloorAction(reply(label));
        });
        items << button;
    }
    QWidget* section = kit.section(QStringLiteral("QUICK REPLY"), kit.column(items, 6));
    section->layout()->setContentsMargins(0, 0, 0, 14);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // The line's colour is the palette's Window role, which a plain frame fills in when auto fill
    // is on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kit.colors.border);
    line->setPalette(palette);
    section->layout()->addItem(new QSpacerItem(0, 2));
    section->layout()->addWidget(line);
    section->setObjectName(QStringLiteral("floor-pane-replies"));
    return section;
}

// Puts together title, message composing, state chips and history. The composing part needs both
// host callbacks and is left out if either is missing. The choices made there are kept in _s and
// are part of the pane key, so a rebuilt pane shows them again.
QWidget* FloorPlanView::_paneRoomLocked(const PaneKit& kit, const models::FloorElement& element) {
    const QString room = element.name();
    const QList<models::RoomStateButton> buttons = _buttonsFor(room);
    const auto entryIt = _data.roomStates.constFind(room);
    // A copy rather than a pointer into the hash, because the subtitle's update below keeps it
    // after this method has returned.
    const std::optional<models::RoomStateEntry> entry =
        entryIt != _data.roomStates.constEnd() ? std::optional(*entryIt) : std::nullopt;
    QList<QWidget*> parts;
    QLabel* subtitle = nullptr;
    QWidget* title = kit.title(room, roomPaneSubtitle(entry, buttons, _now()), [this] { deselect(); });
    subtitle = title->findChild<QLabel*>(QStringLiteral("floor-pane-subtitle"));
    if (entry && subtitle) {
        // Becomes null if the label is deleted first, and the update then does nothing.
        QPointer<QLabel> live(subtitle);
        // Entry and buttons are held by value and the time is read anew at each tick, so the age
        // moves on without a rebuild.
        _live.push_back([this, live, entry, buttons] {
            if (live) live->setText(roomPaneSubtitle(entry, buttons, _now()));
        });
    }
    parts << title;

    if (_data.composeOptionsFor && _data.onSendFromPlan) {
        const FloorComposeOptions options = _data.composeOptionsFor(room);
        QList<QWidget*> whoChips;
        for (const FloorComposeWho& who : options.who) {
            const QString value = who.who;
            // An unset choice equals no value, so before the first tap no chip is marked, not even
            // one whose value is an empty string.
            CorvButton* chip = kit.chip(
                composeWhoLabel(who), _s.composeWho == value,
                [this, value] {
                    _s.composeWho = value;
                    _changed();
                },
                std::nullopt, kit.fullWidth());
            chip->setObjectName(QStringLiteral("floor-compose-who"));
            whoChips << chip;
        }
        parts << kit.section(QStringLiteral("CALL · WHO"), kit.wrap(whoChips));
        QList<QWidget*> whatChips;
        for (const QString& value : options.what) {
            const bool selected = _s.composeWhat == value;
            CorvButton* chip = kit.chip(
                value, selected,
                [this, value] {
                    _s.composeWhat = value;
                    _changed();
                },
                selected ? PaneStyle::selected : PaneStyle::secondary);
            chip->setObjectName(QStringLiteral("floor-compose-what"));
            whatChips << chip;
        }
        parts << kit.section(QStringLiteral("CALL · WHAT"), kit.wrap(whatChips));
        auto* send = new CorvButton(sendLabel(_s.composeWho, _s.composeWhat), paneStyleFor(PaneStyle::send));
        send->setObjectName(QStringLiteral("floor-send"));
        send->setFontSize(15);
        send->setMinFontSize(12);
        send->setFontWeight(QFont::DemiBold);
        send->setMinHeight(44);
        send->setFixedWidth(int(kit.fullWidth()));
        // Sending needs both choices. With one missing, the button is disabled and gets no
        // handler.
        const bool ready = _s.composeWho && _s.composeWhat;
        send->setEnabled(ready);
        if (ready)
            send->setOnPressed([this, room] {
                // The handler reads the choices at the time of the press, not of the build, so
                // they are checked again before they are dereferenced.
                if (!_s.composeWho || !_s.composeWhat) return;
                // Who, what and the callback are copied before deselect(), which changes the
                // selection state they belong to. The message then goes out with the values the
                // button showed.
                const QString who = *_s.composeWho;
                const QString what = *_s.composeWhat;
                auto sendFromPlan = _data.onSendFromPlan;
                deselect();
                if (sendFromPlan) launchFloorAction(sendFromPlan(room, who, what));
            });
        auto* sendBox = kit.column({send}, 0);
        sendBox->layout()->setContentsMargins(0, 12, 0, 0);
        parts << sendBox;
        QLabel* hint = kit.hint(sendHint(_s.composeWho, _s.composeWhat, room));
        hint->setObjectName(QStringLiteral("floor-send-hint"));
        parts << hint;
    }

    QList<QWidget*> stateChips;
    for (const models::RoomStateButton& button : buttons) {
        // A room without an entry has no chip marked, though its state can still be set.
        const bool selected = entry && entry->stateId() == button.id();
        auto set = _data.onSetRoomState;
        stateChips << kit.stateChip(button, selected, [set, room, button] {
            if (set) launchFloorAction(set(room, button));
        });
    }
    parts << kit.section(QStringLiteral("STATE"), kit.wrap(stateChips));
    parts << _paneRoomHistory(kit, room);
    QWidget* pane = kit.column(parts, 0);
    pane->setObjectName(QStringLiteral("floor-room-pane"));
    return pane;
}

// Lists up to kRoomHistoryRows stays as a name over a line of times. A stay that is still going on
// gets a live line and stronger type, an ended one a fixed span.
QWidget* FloorPlanView::_paneRoomHistory(const PaneKit& kit, const QString& room) {
    const QList<RoomStay> stays = roomStays(_data.people, room);
    const QString noun = _noun();
    QList<QWidget*> rows;
    for (int i = 0; i < std::min(int(stays.size()), kRoomHistoryRows); ++i) {
        const RoomStay& stay = stays[i];
        // A stay without an end time is still going on.
        const bool current = !stay.to;
        QLabel* name = kit.text(models::personLabel(stay.person, noun), 12.5, current ? 600 : 400, kit.colors.ink);
        QLabel* detail = nullptr;
        if (current) {
            const models::Timestamp from = stay.from;
            // Used for the first text and for each tick, so the two cannot differ in form. It
            // holds the start time by value, since the list of stays ends with this method.
            const auto line = [this, from] {
                return QStringLiteral("since ") + clockTime(from) + QStringLiteral(" · ") + elapsedClock(from, _now());
            };
            detail = kit.text(line(), 12.5, 700, kit.colors.ink, true);
            QPointer<QLabel> live(detail);
            _live.push_back([live, line] {
                if (live) live->setText(line());
            });
        } else {
            // An end before the start counts as zero length. The span is in milliseconds and the
            // text helper is given microseconds: 90 seconds is 90000 here and 90000000 there.
            const qint64 ms = std::max<qint64>(0, stay.to->msecs() - stay.from.msecs());
            detail = kit.text(clockTime(stay.from) + QStringLiteral(" to ") + clockTime(*stay.to) +
                                  QStringLiteral(" · ") + shortSpan(std::chrono::microseconds(ms * 1000)),
                              12, 400, kit.colors.mutedText);
        }
        QWidget* row = kit.column({name, detail}, 0);
        row->setObjectName(QStringLiteral("floor-history-row"));
        rows << row;
    }
    // Counts the stays left out: three more than the limit reads "and 3 more". At exactly the
    // limit there is no such row.
    if (stays.size() > kRoomHistoryRows) {
        QLabel* more = kit.text(
            QStringLiteral("and ") + QString::number(stays.size() - kRoomHistoryRows) + QStringLiteral(" more"), 12,
            400, kit.colors.mutedText);
        more->setObjectName(QStringLiteral("floor-history-more"));
        rows << more;
    }
    if (stays.isEmpty()) {
        QLabel* none = kit.text(QStringLiteral("Nobody has been here yet."), 12, 400, kit.colors.faintText);
        none->setObjectName(QStringLiteral("floor-history-empty"));
        rows << none;
    }
    return kit.section(QStringLiteral("HISTORY"), kit.column(rows, 6));
}

}  // namespace corvane::widgets
