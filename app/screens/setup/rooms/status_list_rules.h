#pragma once

// The rules of the status lists as plain functions: names, the chip row, the
// reset to a business type's words, and the changes the Rooms tab makes to
// the account's timer lengths and away reasons.

#include "models/layout/starter_set.h"
#include "models/people/staff_day.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens::setup {

inline const QString kPeopleListId = QStringLiteral("people");
inline const QString kPatientsListId = QStringLiteral("patients");

// The name check of the list dialog; `editing` is the id of the list being renamed.
std::optional<QString> validateStatusListName(const QString& name, const QList<models::StatusList>& lists,
                                              const std::optional<QString>& editing);
// Some list has exactly this id, or this name trimmed and ignoring case.
bool hasListNamed(const QList<models::StatusList>& lists, const QString& id, const QString& name);

// One chip of the row over the state editor.
struct StatusListChip {
    enum class Kind { list, addPeople, addPatients, newList, reset };
    Kind kind = Kind::list;
    QString label;
    QString listId;  // for a list chip
    bool enabled = true;
    bool selected = false;
    bool editable = false;  // carries the pencil
};
QList<StatusListChip> statusListChips(const QList<models::StatusList>& lists, const QString& editingListId,
                                      const QString& patientListName);

// The most states the edited list may hold.
int editingStatesMax(const QList<models::StatusList>& lists, const QString& editingListId);

// A reset: which lists go, what replaces them.
struct StatusListReset {
    QList<models::StatusList> lists;
    QSet<QString> removedIds;
};
// Whether the reset removes the list: ids "people" and "patients", and names
// People, Patients, Guests and Clients, trimmed and ignoring case.
bool resetRemoves(const models::StatusList& list);
StatusListReset resetStatusLists(const QList<models::StatusList>& lists, const models::StarterSet& set);
// The names of the lists a reset keeps when those and the two new ones would
// not fit in the lists the account keeps; empty when the reset fits.
QStringList listsBlockingReset(const QList<models::StatusList>& lists);

// Trimmed labels; states whose label is blank are left out of what is written.
QList<models::RoomStateButton> cleanedStates(const QList<models::RoomStateButton>& states);

// Timer lengths: the change applied to the lengths read (the defaults when none).
QList<int> timersWithAdded(const QList<int>& read, int seconds);
QList<int> timersWithout(const QList<int>& read, int seconds);

// Away reasons: a cleaned reason appended unless one equal to it ignoring case
// is there; removal keeps at least one reason.
models::StaffDays withReasonAdded(const models::StaffDays& days, const QString& cleaned);
models::StaffDays withReasonRemoved(const models::StaffDays& days, const QString& reason);

}  // namespace corvane::screens::setup
