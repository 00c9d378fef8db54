/*
 * Merges a starter's labels with what the account has configured and writes the result through the
 * settings callables, one part after another. The list builders only compute; applyStarterExtras
 * does the reading and saving and gathers the problems in one flag. Each part that depends on
 * existing settings reads them first and writes nothing when that read gives none.
 */
#include "services/starters/starter_applier.h"

#include "models/floor/floor_auto_layout.h"
#include "services/starters/starters_log.h"

#include <QLoggingCategory>

namespace corvane::services {

using models::RoomStateButton;
using models::StatusList;

namespace {

// The sample offices' demoStatusLists spells out the same two ids, so a change here has to be made
// there as well; otherwise neither would replace the other's lists.
const QString kPeople = QStringLiteral("people");
const QString kPatients = QStringLiteral("patients");

}  // namespace

// The shorter of labels and ids sets the length: two labels give "ready" with tone 0 and "inUse"
// with tone 1. Configured states that get no label are left out of the result.
QList<RoomStateButton> starterRoomStates(const QStringList& labels, const QList<RoomStateButton>& configured) {
    QList<RoomStateButton> buttons;
    for (int i = 0; i < labels.size() && i < kStarterRoomStateIds.size(); ++i) {
        const QString& id = kStarterRoomStateIds.at(i);
        // A configured state keeps what the starter does not set (its alerts, its countdown).
        const RoomStateButton base = models::buttonWithId(configured, id).value_or(RoomStateButton({.id = id}));
        buttons.append(base.with([&](models::RoomStateButtonData& d) {
            d.label = labels.at(i);
            d.tone = i;
        }));
    }
    return buttons;
}

// Guards lists the account made itself. One named "People" under another id stops everything,
// while one with the patient list's name only keeps the starter's patient list out. With a starter
// name of "Guests" and an account list "guests " under a different id, the result is the account's
// lists plus "People".
std::optional<QList<StatusList>> starterStatusLists(const models::StarterSet& starter,
                                                    const QList<StatusList>& existing) {
    const QString patientName = starter.patientListName().trimmed().toLower();
    bool ownPatientList = false;
    for (const auto& list : existing) {
        if (list.id() != kPeople && list.name().trimmed().compare(QStringLiteral("People"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        if (list.id() != kPatients && list.name().trimmed().toLower() == patientName) ownPatientList = true;
    }
    QList<StatusList> lists;
    // Lists under the two fixed ids are left out here and added anew below, so applying a starter
    // again does not duplicate them.
    for (const auto& list : existing)
        if (list.id() != kPeople && list.id() != kPatients) lists.append(list);

    QList<RoomStateButton> people;
    const QStringList& peopleLabels = starter.peopleStates();
    for (int i = 0; i < peopleLabels.size() && i < kStarterPeopleStateIds.size(); ++i)
        people.append(RoomStateButton({.id = kStarterPeopleStateIds.at(i), .label = peopleLabels.at(i), .tone = i}));
    lists.append(StatusList(kPeople, QStringLiteral("People"), people));

    if (!ownPatientList) {
        QList<RoomStateButton> states;
        const auto& patientStates = starter.patientStates();
        // Ids come with the states, so there is no cap; index 5 gets tone 5 % 4 = 1.
        for (int i = 0; i < patientStates.size(); ++i)
            states.append(RoomStateButton({.id = patientStates.at(i).id,
                                           .label = patientStates.at(i).label,
                                           .tone = i % 4,
                                           .countdown = patientStates.at(i).countdown}));
        lists.append(StatusList(kPatients, starter.patientListName(), states));
    }
    return lists;
}

// The flag only ever goes from false to true, so a later success cannot hide an earlier failure.
// The parameters are copies held by the coroutine, valid through every wait.
QCoro::Task<bool> applyStarterExtras(SettingsOps ops, models::StarterSet starter) {
    bool failed = false;

    QCoro::Task<std::optional<models::RoomStateConfig>> configRead = ops.roomStateConfig();
    const std::optional<models::RoomStateConfig> config = co_await std::move(configRead);
    if (!config) {
        // Saving without the configured channel and column would erase them.
        qCWarning(lcStarter) << "room states not written: the room-state settings could not be read";
        failed = true;
    } else {
        const QList<RoomStateButton> buttons = starterRoomStates(starter.roomStates(), config->buttons());
        QCoro::Task<bool> saving = ops.saveRoomStateList(buttons, config->channel(), config->roomColumnTitle());
        const bool saved = co_await std::move(saving);
        if (!saved) failed = true;
    }

    QCoro::Task<bool> repliesSaving = ops.saveQuickReplies(starter.quickReplies());
    const bool repliesSaved = co_await std::move(repliesSaving);
    if (!repliesSaved) failed = true;

    QCoro::Task<std::optional<QList<StatusList>>> listsRead = ops.statusLists();
    const std::optional<QList<StatusList>> existing = co_await std::move(listsRead);
    if (!existing) {
        // Rebuilding from nothing would drop the account's own lists.
        qCWarning(lcStarter) << "status lists not written: they could not be read";
        failed = true;
    } else if (const auto lists = starterStatusLists(starter, *existing)) {
        // When starterStatusLists answers none, nothing is saved and the flag stays as it was:
        // leaving the account's own "People" list in place is not a failure.
        QCoro::Task<bool> listsSaving = ops.saveStatusLists(*lists);
        const bool listsSaved = co_await std::move(listsSaving);
        if (!listsSaved) failed = true;
    }

    // Stays false when the plan cannot be read, the save answers false or something throws, so the
    // one check after the block covers all three.
    bool planSaved = false;
    try {
        QCoro::Task<std::optional<models::FloorPlan>> planRead = ops.floorPlan();
        const std::optional<models::FloorPlan> current = co_await std::move(planRead);
        if (current) {
            // Only the two colours survive from the current plan; the rooms are laid out afresh
            // from the starter.
            const models::FloorPlan plan =
                models::autoFloorLayout(starter.where(), {}, current->patientColor(), current->staffColor());
            QCoro::Task<bool> planSaving = ops.saveFloorPlan(plan);
            planSaved = co_await std::move(planSaving);
        }
    } catch (...) {
        planSaved = false;
    }
    if (!planSaved) failed = true;
    co_return failed;
}

}  // namespace corvane::services
