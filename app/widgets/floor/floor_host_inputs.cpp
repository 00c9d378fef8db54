/*
 * Builds the views' inputs from what a host supplies. The data is moved across as it is, while the
 * callbacks are wrapped so that they check the host's life when called. The changes of people
 * share one path: each callback packs its operation on the people service into a FloorPeopleChange
 * and gives it to the host's changePeople, which calls it with the service and the context. A move
 * adds a follow-up step with a life check of its own.
 */
#include "widgets/floor/floor_host_inputs.h"

#include "widgets/floor/floor_host_guard.h"

namespace corvane::widgets {

namespace {

using ChangePeople = std::function<QCoro::Task<void>(FloorPeopleChange change, std::optional<models::Presence> person)>;

// The host's function behind its life; an unset one stays unset.
template <typename Fn>
Fn hostGuarded(const platform::LifeWatch& life, Fn fn) {
    // Wrapping an empty function would give one that tests as set, and a missing action could no
    // longer be told from a present one.
    if (!fn) return Fn();
    return whileHostAlive(life, std::move(fn));
}

// A change of the people, then what the host does after it while it lives.
QCoro::Task<void> changeThenFollow(platform::LifeWatch life, ChangePeople changePeople, FloorPeopleChange change,
                                   std::optional<models::Presence> person,
                                   std::function<QCoro::Task<void>()> afterChange) {
    // The parameters are taken by value and so live in the coroutine's frame; the lambda that
    // started it need not exist when it resumes.
    QCoro::Task<void> changing = changePeople(std::move(change), std::move(person));
    co_await std::move(changing);
    // The guard around the callback checked the life only at the start, and the host may have
    // ended during the await. The change returns no result, so the follow-up runs after any change
    // that did not throw.
    if (!afterChange || !life.alive()) co_return;
    co_await afterChange();
}

}  // namespace

FloorViewInputs floorHostInputs(FloorHost host) {
    // Copied out first; each wrapper below keeps its own copy of the watch.
    const platform::LifeWatch life = host.life;
    FloorViewInputs in;
    in.plan = std::move(host.plan);
    in.roomNames = std::move(host.roomNames);
    in.staffNames = std::move(host.staffNames);
    in.roomStates = std::move(host.roomStates);
    in.people = std::move(host.people);
    in.patientButtons = std::move(host.patientButtons);
    in.stateButtonsFor = hostGuarded(life, std::move(host.stateButtonsFor));
    in.onSetRoomState = hostGuarded(life, std::move(host.setRoomState));
    in.onSavePlan = hostGuarded(life, std::move(host.savePlan));
    in.onPlanFromPhoto = hostGuarded(life, std::move(host.planFromPhoto));
    in.canDesign = host.mayDesign;

    // The people changes, each made through the host's service and reported by it.
    const ChangePeople change = host.changePeople;
    // Without changePeople the callbacks that change people all stay unset, the new day included,
    // whatever mayStartNewDay says.
    if (!change) return in;
    in.onMovePerson = whileHostAlive(
        life, [life, change, after = host.afterMove](models::Presence person, std::optional<QString> room) {
            // Stays empty when the host gave no afterMove, which changeThenFollow() tests for.
            // Person and room are captured by copy because the follow-up runs only after the
            // change has finished.
            std::function<QCoro::Task<void>()> afterChange;
            if (after) afterChange = [after, person, room] { return after(person, room); };
            return changeThenFollow(
                life, change,
                [person, room](services::FloorPeople& people, services::FloorPeopleContext context) {
                    return people.move(std::move(context), person, room);
                },
                person, std::move(afterChange));
        });
    in.onCheckout = whileHostAlive(life, [change](models::Presence person) {
        return change(
            [person](services::FloorPeople& people, services::FloorPeopleContext context) {
                return people.checkout(std::move(context), person);
            },
            person);
    });
    in.onLabel = whileHostAlive(life, [change](models::Presence person, QString text) {
        return change(
            [person, text](services::FloorPeople& people, services::FloorPeopleContext context) {
                return people.label(std::move(context), person, text);
            },
            person);
    });
    in.onSetPersonState = whileHostAlive(life, [change](models::Presence person, models::RoomStateButton state) {
        return change(
            [person, state](services::FloorPeople& people, services::FloorPeopleContext context) {
                return people.setPersonState(std::move(context), person, state);
            },
            person);
    });
    // Numbering concerns no single person, hence the nullopt here and for the new day.
    in.onNextNumber = whileHostAlive(life, [change] {
        return change([](services::FloorPeople& people,
                         services::FloorPeopleContext context) { return people.nextNumber(std::move(context)); },
                      std::nullopt);
    });
    // The role's gate reaches the views as an unset callback; unlike canDesign, it has no flag of
    // its own in the inputs.
    if (host.mayStartNewDay)
        in.onNewDay = whileHostAlive(life, [change] {
            return change([](services::FloorPeople& people,
                             services::FloorPeopleContext context) { return people.resetNumbers(std::move(context)); },
                          std::nullopt);
        });
    return in;
}

}  // namespace corvane::widgets
