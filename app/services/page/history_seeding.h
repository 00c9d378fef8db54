#pragma once

// Fills the signal store with the last pages of each followed channel after a
// connect, screening out pages the backend filed under another channel, and
// reads the room-state channel's recent pages for the room-state recorder.
// Failures end in an empty list or a pass that gave false, never an error.

#include "models/signals/seeded_signal.h"
#include "platform/single_flight.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_link.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

class PageLayouts;
class QueryService;
class RefusalRecordStore;

class HistorySeeding {
public:
    static constexpr int kSeedCount = 20;
    static constexpr int kRoomStateCount = 50;

    HistorySeeding(PageLink link, PageLayouts& layouts, QueryService& queries, RefusalRecordStore& refusals);

    // Shared while in flight: a call during a pass waits for that pass.
    QCoro::Task<void> seedSignalHistory(SignalStore* store);
    // The reconnect re-seed into the store of the last seed, through the same in-flight
    // guard; false without a store. Its caller marks the pass itself.
    QCoro::Task<bool> reseed();
    // False when nothing could be seeded, true when the pass ran.
    QCoro::Task<bool> runSeed(SignalStore* store);
    QCoro::Task<QList<models::SeededSignal>> querySignalList(QString channelId, int count);
    QList<models::SeededSignal> screenSeededRecords(const QString& channelId,
                                                    const QList<models::SeededSignal>& records);
    // Newest first; not screened.
    QCoro::Task<QList<models::SeededSignal>> roomStateHistory(std::optional<QString> roomStateChannelId);

    SignalStore* historyStore() const { return _historyStore; }
    bool seeding() const { return _historySeed.isRunning(); }
    const std::optional<QDateTime>& lastHistorySeedAt() const { return _lastHistorySeedAt; }

    // The local clock; replaceable for tests.
    std::function<QDateTime()> localNow = [] { return QDateTime::currentDateTime(); };
    // Told when a seeding pass starts and ends, so the reconnect re-seed shares its
    // in-flight mark and cooldown.
    std::function<void()> passStarted;
    std::function<void(bool ran)> passEnded;

private:
    QCoro::Task<bool> _seedAndStamp(SignalStore* store, bool tell);
    QCoro::Task<void> _seedChannel(QString channelId);

    PageLink _link;
    PageLayouts& _layouts;
    QueryService& _queries;
    RefusalRecordStore& _refusals;
    QPointer<SignalStore> _historyStore;
    // The store of the pass under way; cleared should the store go first.
    QPointer<SignalStore> _passStore;
    platform::SingleFlight<bool> _historySeed;
    std::optional<QDateTime> _lastHistorySeedAt;
};

}  // namespace corvane::services
