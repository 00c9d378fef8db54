/*
 * Works out, without widgets or storage, what the status list screens show and what a change
 * leaves behind. The functions take the current lists, timer lengths or away reasons by const
 * reference and return a new value or an error text, so the caller decides whether to write it.
 * hasListNamed() decides which add chips the row offers. resetRemoves() is the one test shared by
 * the reset itself and by the check for lists that block it, so both agree on what is kept.
 */
#include "screens/setup/rooms/status_list_rules.h"

#include "models/layout/account_settings.h"

#include <algorithm>

namespace corvane::screens::setup {

// Returns the error to show, or nullopt when the name can be used. The blank check comes first,
// then the reserved name, then the other lists, so the first failing rule gives the text.
std::optional<QString> validateStatusListName(const QString& name, const QList<models::StatusList>& lists,
                                              const std::optional<QString>& editing) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Enter a name for this list");
    if (trimmed.compare(QStringLiteral("Rooms"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"Rooms\" is the built-in list");
    for (const auto& list : lists) {
        // The list being renamed may keep its own name or change only its case: "Staff" to "staff"
        // passes for that list and fails for another one.
        if (editing && list.id() == *editing) continue;
        if (list.name().toLower() == trimmed.toLower())
            return QStringLiteral("A list called \"") + list.name() + QStringLiteral("\" already exists");
    }
    return std::nullopt;
}

bool hasListNamed(const QList<models::StatusList>& lists, const QString& id, const QString& name) {
    return std::any_of(lists.cbegin(), lists.cend(), [&](const models::StatusList& list) {
        return list.id() == id || list.name().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

QList<StatusListChip> statusListChips(const QList<models::StatusList>& lists, const QString& editingListId,
                                      const QString& patientListName) {
    using Kind = StatusListChip::Kind;
    QList<StatusListChip> chips;
    // Only the given lists count towards the limit; the Rooms chip is made here and takes no
    // place.
    const bool full = lists.size() >= models::kMaxStatusLists;
    // Rooms has no list id, so an empty editingListId means that Rooms is being edited. It never
    // carries the pencil.
    StatusListChip rooms{Kind::list, QStringLiteral("Rooms"), QString(), true, editingListId.isEmpty(), false};
    chips << rooms;
    for (const auto& list : lists) {
        // The empty check keeps a list chip from being selected together with Rooms.
        const bool selected = !editingListId.isEmpty() && list.id() == editingListId;
        chips << StatusListChip{Kind::list, list.name(), list.id(), true, selected, selected};
    }
    // The add chip goes once a list matches by id or by name, so a list someone made by hand as
    // "people" also hides it. At the limit the chip stays in the row but is disabled.
    if (!hasListNamed(lists, kPeopleListId, QStringLiteral("People")))
        chips << StatusListChip{Kind::addPeople, QStringLiteral("+ People"), {}, !full, false, false};
    if (!hasListNamed(lists, kPatientsListId, patientListName))
        chips << StatusListChip{Kind::addPatients, QStringLiteral("+ ") + patientListName, {}, !full, false, false};
    chips << StatusListChip{
        Kind::newList, full ? QStringLiteral("List limit reached") : QStringLiteral("+ New list"), {}, !full, false,
        false};
    chips << StatusListChip{Kind::reset, QStringLiteral("Reset lists…"), {}, true, false, false};
    return chips;
}

// An empty id, which stands for Rooms, and an id no longer among the lists both give 6.
int editingStatesMax(const QList<models::StatusList>& lists, const QString& editingListId) {
    if (editingListId.isEmpty()) return 6;
    for (const auto& list : lists)
        if (list.id() == editingListId) return models::maxStatesForList(list.id(), list.name());
    return 6;
}

bool resetRemoves(const models::StatusList& list) {
    if (list.id() == kPeopleListId || list.id() == kPatientsListId) return true;
    const QString name = list.name().trimmed();
    for (const char* word : {"People", "Patients", "Guests", "Clients"})
        if (name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Kept lists stay in their order and the two new ones follow them. It does not check the limit
// itself; listsBlockingReset() answers that beforehand.
StatusListReset resetStatusLists(const QList<models::StatusList>& lists, const models::StarterSet& set) {
    static const QStringList peopleIds = {QStringLiteral("free"), QStringLiteral("engaged"), QStringLiteral("away")};
    QList<models::RoomStateButton> people;
    // Labels pair with the fixed ids by position and the shorter side ends the loop: two labels
    // give "free" with tone 0 and "engaged" with tone 1, and a fourth label is left out.
    for (int i = 0; i < set.peopleStates().size() && i < peopleIds.size(); ++i)
        people << models::RoomStateButton({.id = peopleIds[i], .label = set.peopleStates()[i], .tone = i});
    QList<models::RoomStateButton> patients;
    for (int i = 0; i < set.patientStates().size(); ++i) {
        const auto& state = set.patientStates()[i];
        // Tones repeat after four states: the fifth, at index 4, gets tone 0 again.
        patients << models::RoomStateButton(
            {.id = state.id, .label = state.label, .tone = i % 4, .countdown = state.countdown});
    }
    StatusListReset out;
    for (const auto& list : lists) {
        if (resetRemoves(list))
            out.removedIds << list.id();
        else
            out.lists << list;
    }
    out.lists << models::StatusList(kPeopleListId, QStringLiteral("People"), people)
              << models::StatusList(kPatientsListId, set.patientListName(), patients);
    return out;
}

QStringList listsBlockingReset(const QList<models::StatusList>& lists) {
    QStringList kept;
    for (const auto& list : lists)
        if (!resetRemoves(list)) kept << list.name();
    // The two new lists must fit beside the kept ones, or the reader drops them.
    if (kept.size() + 2 <= models::kMaxStatusLists) return {};
    return kept;
}

QList<models::RoomStateButton> cleanedStates(const QList<models::RoomStateButton>& states) {
    QList<models::RoomStateButton> out;
    for (const auto& state : states) {
        const QString label = state.label().trimmed();
        if (label.isEmpty()) continue;
        out << state.with([&](models::RoomStateButtonData& d) { d.label = label; });
    }
    return out;
}

QList<int> timersWithAdded(const QList<int>& read, int seconds) {
    QList<int> lengths = read.isEmpty() ? models::AccountSettings::defaultRoomTimers() : read;
    // A length under one second or one already there changes nothing. Otherwise 120 added to 60
    // and 300 gives 60, 120, 300.
    if (seconds < 1 || lengths.contains(seconds)) return lengths;
    lengths << seconds;
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

QList<int> timersWithout(const QList<int>& read, int seconds) {
    QList<int> lengths = read.isEmpty() ? models::AccountSettings::defaultRoomTimers() : read;
    QList<int> kept = lengths;
    kept.removeAll(seconds);
    // One length always stays.
    return kept.isEmpty() ? lengths : kept;
}

models::StaffDays withReasonAdded(const models::StaffDays& days, const QString& cleaned) {
    if (cleaned.isEmpty()) return days;
    for (const QString& reason : days.reasons())
        if (reason.compare(cleaned, Qt::CaseInsensitive) == 0) return days;
    QStringList reasons = days.reasons();
    reasons << cleaned;
    return days.copyWith({.reasons = reasons});
}

// Matches the exact text, case included, unlike adding. If nothing would be left, the days come
// back unchanged.
models::StaffDays withReasonRemoved(const models::StaffDays& days, const QString& reason) {
    QStringList reasons = days.reasons();
    reasons.removeAll(reason);
    if (reasons.isEmpty()) return days;
    return days.copyWith({.reasons = reasons});
}

}  // namespace corvane::screens::setup
