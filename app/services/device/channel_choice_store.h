#pragma once

// The channels this computer listens to, their names and which of them are muted.
// A stateless facade over the preference store; every getter and setter hands a
// failure of the store to the caller.

#include "platform/preferences/preference_store.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::services {

class ChannelChoiceStore {
public:
    template <typename T>
    using Result = platform::PrefResult<T>;
    using Status = platform::PrefStatus;

    explicit ChannelChoiceStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    QCoro::Task<Result<QStringList>> selectedChannels();
    // Written in the given order, each id once.
    QCoro::Task<Status> setSelectedChannels(QStringList channelIds);
    QCoro::Task<Result<bool>> selectionOwned();
    QCoro::Task<Status> setSelectionOwned();  // sets true
    QCoro::Task<Result<bool>> accountUnpinMigrated();
    QCoro::Task<Status> setAccountUnpinMigrated();  // sets true
    // Channel id to display name; bad stored content reads as the empty map.
    QCoro::Task<Result<QMap<QString, QString>>> channelNames();
    QCoro::Task<Status> setChannelNames(QMap<QString, QString> names);
    QCoro::Task<Result<QSet<QString>>> mutedChannels();
    QCoro::Task<Status> setChannelMuted(QString channelId, bool muted);

    // Forgets what belongs to the signed-in account (selection, its owner mark, the
    // names); removes every key it can and reports the first failure.
    QCoro::Task<Status> clearAccountScoped();

private:
    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
