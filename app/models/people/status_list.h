#pragma once

// Named lists of states: a room button links to one by its "states" token,
// staff buttons link to the staff list unless they name another.

#include "models/board/button_purpose.h"
#include "models/core/shared_record.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/rooms/room_state.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::models {

inline const QString kStatusListsLayoutName = QStringLiteral("Corvane Status Lists");

// The status lists read from the layout at most.
constexpr int kMaxStatusLists = 4;

struct StatusListData {
    QString id;
    QString name;
    QList<RoomStateButton> states;
};

class StatusList : public SharedRecord<StatusListData> {
public:
    StatusList(QString id, QString name, QList<RoomStateButton> states);

    // Empty: the built-in room list; "patients": the patient list; "people": the staff list.
    const QString& id() const { return _d().id; }
    const QString& name() const { return _d().name; }
    const QList<RoomStateButton>& states() const { return _d().states; }

    friend bool operator==(const StatusList& a, const StatusList& b);
};

// Id "patients", or a name (trimmed, any case) "Patients", "Guests" or "Clients".
bool isPatientList(const QString& id, const QString& name);
// 8 for the patient list, else 6.
int maxStatesForList(const QString& id, const QString& name);

// At most four lists, one per "statuslist" set with an id not seen before.
QList<StatusList> statusListsFromLayout(const std::optional<Layout>& layout);
// One set per list with an id.
QList<LayoutItemSet> statusListsToSets(const QList<StatusList>& lists);

// The patient list's states (a matching list without states is passed over), or none.
std::optional<QList<RoomStateButton>> patientButtonsFrom(const QList<StatusList>& lists);
// That list's name as stored, or none.
std::optional<QString> patientListNameFrom(const QList<StatusList>& lists);

// Trimmed label -> linked list id for the buttons of `purpose` in the board;
// blank labels and "notaroom" buttons skipped, the first button of a label wins.
QMap<QString, QString> statusListByRoom(int roomColumn, const Layout& layout,
                                        ButtonPurpose purpose = ButtonPurpose::where, const QString& fallback = {});
// The states offered for one room or staff member.
QList<RoomStateButton> statusButtonsFor(const QMap<QString, QString>& links, const QList<RoomStateButton>& roomStates,
                                        const QList<StatusList>& lists, const QList<RoomStateButton>& staffStates,
                                        const QString& name);

// The button's "states" value, or empty.
QString statusListIdOf(const LayoutItem& item);
// The tag normalised with its "states" token replaced (or removed for an empty id).
QString tagWithStatusListId(const QString& tag, const QString& listId);

struct StatusListItem {
    // The item itself when already linked to that list.
    static LayoutItem withStatusList(const LayoutItem& item, const QString& listId);
};

// The built-in room list ("Rooms", the room states) followed by the lists.
QList<StatusList> allStatusLists(const QList<RoomStateButton>& roomStates, const QList<StatusList>& lists);
// "l" and the first number from the number of lists not used as an id.
QString newStatusListId(const QList<StatusList>& lists);

}  // namespace corvane::models
