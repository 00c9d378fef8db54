/*
 * Turns the hosting's state and its supplied functions into view inputs, and turns view callbacks
 * into account writes, people changes and page sends. A change of plan or register is stored in
 * its member, pushed to the views by refreshViews and then announced with floorChanged. User
 * actions take their count before the first wait, and the pass from that count goes with the
 * write. Staff actions run in order: register first, then the mark on the plan, then leaving the
 * room. After a wait, a life watch decides whether members may still be touched; work that must go
 * on uses copies held in its own frame.
 */
#include "screens/main/views/floor/plan_hosting.h"

#include "models/signals/signal_rules.h"
#include "platform/unawaited_task.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/views/floor/plan_send.h"
#include "services/boards/room_buttons.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"
#include "widgets/floor/floor_host_guard.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan_view_env.h"
#include "widgets/room_list/room_list_view.h"

#include <QLoggingCategory>
#include <QSet>

namespace corvane::screens {

using models::StaffDays;
using models::StaffDayStatus;
using widgets::StaffDayAction;

namespace {

const QString kPlanNotSaved = QStringLiteral("The floor plan changed here, but the account was not updated.");
const QString kDaysNotSaved = QStringLiteral("Who's in today changed here, but the account was not updated.");

// The pass of the action counting a write; none when no page service is left to count it.
std::optional<services::ActionPass> passOfCount(const std::optional<services::UserAction>& counted) {
    // The pass has to be read while the action is still here: callers build their work with it
    // first and move the action into finishCountedWork afterwards.
    if (!counted) return std::nullopt;
    return counted->pass();
}

// The work counted to its end by its action, when one counts it.
QCoro::Task<bool> finishCountedWork(std::optional<services::UserAction> counted, QCoro::Task<bool> work) {
    // Without a count the work is still awaited, because changeStaffDay then shows the change on
    // this screen even though it writes nothing.
    if (!counted) {
        const bool done = co_await std::move(work);
        co_return done;
    }
    QCoro::Task<bool> finishing = services::UserActions::finish(std::move(*counted), std::move(work));
    const bool done = co_await std::move(finishing);
    co_return done;
}
// How a closing session names these actions: the register's write and the mark on the plan.
const QString kRegisterAction = QStringLiteral("Who's in today: %1 %2");
// A staff action is counted twice, once for the register and once for the plan, so one can finish
// while the other is given up. For Ann and lunch the two names read "Who's in today: Ann Lunch"
// and "Staff mark: Ann Lunch".
const QString kStaffMarkAction = QStringLiteral("Staff mark: %1 %2");
const QString kPlanAction = QStringLiteral("Floor plan change");

// Stands in for a save or broadcast when the page service is gone, so the caller awaits a task
// either way and takes the ordinary path for a failed write.
QCoro::Task<bool> answerFalse() { co_return false; }

// The numbers' reset, then the register's new day already under way: nothing here
// touches the screen, which may go meanwhile.
QCoro::Task<void> registerDayAlongside(QCoro::Task<void> registerDay, widgets::FloorPending<> resetNumbers) {
    QCoro::Task<void> resetting = resetNumbers();
    co_await std::move(resetting);
    co_await std::move(registerDay);
}

}  // namespace

const QColor& PlanHosting::redNoteColour() { return ui::sharedMarks().failure; }

// The functions hold a QPointer and test it at each call, so they may be kept longer than the
// service. Once it is gone, reads give nothing, writes and broadcasts answer false, and track
// gives no action.
FloorAccount FloorAccount::of(services::SignalRPageService& pageService) {
    QPointer<services::SignalRPageService> service(&pageService);
    FloorAccount account;
    // Not a coroutine: a coroutine lambda's captures die at its first suspension.
    account.floorPlanChecked = [service]() -> QCoro::Task<std::optional<models::FloorPlan>> {
        if (!service) return []() -> QCoro::Task<std::optional<models::FloorPlan>> { co_return std::nullopt; }();
        return service->settingsLayouts().floorPlanChecked();
    };
    account.saveFloorPlan = [service](services::ActionPass pass, models::FloorPlan plan) {
        return service ? service->settingsLayouts().saveFloorPlan(std::move(pass), std::move(plan)) : answerFalse();
    };
    // Not a coroutine: a coroutine lambda's captures die at its first suspension.
    account.staffDaysChecked = [service]() -> QCoro::Task<std::optional<models::StaffDays>> {
        if (!service) return []() -> QCoro::Task<std::optional<models::StaffDays>> { co_return std::nullopt; }();
        return service->settingsLayouts().staffDaysChecked();
    };
    account.saveStaffDays = [service](services::ActionPass pass, models::StaffDays days) {
        return service ? service->settingsLayouts().saveStaffDays(std::move(pass), std::move(days)) : answerFalse();
    };
    account.broadcast = [service](QStringList values, QString message) {
        return service ? service->broadcast(std::move(values), std::move(message)) : answerFalse();
    };
    // No action means no pass, which is how the writers below learn that the account can't be
    // written.
    account.track = [service](QString what) -> std::optional<services::UserAction> {
        if (!service) return std::nullopt;
        return service->userActions().start(std::move(what));
    };
    return account;
}

// The saver is built from the already moved-in _deps, not from the parameter. This relies on _deps
// being declared before _planSaver, since members are initialised in declaration order.
PlanHosting::PlanHosting(PlanHostingDeps deps, QObject* parent)
    : QObject(parent),
      _deps(std::move(deps)),
      _planSaver(std::make_shared<services::FloorPlanSaver>(_deps.account.saveFloorPlan)) {}

PlanHosting::~PlanHosting() {
    // Ended before anything else is taken down, so that waiting coroutines and guarded callbacks
    // find the hosting gone instead of using its members.
    _life.end();
    // A view that never showed its emergency button left it without a parent.
    for (const QPointer<QWidget>& button : {_planEmergency, _listEmergency})
        if (button && !button->parentWidget()) delete button.data();
}

models::Timestamp PlanHosting::_now() const { return _deps.now ? _deps.now() : models::Timestamp::now(); }

// Staff names are compared as sets, so their order and repeats don't count: Ann, Bo and Bo, Ann
// are the same plan. loadFloorPlan uses this to skip a refresh and a signal that would change
// nothing on screen.
bool PlanHosting::samePlan(const models::FloorPlan& a, const models::FloorPlan& b) {
    if (a.isSameAs(b)) return true;
    const QStringList& sa = a.staff();
    const QStringList& sb = b.staff();
    return a.locked() == b.locked() && a.patientColor() == b.patientColor() && a.staffColor() == b.staffColor() &&
           QSet<QString>(sa.begin(), sa.end()) == QSet<QString>(sb.begin(), sb.end()) && a.elements() == b.elements();
}

void PlanHosting::_redNote(const QString& text) {
    if (!_deps.messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.background = redNoteColour();
    _deps.messenger->show(std::move(bar));
}

// Collects what plan and list share from one floor snapshot, so rooms, staff, states and people in
// a set of inputs belong together. Functions that are not set leave empty values. The values are
// copies: a later change reaches the views through new inputs.
widgets::FloorHost PlanHosting::_host(models::FloorPlan plan) {
    const FloorSnapshot floor = _deps.floor ? _deps.floor() : FloorSnapshot{};
    widgets::FloorHost host;
    host.life = _life.watch();
    host.plan = std::move(plan);
    host.roomNames = floor.rooms;
    host.staffNames = floor.staffNames;
    host.roomStates = floor.roomStates;
    host.people = floor.presence;
    host.patientButtons = _deps.patientButtons ? _deps.patientButtons() : QList<models::RoomStateButton>{};
    host.stateButtonsFor = _deps.stateButtonsFor;
    // The presence that comes with the change is not used here; the change itself carries what it
    // needs.
    host.changePeople = [this](widgets::FloorPeopleChange change, std::optional<models::Presence>) {
        return _changePeople(std::move(change));
    };
    host.afterMove = [this](models::Presence person, std::optional<QString> room) {
        return _afterMove(std::move(person), std::move(room));
    };
    host.setRoomState = _deps.setRoomState;
    // Without a roleCan function the permission is refused, as it is for designing the floor and
    // for a plan from a photo.
    host.mayStartNewDay = _deps.roleCan && _deps.roleCan(models::Capability::resetNumbers);
    return host;
}

// Needs inputs that already carry the room and staff names, because the incoming page is matched
// against them. It therefore runs after floorHostInputs in both planInputs and listInputs.
void PlanHosting::_addMainInputs(widgets::FloorViewInputs& in) {
    if (const auto page = _deps.incoming ? _deps.incoming() : std::nullopt) {
        in.incomingPageId = page->signalId();
        // The first value that names a room wins, while every staff name found is collected. With
        // the values Room 2, Ann, Room 3 and all three known, incomingRoom is Room 2 and
        // incomingStaff holds Ann.
        const QStringList values = models::segmentValues(page->composedMessage());
        for (const QString& v : values)
            if (in.roomNames.contains(v)) {
                in.incomingRoom = v;
                break;
            }
        for (const QString& v : values)
            if (in.staffNames.contains(v)) in.incomingStaff.insert(v);
    }
    const platform::LifeWatch life = _life.watch();
    in.composeOptionsFor = widgets::whileHostAlive(life, [this](const QString& room) { return callOptionsFor(room); });
    // The views hand (room, who, what); the send takes (room, what, who).
    in.onSendFromPlan = widgets::whileHostAlive(life, [this](QString room, QString who, QString what) {
        return sendFromPlan(std::move(room), std::move(what), std::move(who));
    });
    in.quickReplyLabels = _deps.quickReplyLabels ? _deps.quickReplyLabels() : QStringList{};
    in.onQuickReply = _deps.sendQuickReply;
    // The register is handed over while it is on; otherwise the field keeps what the inputs came
    // with. The callbacks below are set in both cases.
    if (_staffDays.enabled()) in.staffDays = _staffDays;
    in.onStaffDay = widgets::whileHostAlive(life, [this](QString name, StaffDayAction action, bool announce) {
        return staffDayAction(std::move(name), action, announce);
    });
    in.onStaffAway = widgets::whileHostAlive(life, [this](QString name, QDate lastDay, QString reason) {
        return staffAway(std::move(name), lastDay, std::move(reason));
    });
    // Wraps a reset that the inputs already carry; where there is none, no new-day callback is
    // added. _newDayOfRegister is evaluated as an argument, and a QCoro task starts running when
    // called, so the register's work begins before the reset is invoked.
    if (in.onNewDay)
        in.onNewDay = widgets::whileHostAlive(life, [this, resetNumbers = std::move(in.onNewDay)] {
            // Begun at the click with the numbers' reset: the register's write keeps its own
            // frame when the screen goes while the reset is on its way.
            return registerDayAlongside(_newDayOfRegister(), resetNumbers);
        });
}

// Works on the slot passed by reference, so plan and list keep separate buttons. The slot is a
// QPointer: if a view is destroyed together with its button, the slot turns null and the next call
// makes a new one.
QWidget* PlanHosting::_keptEmergencyButton(QPointer<QWidget>& kept) {
    // Hidden, the views hand the kept button back; it returns when shown again.
    if (_emergencyHidden) return nullptr;
    // One button per view, made once: each rebuild of the inputs hands the same.
    if (!kept && _deps.emergencyButton) kept = _deps.emergencyButton();
    return kept;
}

void PlanHosting::setEmergencyHidden(bool hidden) {
    // An unchanged setting ends here, which spares both views a rebuild of their inputs.
    if (hidden == _emergencyHidden) return;
    _emergencyHidden = hidden;
    refreshViews();
}

// The plan's own callbacks are set on the host before it is moved into floorHostInputs; the main
// screen's additions then go on the finished inputs.
widgets::FloorViewInputs PlanHosting::planInputs() {
    widgets::FloorHost host = _host(_floorPlan);
    host.savePlan = [this](models::FloorPlan plan) { return savePlanFromMain(std::move(plan)); };
    // A photo plan writes board buttons as well as the plan, so it needs the right to edit the
    // board and a way to write it. If either is missing the callback stays unset.
    if (_deps.roleCan && _deps.roleCan(models::Capability::editBoard) && _deps.boardOps)
        host.planFromPhoto = [this](QStringList rooms, bool replace, models::FloorPlan plan) {
            return planFromPhoto(std::move(rooms), replace, std::move(plan));
        };
    host.mayDesign = _deps.roleCan && _deps.roleCan(models::Capability::designFloor);
    widgets::FloorViewInputs in = widgets::floorHostInputs(std::move(host));
    _addMainInputs(in);
    in.emergencyButton = _keptEmergencyButton(_planEmergency);
    return in;
}

// The list shows the bookkeeping plan where one is supplied and falls back to the hosted plan.
// Unlike planInputs, it sets no callback for saving, designing or reading a photo.
widgets::FloorViewInputs PlanHosting::listInputs() {
    widgets::FloorViewInputs in =
        widgets::floorHostInputs(_host(_deps.bookkeepingPlan ? _deps.bookkeepingPlan() : _floorPlan));
    _addMainInputs(in);
    in.emergencyButton = _keptEmergencyButton(_listEmergency);
    return in;
}

// The existing view is refreshed in place when the caller passes it back as previous. Any other
// value builds a new view, and _planView follows that one from then on. No parent is set here, so
// the caller has to take ownership of the result.
QWidget* PlanHosting::buildFloorPlanMain(QWidget* previous) {
    if (_planView && previous == _planView) {
        _planView->setData(planInputs());
        return _planView;
    }
    widgets::PlanViewEnvDeps env;
    env.now = _deps.now;
    env.prefs = _deps.prefs;
    env.photoDraft = _deps.photoDraft;
    // The view keeps this function and may outlive the hosting, hence the guard around the
    // captured this.
    env.note = widgets::whileHostAlive(_life.watch(), [this](const QString& text) { _redNote(text); });
    _planView = new widgets::FloorPlanView(planInputs(), widgets::planViewEnv(std::move(env)));
    _planView->setObjectName(QStringLiteral("floor-plan-main"));
    return _planView;
}

// Follows the same reuse rule as buildFloorPlanMain: the kept list is updated only when previous
// is that very widget, and otherwise a new one takes its place in _listView.
QWidget* PlanHosting::buildRoomListMain(QWidget* previous) {
    if (_listView && previous == _listView) {
        _listView->setInputs(listInputs());
        return _listView;
    }
    widgets::RoomListViewEnv env;
    env.now = _deps.now;
    _listView = new widgets::RoomListView(listInputs(), std::move(env));
    _listView->setObjectName(QStringLiteral("room-list-main"));
    return _listView;
}

// Callers change the members first, since the inputs are computed from them here. A view that was
// not built, or has been destroyed, is a null QPointer and is skipped.
void PlanHosting::refreshViews() {
    if (_planView) _planView->setData(planInputs());
    if (_listView) _listView->setInputs(listInputs());
}

QCoro::Task<void> PlanHosting::loadFloorPlan() {
    const platform::LifeWatch life = _life.watch();
    if (!_deps.account.floorPlanChecked) co_return;
    // Taken before the read starts. If plan A is being read while the user's plan B is saved,
    // savedSince reports the save and the late answer A is dropped. A mark taken after the wait
    // would miss that save.
    const services::FloorPlanSaver::ReadMark mark = _planSaver->markRead();
    const std::optional<models::FloorPlan> plan = co_await _deps.account.floorPlanChecked();
    // An unread plan keeps the one shown: defaults would blank it. A save that ended
    // after the read began holds a newer plan than the answer.
    if (!life.alive() || !plan || _planSaver->savedSince(mark) || samePlan(*plan, _floorPlan)) co_return;
    _floorPlan = *plan;
    refreshViews();
    emit floorChanged();
}

// Shows the plan at once and writes it afterwards. When the write fails, or no action can be
// counted, the new plan stays on screen and the red note says that the account does not have it.
QCoro::Task<void> PlanHosting::savePlanFromMain(models::FloorPlan plan) {
    const platform::LifeWatch life = _life.watch();
    _floorPlan = plan;
    refreshViews();
    emit floorChanged();
    bool ok = false;
    if (_deps.account.saveFloorPlan) {
        // Counted from the click: the save reads the settings' layouts before it writes.
        std::optional<services::UserAction> counted = _track(kPlanAction);
        if (counted) {
            models::FloorPlan saved = plan;
            // The task is created in a statement of its own so that the pass is read before the
            // action is moved into finish; within a single call the order of the two would not be
            // guaranteed.
            QCoro::Task<bool> saving = _planSaver->save(counted->pass(), saved);
            ok = co_await services::UserActions::finish(std::move(*counted), std::move(saving));
        }
    }
    if (life.alive() && !ok) _redNote(kPlanNotSaved);
}

QCoro::Task<widgets::FloorPhotoWrite> PlanHosting::planFromPhoto(QStringList rooms, bool replace,
                                                                 models::FloorPlan plan) {
    const platform::LifeWatch life = _life.watch();
    widgets::FloorPhotoWrite written;
    if (!_deps.boardOps) co_return written;
    // Counted from the click, and held by this frame: the plan follows its buttons when
    // this hosting goes meanwhile.
    std::optional<services::UserAction> counted = _track(services::photoPlanAction(rooms));
    if (!counted) co_return written;
    // The pass is read here, before the action is moved into the combined write below.
    services::BoardOps ops = _deps.boardOps(counted->pass());
    // A local share of the saver keeps it alive for the plan's write even if the hosting is
    // destroyed while the buttons are being written.
    const std::shared_ptr<services::FloorPlanSaver> planSaver = _planSaver;
    // Unlike savePlanFromMain, the new plan is not shown up front but when the combined write
    // calls this. Until then the views keep the old plan, and with the hosting gone the guard
    // makes the call do nothing to it.
    const std::function<void()> planStarts = widgets::whileHostAlive(life, [this, plan] {
        _floorPlan = plan;
        refreshViews();
        emit floorChanged();
    });
    QCoro::Task<services::RoomsAndPlan> writing = services::setRoomsThenPlan(
        std::move(*counted), std::move(ops), std::move(rooms), replace, plan, planSaver, planStarts);
    const services::RoomsAndPlan done = co_await std::move(writing);
    written.roomsChanged = done.roomsChanged;
    written.planSaved = done.planSaved;
    // The note covers the half-done case, buttons changed but plan not saved. When neither went
    // through, the returned flags alone tell the caller.
    if (life.alive() && done.roomsChanged && !done.planSaved) _redNote(kPlanNotSaved);
    co_return written;
}

// A read that gives nothing leaves the shown register alone. An answered read replaces it and
// signals the change, without first comparing the two.
QCoro::Task<void> PlanHosting::loadStaffDays() {
    const platform::LifeWatch life = _life.watch();
    if (!_deps.account.staffDaysChecked) co_return;
    const std::optional<models::StaffDays> days = co_await _deps.account.staffDaysChecked();
    if (!life.alive() || !days) co_return;
    _staffDays = *days;
    refreshViews();
    emit floorChanged();
}

std::optional<services::UserAction> PlanHosting::_track(const QString& what) const {
    if (!_deps.account.track) return std::nullopt;
    return _deps.account.track(what);
}

// The change is a function rather than a finished register, so that it can be applied to what the
// account holds now. If Bo was marked at lunch on another computer and Ann is marked in here, the
// change is made to the register that was just read, and both marks are written. It must not rely
// on this object, which may be gone by then.
QCoro::Task<bool> PlanHosting::changeStaffDay(std::optional<services::ActionPass> pass,
                                              std::function<StaffDays(const StaffDays&)> change,
                                              std::optional<QString> arrived) {
    const platform::LifeWatch life = _life.watch();
    // Held by this frame: the change the user asked for is written when this object
    // goes while the register is read (a quit: the session waits for it, bounded).
    const FloorAccount account = _deps.account;
    std::optional<StaffDays> fresh;
    if (account.staffDaysChecked) fresh = co_await account.staffDaysChecked();
    // Also taken when no reader is set. The change is then applied to the register shown, and
    // false goes back to the caller.
    if (!fresh) {
        if (!life.alive()) co_return false;
        // The account could not be read: the change shows here, and nothing is
        // written over a register we did not see.
        _staffDays = change(_staffDays);
        refreshViews();
        emit floorChanged();
        _redNote(kDaysNotSaved);
        co_return false;
    }
    const StaffDays days = change(*fresh);
    // Shown before the write is awaited, so the views follow without waiting for the save. If the
    // save fails the change stays visible and the note explains it.
    if (life.alive()) {
        _staffDays = days;
        refreshViews();
        emit floorChanged();
    }
    bool ok = false;
    // Without a pass nothing is written, ok stays false and the call ends like a failed save.
    if (account.saveStaffDays && pass) {
        StaffDays saved = days;
        ok = co_await account.saveStaffDays(std::move(*pass), saved);
    }
    if (!ok) {
        if (life.alive()) _redNote(kDaysNotSaved);
        co_return false;
    }
    // An arrival is told only after the register was written, and only if the register is on and
    // set to announce. For Ann the values are "Ann" and "is in", the message "Ann is in". The
    // broadcast's own answer does not change the result, which speaks for the register alone.
    if (arrived && days.enabled() && days.announce() && account.broadcast) {
        QStringList values{*arrived, QStringLiteral("is in")};
        QString message = *arrived + QStringLiteral(" is in");
        co_await account.broadcast(values, message);
    }
    co_return true;
}

// Picks the register change, the mark's wording and whether the person leaves the room, then
// carries them out in that order. The time is taken once at the start, so waiting does not shift
// the moment that is recorded.
QCoro::Task<void> PlanHosting::staffDayAction(QString name, StaffDayAction action, bool announce) {
    const platform::LifeWatch life = _life.watch();
    const models::Timestamp at = _now();
    // The status is read before the change is made; afterwards it would already be the new one,
    // and a return from lunch could not be told from an arrival.
    const StaffDayStatus status = _staffDays.statusOf(name, at);
    std::function<StaffDays(const StaffDays&)> change;
    std::optional<QString> arrived;
    QString mark;
    bool leaves = true;
    switch (action) {
        case StaffDayAction::clear:
            change = [name](const StaffDays& d) { return d.clear(name); };
            mark = QStringLiteral("Not in yet");
            break;
        case StaffDayAction::out:
            change = [name, at](const StaffDays& d) { return d.out(name, at); };
            mark = QStringLiteral("Out today");
            break;
        case StaffDayAction::lunch:
            change = [name, at](const StaffDays& d) { return d.lunch(name, at); };
            mark = QStringLiteral("Lunch");
            break;
        case StaffDayAction::markIn:
            change = [name, at](const StaffDays& d) { return d.markIn(name, at); };
            // Coming back from lunch is no arrival. Someone at lunch gets "Back from lunch" and no
            // announcement; someone who was out gets "In" and is announced when the caller asks
            // for it; someone already here is marked again quietly.
            if (announce && status != StaffDayStatus::lunch && status != StaffDayStatus::here) arrived = name;
            mark = status == StaffDayStatus::lunch ? QStringLiteral("Back from lunch") : QStringLiteral("In");
            // The person stays where they are.
            leaves = false;
            break;
    }
    // Counted from the click: the register's write, then the mark on the plan.
    std::optional<services::UserAction> writing = _track(kRegisterAction.arg(name, mark));
    std::optional<services::UserAction> marking = _track(kStaffMarkAction.arg(name, mark));
    // The pass is copied out of the action here, before the next statement moves that action away.
    QCoro::Task<bool> changing = changeStaffDay(passOfCount(writing), change, arrived);
    // The answer is not used: a failed register write has shown its own note, and the mark on the
    // plan is still made.
    co_await finishCountedWork(std::move(writing), std::move(changing));
    // The marks go through this screen's stores, which went with it.
    if (!life.alive()) {
        if (marking) marking->giveUp(services::GiveUpReason::screenWent);
        co_return;
    }
    co_await _markDay(name, mark);
    // The move out of the room is part of the counted mark, so it is given up if the screen went
    // after marking. For markIn nothing was left to do.
    if (!life.alive() && leaves && marking) marking->giveUp(services::GiveUpReason::screenWent);
    if (!life.alive() || !leaves) co_return;
    co_await _leaveRoom(name);
}

// Whatever is not "here" counts as absent, so a person at lunch is marked back as well. With the
// register off nothing happens.
QCoro::Task<void> PlanHosting::markInIfAbsent(QString name) {
    if (!_staffDays.enabled() || _staffDays.statusOf(name, _now()) == StaffDayStatus::here) co_return;
    co_await staffDayAction(std::move(name), StaffDayAction::markIn, false);
}

// Takes the same steps as staffDayAction, with a last day and a reason, and the person always
// leaves the room if the screen is still there. No arrival is passed on, so nothing is broadcast.
QCoro::Task<void> PlanHosting::staffAway(QString name, QDate lastDay, QString reason) {
    const platform::LifeWatch life = _life.watch();
    const models::Timestamp at = _now();
    // Noon local time on the last day stays on that date when shifted by a few hours: five hours
    // either way gives 07:00 or 17:00 of the same day, whereas midnight would slip to a
    // neighbouring date.
    const models::Timestamp until = models::Timestamp::fromDateTime(QDateTime(lastDay, QTime(12, 0)));
    std::function<StaffDays(const StaffDays&)> change = [name, at, until, reason](const StaffDays& d) {
        return d.away(name, at, until, reason);
    };
    std::optional<QString> arrived;
    const QString away = QStringLiteral("Away");
    std::optional<services::UserAction> writing = _track(kRegisterAction.arg(name, away));
    std::optional<services::UserAction> marking = _track(kStaffMarkAction.arg(name, away));
    QCoro::Task<bool> changing = changeStaffDay(passOfCount(writing), change, arrived);
    co_await finishCountedWork(std::move(writing), std::move(changing));
    if (!life.alive()) {
        if (marking) marking->giveUp(services::GiveUpReason::screenWent);
        co_return;
    }
    // Read after the register change, because the caption is made from the updated entry. Taken
    // earlier, it would describe the status from before the absence.
    QString caption = models::staffDayCaption(_staffDays, name, at);
    co_await _markDay(name, caption);
    if (!life.alive()) {
        if (marking) marking->giveUp(services::GiveUpReason::screenWent);
        co_return;
    }
    co_await _leaveRoom(name);
}

// The common way for changes from the views and for the marks and moves made here. Without a
// people store or a context nothing is changed and no outcome is reported. The context is fetched
// per change, so a replaced context function counts from the next change on.
QCoro::Task<void> PlanHosting::_changePeople(widgets::FloorPeopleChange change) {
    if (!_deps.people || !_deps.peopleContext) co_return;
    services::FloorPeopleContext context = _deps.peopleContext();
    QCoro::Task<bool> work = change(*_deps.people, std::move(context));
    co_await _afterPeople(std::move(work));
}

QCoro::Task<void> PlanHosting::_afterPeople(QCoro::Task<bool> work) {
    if (_deps.afterPeopleWork) {
        // A local copy, because the hosting and its _deps may be destroyed while this function's
        // task is still waiting.
        auto after = _deps.afterPeopleWork;
        co_await after(std::move(work));
        co_return;
    }
    // Here the outcome is worked out on the spot: a standard exception is logged and counts as
    // false, so afterPeople still hears of the failure while the hosting lives.
    const platform::LifeWatch life = _life.watch();
    bool ok = false;
    try {
        ok = co_await std::move(work);
    } catch (const std::exception& e) {
        // A change the store refused was neither kept nor told.
        qCWarning(lcHosting).noquote() << "People change failed:" << e.what();
    }
    if (life.alive() && _deps.afterPeople) _deps.afterPeople(ok);
}

// Sent as a people change, so a mark gets its context and its outcome report in the same way as a
// change made on a view.
QCoro::Task<void> PlanHosting::_markDay(QString name, QString mark) {
    widgets::FloorPeopleChange marking = [name, mark](services::FloorPeople& people,
                                                      services::FloorPeopleContext context) {
        return people.markStaff(std::move(context), name, mark);
    };
    co_await _changePeople(std::move(marking));
}

// Looks the person up in a snapshot taken now, after the mark, so a move made in the meantime is
// respected. Nothing is done for someone unknown, gone or already without a room.
QCoro::Task<void> PlanHosting::_leaveRoom(QString name) {
    if (!_deps.people || !_deps.peopleContext || !_deps.floor) co_return;
    const models::PresenceMap people = _deps.floor().presence;
    // Staff are keyed with the prefix "s:", so Ann is found under "s:Ann". The iterator points
    // into the local copy of the map, which has to stay in scope while it is used.
    const auto it = people.constFind(QStringLiteral("s:") + name);
    if (it == people.constEnd() || it->gone() || !it->room()) co_return;
    const models::Presence person = *it;
    widgets::FloorPeopleChange leaving = [person](services::FloorPeople& people, services::FloorPeopleContext context) {
        return people.move(std::move(context), person, std::nullopt);
    };
    co_await _changePeople(std::move(leaving));
}

// Moves out of a room and moves of people who are not staff end here. The bar is offered before
// the register is touched, so it does not wait for the account. Someone at lunch who is moved into
// a room is marked back without being announced.
QCoro::Task<void> PlanHosting::_afterMove(models::Presence person, std::optional<QString> room) {
    if (!room || !person.isStaff()) co_return;
    const QString name = person.name();
    offerTell(name, *room);
    if (_staffDays.enabled() && _staffDays.statusOf(name, _now()) != StaffDayStatus::here)
        co_await staffDayAction(name, StaffDayAction::markIn, true);
}

void PlanHosting::offerTell(const QString& name, const QString& room) {
    if (!_deps.messenger) return;
    // The bar on show is taken down first, so the offer matches the latest move.
    _deps.messenger->hideCurrent();
    ui::SnackBar bar;
    bar.text = name + QStringLiteral(" is in ") + room;
    bar.textPixelSize = ui::textPixels(ui::TextStyle::lead);
    bar.duration = kTellDuration;
    bar.key = QStringLiteral("tell-staff-bar");
    // The bar can still be pressed after the hosting is gone, so the watch is tested at the press,
    // before this is used. The page goes out with an empty what: the room and the person are its
    // content.
    bar.action =
        ui::SnackBarAction{QStringLiteral("Tell ") + models::tellName(name), [life = _life.watch(), this, name, room] {
                               if (life.alive())
                                   platform::startUnawaited(sendFromPlan(room, QString(), name),
                                                            QStringLiteral("plan hosting: sendFromPlan"));
                           }};
    _deps.messenger->show(std::move(bar));
}

// Changes the register alone: no mark goes on the plan and no arrival is announced. With the
// register off, the numbers' reset goes on without it.
QCoro::Task<void> PlanHosting::_newDayOfRegister() {
    if (!_staffDays.enabled()) co_return;
    const models::Timestamp at = _now();
    std::function<StaffDays(const StaffDays&)> change = [at](const StaffDays& d) { return d.newDay(at); };
    std::optional<QString> arrived;
    std::optional<services::UserAction> counted = _track(QStringLiteral("Who's in today: new day"));
    QCoro::Task<bool> changing = changeStaffDay(passOfCount(counted), change, arrived);
    co_await finishCountedWork(std::move(counted), std::move(changing));
}

// The room is not used, so the choices are the same wherever the page is composed. They come from
// the current board's what and who buttons, and a who that has an entry among the room states also
// shows that state's label.
widgets::FloorComposeOptions PlanHosting::callOptionsFor(const QString&) {
    widgets::FloorComposeOptions options;
    const models::Board board = _deps.board ? _deps.board() : models::Board();
    options.what = boardValuesOf(board, models::ButtonPurpose::what);
    const FloorSnapshot floor = _deps.floor ? _deps.floor() : FloorSnapshot{};
    for (const QString& who : boardValuesOf(board, models::ButtonPurpose::who)) {
        widgets::FloorComposeWho entry{who, std::nullopt};
        const auto it = floor.roomStates.constFind(who);
        // The lookup is by the button's exact text; without a match the entry keeps an empty state
        // label.
        if (it != floor.roomStates.constEnd()) {
            const auto buttons = _deps.stateButtonsFor ? _deps.stateButtonsFor(who) : QList<models::RoomStateButton>{};
            entry.stateLabel = it->labelIn(buttons);
        }
        options.who << entry;
    }
    return options;
}

// Translates the room, what and who into picks on the board as it is at the moment of sending, so
// buttons changed since the view was filled are taken into account.
QCoro::Task<void> PlanHosting::sendFromPlan(QString room, QString what, QString who) {
    if (!_deps.board || !_deps.sendPicks) co_return;
    const models::Board board = _deps.board();
    std::optional<PlanPicks> picks = planPicks(board, room, what, who);
    // No Where button for the room: nothing is sent and the picks stay as they are.
    if (!picks) co_return;
    // Picks and text are moved into locals of this frame, which lasts until the send has finished.
    models::Selections selections = std::move(picks->selections);
    QString text = std::move(picks->composeText);
    co_await _deps.sendPicks(selections, text);
}

}  // namespace corvane::screens
