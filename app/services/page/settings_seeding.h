#pragma once

// Gives a new account the theme's default quick replies, room states and
// status lists, once per device and account. A pass that could not read the
// account's settings writes nothing and leaves its key unrecorded, so a later
// start tries again.

#include "models/rooms/room_state.h"
#include "services/page/page_link.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace corvane::services {

class DeviceStore;
class SettingsLayouts;
class PageLayouts;

class SettingsSeeding {
public:
    static constexpr int kMaxJitterMs = 4000;
    // A whole number from 0 to `maxInclusive`.
    using Random = std::function<int(int maxInclusive)>;
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    SettingsSeeding(PageLink link, SettingsLayouts& settings, PageLayouts& layouts, DeviceStore& prefs);

    QCoro::Task<void> seedSettingsDefaults(QString patientListName, QList<models::RoomStateButton> patientStates,
                                           QList<models::RoomStateButton> peopleStates, QStringList quickReplies,
                                           QList<models::RoomStateButton> roomStates);

    bool seedingDefaults() const { return _seedingDefaults; }
    bool seedingLists() const { return _seedingLists; }

    Random random;
    Wait wait;

private:
    // Throws when the account's status lists could not be read.
    QCoro::Task<void> _seedNamedLists(ActionPass pass, QList<models::RoomStateButton> peopleStates,
                                      QList<models::RoomStateButton> patientStates, QString patientListName);
    QCoro::Task<void> _seedNamedListsOnce(QString key, QList<models::RoomStateButton> peopleStates,
                                          QList<models::RoomStateButton> patientStates, QString patientListName);
    QCoro::Task<void> _seedPass(QString key, QString patientListName, QList<models::RoomStateButton> patientStates,
                                QList<models::RoomStateButton> peopleStates, QStringList quickReplies,
                                QList<models::RoomStateButton> roomStates);

    PageLink _link;
    SettingsLayouts& _settings;
    PageLayouts& _layouts;
    DeviceStore& _prefs;
    bool _seedingDefaults = false;
    bool _seedingLists = false;
};

}  // namespace corvane::services
