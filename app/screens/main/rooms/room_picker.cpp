/*
 * Builds the panel for the picked room: headed sections of buttons, made from what
 * RoomStateActions and its recorder hold. The widget keeps no room state of its own; refresh()
 * drops the content and builds it anew when the pick, the options or the recorder change, or when
 * the width no longer matches the last build. A build first computes _geometry, which then sizes
 * the buttons and decides whether people come above the room states. A click calls into
 * RoomStateActions, whose signals lead back to refresh(), so handlers copy what they need and use
 * nothing of the picker.
 */
#include "screens/main/rooms/room_picker.h"

#include "models/layout/account_settings.h"
#include "models/people/presence_map.h"
#include "platform/unawaited_task.h"
#include "screens/main/rooms/room_state_actions.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/accessible_press.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::screens {

using models::Presence;
using models::RoomStateButton;

namespace {

constexpr int kSectionGap = 16;

// A small megaphone in the corner of a state that alerts.
class AlertMark final : public QWidget {
public:
    explicit AlertMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("alert-mark"));
        // Clicks on the mark must reach the button beneath it, or that corner of the button would
        // be dead.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(16, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        p.drawRect(QRectF(1, 5, 3, 4));
        QPainterPath horn;
        horn.moveTo(4, 5);
        horn.lineTo(11, 1);
        horn.lineTo(11, 13);
        horn.lineTo(4, 9);
        horn.closeSubpath();
        p.drawPath(horn);
        p.drawRect(QRectF(12.5, 5.5, 2, 3));
    }
};

// A picker button a screen reader presses as a click does; a choice (a person,
// a patient's state, a timer length) says whether it is the chosen one.
class PickerButton final : public ui::ThemedButton, public widgets::AccessiblePress {
public:
    // `chosen` has three cases: true and false belong to a choice and are reported to a screen
    // reader as its checked state; nullopt marks a plain action, which has none. The accent style
    // is used for true alone.
    PickerButton(const QString& text, std::optional<bool> chosen, int maxPixels, QWidget* parent)
        : ui::ThemedButton(text, chosen.value_or(false) ? &ui::accentStyle : &ui::neutralStyle, maxPixels, 11, parent),
          _chosen(chosen) {
        setProperty("selected", chosen.value_or(false));
    }

    void accessiblePress() override { click(); }
    std::optional<bool> accessibleChecked() const override { return _chosen; }

private:
    std::optional<bool> _chosen;
};

ui::ThemedButton* button(const QString& key, const QString& text, std::optional<bool> chosen, double width, int height,
                         int maxPixels, QWidget* parent) {
    auto* b = new PickerButton(text, chosen, maxPixels, parent);
    b->setObjectName(key);
    // int() rounds the width down so that a row still fits: 500 wide in 3 columns gives 161.33,
    // and three buttons of 161 with two gaps of 8 take 499, where 162 would take 502. Widths under
    // 40 are raised to 40.
    b->setFixedSize(std::max(40, int(width)), height);
    return b;
}

}  // namespace

RoomPicker::RoomPicker(RoomStateActions& actions, QWidget* parent) : QScrollArea(parent), _actions(actions) {
    setObjectName(QStringLiteral("room-picker"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    connect(&_actions, &RoomStateActions::pickChanged, this, &RoomPicker::refresh);
    connect(&_actions, &RoomStateActions::optionsChanged, this, &RoomPicker::refresh);
    connect(&_actions.recorder(), &services::RoomStateRecorder::changed, this, &RoomPicker::refresh);
    refresh();
}

RoomPicker::~RoomPicker() = default;

QStringList RoomPicker::headings() const {
    QStringList out;
    if (!_content) return out;
    // Finds the labels by the object name _section() gives them. They are children of _content
    // made from top to bottom, so child order is display order.
    for (const QLabel* label : _content->findChildren<QLabel*>(QStringLiteral("picker-heading"))) out << label->text();
    return out;
}

void RoomPicker::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Not from inside the resize: a rebuild can show the scroll bar, which resizes again.
    if (viewport()->width() == _builtWidth || _refreshQueued) return;
    // Further resizes before the queued call runs are folded into it. With `this` as its context,
    // Qt drops the call if the picker is destroyed first.
    _refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh(), so that a resize caused by the rebuild itself can queue
            // another check. The width is compared again because a refresh may have run since, or
            // the width may have come back.
            _refreshQueued = false;
            if (viewport()->width() != _builtWidth) refresh();
        },
        Qt::QueuedConnection);
}

RoomPickerInputs RoomPicker::_inputsFor(const QString& room, int stateButtons, int people, bool chosen) const {
    RoomPickerInputs in;
    in.width = viewport()->width();
    in.height = viewport()->height();
    // The window, not the viewport, decides what is compact: a picker 400 wide in a window of 1200
    // by 800 still gets the full state buttons.
    const QWidget* top = window();
    in.compactWindow = top && (top->height() < 500 || top->width() < 600);
    in.stateButtons = stateButtons;
    in.people = people;
    in.personChosen = chosen;
    // The room itself is no move target: 6 recorded rooms that include it leave 5, while a room
    // the recorder doesn't list takes nothing off.
    in.otherRooms =
        std::max(0, int(_actions.recorder().rooms().size()) - (_actions.recorder().rooms().contains(room) ? 1 : 0));
    in.timerLengths = int(_actions.roomTimers().size());
    in.roomHasTimer = _actions.roomTimerOf(room).has_value();
    return in;
}

ui::FlowLayout* RoomPicker::_section(QVBoxLayout* column, const QString& heading) {
    auto* label = new QLabel(heading, _content);
    label->setObjectName(QStringLiteral("picker-heading"));
    QFont f = ui::textFont(ui::TextStyle::small, label->font(), QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, ui::AppThemeLookup::of(this).surfaces().textSecondary);
    label->setPalette(muted);
    column->addWidget(label);
    auto* holder = new QWidget(_content);
    auto* flow = new ui::FlowLayout(holder, kRoomGap, kRoomGap);
    column->addWidget(holder);
    return flow;
}

void RoomPicker::refresh() {
    // Recorded before building, as the width this build is made for: a scroll bar that appears on
    // setWidget() then shows up in resizeEvent() as a difference and leads to one more rebuild.
    _builtWidth = viewport()->width();
    // A button of the old content may be the one whose click got here: it goes later.
    if (QWidget* old = takeWidget()) old->deleteLater();
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("room-picker-content"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With no room picked the content stays an empty widget.
    if (const std::optional<QString> picked = _actions.pickedRoom()) _addRoom(column, *picked);
    // Shown once built, so the scroll area lays it out once.
    setWidget(_content);
    // QScrollArea::setWidget() turns the widget's background fill on, so turning it off has to
    // come after it.
    _content->setAutoFillBackground(false);
}

void RoomPicker::_addRoom(QVBoxLayout* column, const QString& room) {
    const QList<RoomStateButton> states = _actions.roomStateButtonsFor(room);
    const QList<Presence> people = _actions.peopleIn(room);
    std::optional<Presence> chosen;
    // A picked id that is not among the people in this room counts as no choice, so the room
    // states and timers are shown.
    for (const Presence& p : people)
        if (_actions.pickedPresenceId() == p.key()) chosen = p;
    // Has to precede the sections: _button() and the state and timer builders read their sizes
    // from _geometry.
    _geometry = roomPickerGeometry(_inputsFor(room, int(states.size()), int(people.size()), chosen.has_value()));
    const Presence* person = chosen ? &*chosen : nullptr;

    if (_geometry.peopleFirst) _addPeople(column, room, people, person);
    if (!person) _addRoomStates(column, room, states);
    // With a person chosen peopleFirst is true, so this branch runs when nobody is chosen and the
    // room states, not fitting below the people, went above them.
    if (!_geometry.peopleFirst) {
        column->addSpacing(kSectionGap);
        _addPeople(column, room, people, person);
    }
    if (!person) {
        column->addSpacing(kSectionGap);
        _addTimers(column, room);
        column->addSpacing(kSectionGap);
    }
    column->addStretch(1);
}

ui::ThemedButton* RoomPicker::_button(const QString& key, const QString& text, std::optional<bool> chosen) {
    return button(key, text, chosen, _geometry.buttonWidth, 44, 16, _content);
}

void RoomPicker::_addPeople(QVBoxLayout* column, const QString& room, const QList<Presence>& people,
                            const Presence* chosen) {
    // Handlers capture this pointer and copies, not the picker or references into `people`, since
    // the click may rebuild the content and the started task can outlast both.
    RoomStateActions* actions = &_actions;
    const QString noun = _actions.personNoun();
    ui::FlowLayout* flow = _section(column, QStringLiteral("In ") + room);
    for (const Presence& p : people) {
        // Staff show their name alone. A patient's waiting time is worked out at the build and
        // stays as it is until the next refresh().
        const QString text =
            p.isStaff() ? p.name() : models::personLabel(p, noun) + QStringLiteral(" · ") + _actions.waitedWordsFor(p);
        auto* b = _button(QStringLiteral("card-person-") + p.key(), text, chosen && chosen->key() == p.key());
        const QString key = p.key();
        connect(b, &QAbstractButton::clicked, actions, [actions, key] { actions->togglePerson(key); });
        flow->addWidget(b);
    }
    auto* add = _button(QStringLiteral("card-add-patient"), QStringLiteral("+ Add ") + noun.toLower());
    connect(add, &QAbstractButton::clicked, actions, [actions, room] {
        platform::startUnawaited(actions->addPatientTo(room), QStringLiteral("room picker: addPatientTo"));
    });
    flow->addWidget(add);
    if (!people.isEmpty()) {
        auto* all = _button(QStringLiteral("card-clear-all"), QStringLiteral("Remove all (%1)").arg(people.size()));
        // Carries the list this build was made from, the same people the number on the button
        // counts.
        connect(all, &QAbstractButton::clicked, actions, [actions, people] {
            platform::startUnawaited(actions->removeFromRoom(people), QStringLiteral("room picker: removeFromRoom"));
        });
        flow->addWidget(all);
    }
    if (chosen) _addPersonActions(column, room, *chosen);
}

void RoomPicker::_addPersonActions(QVBoxLayout* column, const QString& room, const Presence& person) {
    RoomStateActions* actions = &_actions;
    const QString name = person.isStaff() ? person.name() : models::personLabel(person, _actions.personNoun());
    const QList<RoomStateButton> patientStates = _actions.patientButtons();
    if (person.isPatient() && !patientStates.isEmpty()) {
        ui::FlowLayout* stateFlow = _section(column, QStringLiteral("Set %1 to").arg(name));
        for (const RoomStateButton& state : patientStates) {
            // Countdowns are in seconds and the caption in whole minutes: 900 reads as "15 min".
            const QString text =
                state.countdown()
                    ? QStringLiteral("%1 · %2 min").arg(state.label()).arg(state.countdown()->count() / 60)
                    : state.label();
            auto* b = _button(QStringLiteral("card-pstate-") + state.id(), text, person.state() == state.id());
            connect(b, &QAbstractButton::clicked, actions, [actions, person, state] {
                platform::startUnawaited(actions->setPatientStateFromCard(person, state),
                                         QStringLiteral("room picker: setPatientStateFromCard"));
            });
            stateFlow->addWidget(b);
        }
    }
    QStringList otherRooms = _actions.recorder().rooms();
    otherRooms.removeAll(room);
    ui::FlowLayout* moveFlow = _section(column, QStringLiteral("Move %1 to").arg(name));
    for (const QString& other : otherRooms) {
        auto* b = _button(QStringLiteral("card-move-") + other, other);
        connect(b, &QAbstractButton::clicked, actions, [actions, person, other] {
            platform::startUnawaited(actions->moveFromCard(person, other), QStringLiteral("room picker: moveFromCard"));
        });
        moveFlow->addWidget(b);
    }
    // labelPatient() names patients, so staff get no rename button.
    if (person.isPatient()) {
        auto* rename = _button(QStringLiteral("card-label-") + person.key(), QStringLiteral("Rename…"));
        connect(rename, &QAbstractButton::clicked, actions, [actions, person] {
            platform::startUnawaited(actions->labelPatient(person), QStringLiteral("room picker: labelPatient"));
        });
        moveFlow->addWidget(rename);
    }
    auto* remove = _button(QStringLiteral("card-clear-") + person.key(), QStringLiteral("Remove"));
    // Shares removeFromRoom() with the remove-all button: a patient is checked out, a staff member
    // is moved to no room.
    connect(remove, &QAbstractButton::clicked, actions, [actions, person] {
        platform::startUnawaited(actions->removeFromRoom({person}), QStringLiteral("room picker: removeFromRoom"));
    });
    moveFlow->addWidget(remove);
}

void RoomPicker::_addRoomStates(QVBoxLayout* column, const QString& room, const QList<RoomStateButton>& states) {
    RoomStateActions* actions = &_actions;
    ui::FlowLayout* flow = _section(column, QStringLiteral("Set %1 to").arg(room));
    for (const RoomStateButton& state : states) {
        // Room states are given as actions, without a chosen flag, so none is marked as the
        // current one.
        auto* b = button(QStringLiteral("card-state-") + state.id(), state.label(), std::nullopt,
                         _geometry.stateButtonWidth, _geometry.stateButtonHeight, 20, _content);
        if (state.alerts()) {
            auto* mark = new AlertMark(b);
            // Relies on the button having its final size already, set in button(): on one 200 wide
            // the mark starts at 200 - 16 - 6 = 178.
            mark->move(b->width() - mark->width() - 6, 5);
        }
        connect(b, &QAbstractButton::clicked, actions, [actions, room, state] {
            platform::startUnawaited(actions->setRoomState(room, state), QStringLiteral("room picker: setRoomState"));
        });
        flow->addWidget(b);
    }
}

void RoomPicker::_addTimers(QVBoxLayout* column, const QString& room) {
    RoomStateActions* actions = &_actions;
    const double width = _geometry.timerButtonWidth;
    ui::FlowLayout* flow = _section(column, QStringLiteral("Timer"));
    const std::optional<std::chrono::seconds> current = _actions.roomTimerOf(room);
    for (const int seconds : _actions.roomTimers()) {
        // The comparison is exact, so a running custom length, say 420 s when that isn't in the
        // list, lights no button; the stop button below still shows that a timer is set.
        auto* b = button(QStringLiteral("card-timer-%1").arg(seconds), models::roomTimerWords(seconds),
                         bool(current) && current->count() == seconds, width, 44, 16, _content);
        connect(b, &QAbstractButton::clicked, actions, [actions, room, seconds] {
            platform::startUnawaited(actions->setRoomTimer(room, std::chrono::seconds(seconds)),
                                     QStringLiteral("room picker: setRoomTimer"));
        });
        flow->addWidget(b);
    }
    auto* custom =
        button(QStringLiteral("card-timer-custom"), QStringLiteral("Custom…"), std::nullopt, width, 44, 16, _content);
    connect(custom, &QAbstractButton::clicked, actions, [actions, room] {
        platform::startUnawaited(actions->customRoomTimer(room), QStringLiteral("room picker: customRoomTimer"));
    });
    flow->addWidget(custom);
    if (current) {
        auto* stop = _button(QStringLiteral("card-timer-stop"), QStringLiteral("Stop timer"));
        // An empty length tells setRoomTimer() to keep the room's state and drop the timer.
        connect(stop, &QAbstractButton::clicked, actions, [actions, room] {
            platform::startUnawaited(actions->setRoomTimer(room, std::nullopt),
                                     QStringLiteral("room picker: setRoomTimer"));
        });
        flow->addWidget(stop);
    }
}

}  // namespace corvane::screens
