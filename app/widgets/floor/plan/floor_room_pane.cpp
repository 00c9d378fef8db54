/*
 * Builds a room's pane once, from the plan state as it stands at construction. Presses go out
 * through the selection commands or the host's callbacks, so nothing chosen is stored in the pane;
 * a changed selection shows when the side pane builds a new one. Only the clock texts change in
 * place: the title and the history put closures into the shared live list, which the side pane
 * runs on its tick and clears before each rebuild.
 */
#include "widgets/floor/plan/floor_room_pane.h"

#include "models/people/presence_map.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_plan_scene.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::widgets::floor {

// Only the element's name is kept, so the element need not outlive the constructor. The roles and
// the live list are held by reference and must outlive the pane.
FloorRoomPane::FloorRoomPane(Roles roles, const PaneKit& kit, PaneLiveTexts& live, const models::FloorElement& element)
    : _roles(roles), _kit(kit), _live(live), _room(element.name()) {
    const FloorViewData& data = _roles.state.data();
    const QList<models::RoomStateButton> buttons = _roles.state.scene().buttonsFor(_room);
    const auto entryIt = data.roomStates.constFind(_room);
    // A room without a recorded state gives no entry: its subtitle then gets no live update and no
    // state chip is marked as selected.
    const std::optional<models::RoomStateEntry> entry =
        entryIt != data.roomStates.constEnd() ? std::optional(*entryIt) : std::nullopt;
    QList<QWidget*> parts;
    parts << _title(entry, buttons);
    // Both callbacks are needed to compose a page. _compose() calls composeOptionsFor without
    // testing it again, so this check is its precondition.
    if (_roles.pages.composeOptionsFor && _roles.pages.onSendFromPlan) parts << _compose();
    parts << _states(entry, buttons);
    parts << _history();
    layOutColumn(this, parts, 0);
    setObjectName(QStringLiteral("floor-room-pane"));
}

QWidget* FloorRoomPane::_title(const std::optional<models::RoomStateEntry>& entry,
                               const QList<models::RoomStateButton>& buttons) {
    const FloorPlanState& state = _roles.state;
    FloorSelectionCommands& selecting = _roles.select;
    QWidget* title =
        _kit.title(_room, roomPaneSubtitle(entry, buttons, state.now()), [&selecting] { selecting.deselect(); });
    QLabel* subtitle = title->findChild<QLabel*>(QStringLiteral("floor-pane-subtitle"));
    if (entry && subtitle) {
        // The closure can still be in the live list when the label is deleted, so it holds a
        // QPointer and does nothing once that is null. The entry and the buttons are copied
        // because they are locals of the constructor.
        QPointer<QLabel> live(subtitle);
        _live.push_back([&state, live, entry, buttons] {
            if (live) live->setText(roomPaneSubtitle(entry, buttons, state.now()));
        });
    }
    return title;
}

// A chip press only changes the view's selection, and the rebuild that follows runs this again.
// That is how the selected chips, the send label, its enabled state and the hint stay in step.
QList<QWidget*> FloorRoomPane::_compose() {
    const FloorPlanState& state = _roles.state;
    const FloorPageActions& pages = _roles.pages;
    FloorSelectionCommands& selecting = _roles.select;
    const PaneKit& kit = _kit;
    const FloorSelection& selection = state.selection();
    const FloorComposeOptions options = pages.composeOptionsFor(_room);
    QList<QWidget*> parts;
    QList<QWidget*> whoChips;
    for (const FloorComposeWho& who : options.who) {
        const QString value = who.who;
        // An unset choice compares unequal to any value, so no chip is selected until one is
        // picked.
        CorvButton* chip = kit.choiceChip(
            composeWhoLabel(who), selection.composeWho == value,
            [&selecting, value] { selecting.setComposeWho(value); }, std::nullopt, kit.fullWidth());
        chip->setObjectName(QStringLiteral("floor-compose-who"));
        whoChips << chip;
    }
    parts << kit.section(QStringLiteral("CALL · WHO"), kit.wrap(whoChips));
    QList<QWidget*> whatChips;
    for (const QString& value : options.what) {
        const bool selected = selection.composeWhat == value;
        CorvButton* chip = kit.choiceChip(
            value, selected, [&selecting, value] { selecting.setComposeWhat(value); },
            selected ? PaneStyle::selected : PaneStyle::secondary);
        chip->setObjectName(QStringLiteral("floor-compose-what"));
        whatChips << chip;
    }
    parts << kit.section(QStringLiteral("CALL · WHAT"), kit.wrap(whatChips));
    auto* send = new CorvButton(sendLabel(selection.composeWho, selection.composeWhat), paneStyleFor(PaneStyle::send));
    send->setObjectName(QStringLiteral("floor-send"));
    send->setFontSize(15);
    send->setMinFontSize(12);
    send->setFontWeight(QFont::DemiBold);
    send->setMinHeight(44);
    send->setFixedWidth(int(kit.fullWidth()));
    // Both halves must be chosen; with only a WHO, the button is disabled and gets no handler.
    const bool ready = selection.composeWho && selection.composeWhat;
    send->setEnabled(ready);
    if (ready)
        send->setOnPressed([&state, &pages, &selecting, room = _room] {
            // The selection is read again at the press, not taken from build time. `now` refers to
            // the view's live selection, which deselect() changes, so both values are copied out
            // before that call.
            const FloorSelection& now = state.selection();
            if (!now.composeWho || !now.composeWhat) return;
            const QString who = *now.composeWho;
            const QString what = *now.composeWhat;
            auto sendFromPlan = pages.onSendFromPlan;
            selecting.deselect();
            if (sendFromPlan) launchFloorAction(sendFromPlan(room, who, what));
        });
    auto* sendBox = kit.column({send}, 0);
    sendBox->layout()->setContentsMargins(0, 12, 0, 0);
    parts << sendBox;
    QLabel* hint = kit.hint(sendHint(selection.composeWho, selection.composeWhat, _room));
    hint->setObjectName(QStringLiteral("floor-send-hint"));
    parts << hint;
    return parts;
}

// The selected chip is the one whose id matches the entry's state id. Each chip holds its own copy
// of the callback, the room name and the button, since the list it was built from does not outlive
// the build.
QWidget* FloorRoomPane::_states(const std::optional<models::RoomStateEntry>& entry,
                                const QList<models::RoomStateButton>& buttons) {
    QList<QWidget*> stateChips;
    for (const models::RoomStateButton& button : buttons) {
        const bool selected = entry && entry->stateId() == button.id();
        auto set = _roles.roomStates.onSetRoomState;
        stateChips << _kit.stateChip(button, selected, [set, room = _room, button] {
            if (set) launchFloorAction(set(room, button));
        });
    }
    return _kit.section(QStringLiteral("STATE"), _kit.wrap(stateChips));
}

// Lists the first kRoomHistoryRows stays in the order roomStays gives them, then a count of those
// left out.
QWidget* FloorRoomPane::_history() {
    const FloorPlanState& state = _roles.state;
    const FloorPaneLook& look = _roles.look;
    const PaneKit& kit = _kit;
    const QList<RoomStay> stays = roomStays(state.data().people, _room);
    const QString noun = look.noun();
    QList<QWidget*> rows;
    for (int i = 0; i < std::min(int(stays.size()), kRoomHistoryRows); ++i) {
        const RoomStay& stay = stays[i];
        // A stay without an end is still going on: it is drawn bolder and its elapsed time keeps
        // running.
        const bool current = !stay.to;
        QLabel* name =
            kit.text(models::personLabel(stay.person, noun), ui::TextStyle::meta, current ? 600 : 400, kit.colors.ink);
        QLabel* detail = nullptr;
        if (current) {
            const models::Timestamp from = stay.from;
            // One closure makes both the first text and each later one, so they cannot differ in
            // form. It copies the start time because the list of stays is gone when the tick runs
            // it.
            const auto line = [&state, from] {
                return QStringLiteral("since ") + clockTime(from) + QStringLiteral(" · ") +
                       elapsedClock(from, state.now());
            };
            detail = kit.text(line(), ui::TextStyle::meta, 700, kit.colors.ink, true);
            QPointer<QLabel> live(detail);
            _live.push_back([live, line] {
                if (live) live->setText(line());
            });
        } else {
            // An end before its start counts as zero: from 5000 ms to 4000 ms gives -1000, shown
            // as a span of 0. The span is passed on in microseconds, so 90000 ms becomes 90000000.
            const qint64 ms = std::max<qint64>(0, stay.to->msecs() - stay.from.msecs());
            detail = kit.text(clockTime(stay.from) + QStringLiteral(" to ") + clockTime(*stay.to) +
                                  QStringLiteral(" · ") + shortSpan(std::chrono::microseconds(ms * 1000)),
                              ui::TextStyle::small, 400, kit.colors.mutedText);
        }
        QWidget* row = kit.column({name, detail}, 0);
        row->setObjectName(QStringLiteral("floor-history-row"));
        rows << row;
    }
    // With two stays over the limit, this last row reads "and 2 more".
    if (stays.size() > kRoomHistoryRows) {
        QLabel* more = kit.text(
            QStringLiteral("and ") + QString::number(stays.size() - kRoomHistoryRows) + QStringLiteral(" more"),
            ui::TextStyle::small, 400, kit.colors.mutedText);
        more->setObjectName(QStringLiteral("floor-history-more"));
        rows << more;
    }
    if (stays.isEmpty()) {
        QLabel* none =
            kit.text(QStringLiteral("Nobody has been here yet."), ui::TextStyle::small, 400, kit.colors.faintText);
        none->setObjectName(QStringLiteral("floor-history-empty"));
        rows << none;
    }
    return kit.section(QStringLiteral("HISTORY"), kit.column(rows, 6));
}

}  // namespace corvane::widgets::floor
