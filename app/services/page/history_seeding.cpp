/*
 * Fills a signal store with recent records of the selected channels and reads room-state history
 * on request. Both seedSignalHistory and reseed join one single-flight pass: _seedAndStamp wraps
 * runSeed, which picks the channels and starts one _seedChannel for each, and that queries,
 * screens and writes into the store held in _passStore. Code that touches members after a wait
 * checks the link's life watch first, because this object may have gone meanwhile.
 * roomStateHistory shares the query but neither the screening nor the store.
 */
#include "services/page/history_seeding.h"

#include "services/cloud/query_service.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_layouts.h"
#include "services/page/page_log.h"
#include "services/page/send_channel_rules.h"
#include "services/page/session.h"
#include "services/stores/refusal_record_store.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <vector>

namespace corvane::services {

using models::ChannelItem;
using models::SeededSignal;

HistorySeeding::HistorySeeding(PageLink link, PageLayouts& layouts, QueryService& queries, RefusalRecordStore& refusals)
    : _link(std::move(link)), _layouts(layouts), _queries(queries), _refusals(refusals) {}

QCoro::Task<void> HistorySeeding::seedSignalHistory(SignalStore* store) {
    // Remembered before joining, so a call that only waits for a running pass still decides which
    // store a later reseed fills. The running pass goes on with the store it began with.
    _historyStore = store;
    QCoro::Task<bool> pass = _historySeed.join([this, store] { return _seedAndStamp(store, true); });
    const bool ran = co_await std::move(pass);
    Q_UNUSED(ran);
}

QCoro::Task<bool> HistorySeeding::reseed() {
    SignalStore* store = _historyStore;
    // The QPointer is null before the first seed and again once that store is destroyed.
    if (!store) co_return false;
    QCoro::Task<bool> pass = _historySeed.join([this, store] { return _seedAndStamp(store, false); });
    const bool ran = co_await std::move(pass);
    co_return ran;
}

QCoro::Task<bool> HistorySeeding::_seedAndStamp(SignalStore* store, bool tell) {
    const platform::LifeWatch life = _link.life;
    if (tell && passStarted) passStarted();
    QCoro::Task<bool> pass = runSeed(store);
    const bool ran = co_await std::move(pass);
    // When the owner ended during the pass, neither the stamp nor passEnded follows, so a listener
    // can see a start without an end.
    if (!life.alive()) co_return ran;
    // A skipped or failed pass leaves the earlier time in place. The fallback covers a localNow
    // that was replaced by an empty function.
    if (ran) _lastHistorySeedAt = localNow ? localNow() : QDateTime::currentDateTime();
    if (tell && passEnded) passEnded(ran);
    co_return ran;
}

QCoro::Task<bool> HistorySeeding::runSeed(SignalStore* store) {
    const platform::LifeWatch life = _link.life;
    _passStore = store;
    try {
        if (_link.session.selectedChannels().isEmpty()) co_return false;
        const QList<ChannelItem> channels = co_await _layouts.channelItems();
        if (!life.alive()) co_return false;
        if (channels.isEmpty()) {
            qCInfo(lcHistorySeed).noquote() << "[seedSignalHistory] no channel types available; skipping seed";
            co_return false;
        }
        // Without an emergency channel this is empty text, which can match nothing below because
        // empty ids are skipped first.
        const QString emergency = _link.session.emergencyChannelId.value_or(QString());
        QStringList targets;
        for (const ChannelItem& channel : channels) {
            const QString& id = channel.channelId();
            if (id.isEmpty() || channel.type() == ChannelItem::kEmergencyType || id == emergency) continue;
            // The order of the channel list is kept and repeats are dropped: a list A, B, A, C
            // with A and B selected gives A, B.
            if (!_link.session.isSelected(id) || targets.contains(id)) continue;
            targets.append(id);
        }
        // Every channel's query starts before any is awaited.
        std::vector<QCoro::Task<void>> running;
        running.reserve(static_cast<size_t>(targets.size()));
        for (const QString& id : targets) running.push_back(_seedChannel(id));
        // Total wait is about that of the slowest query, not the sum. The first task that throws
        // ends the pass with false, though records already seeded stay in the store.
        for (QCoro::Task<void>& task : running) co_await std::move(task);
        // Also reached when no channel qualified, so true does not promise that a record was
        // written.
        co_return true;
    } catch (const std::exception& error) {
        qCInfo(lcHistorySeed).noquote() << "[seedSignalHistory] skipped:" << error.what();
        co_return false;
    }
}

// The id is taken by value: it must live in the coroutine's frame across the wait.
QCoro::Task<void> HistorySeeding::_seedChannel(QString channelId) {
    const platform::LifeWatch life = _link.life;
    QCoro::Task<QList<SeededSignal>> reading = querySignalList(channelId, kSeedCount);
    const QList<SeededSignal> records = co_await std::move(reading);
    if (!life.alive()) co_return;
    const QList<SeededSignal> passed = screenSeededRecords(channelId, records);
    // The store may have been destroyed during the query, hence the second condition.
    if (!passed.isEmpty() && _passStore) _passStore->seed(passed);
}

QCoro::Task<QList<SeededSignal>> HistorySeeding::querySignalList(QString channelId, int count) {
    const QString token = _link.accessToken();
    const QString account = _link.session.envelopeAccountId();
    if (token.isEmpty() || account.isEmpty() || channelId.isEmpty()) {
        _link.log(QStringLiteral("querySignalList skipped: missing jwt/accountId/channel (not connected)."));
        co_return QList<SeededSignal>{};
    }
    QList<SeededSignal> records =
        co_await _queries.querySignalList(account, channelId, count, token, _link.session.tenantOrDefault());
    co_return records;
}

// Only the first listed channel counts. For a query on "Ab1", a record listing "Ab1" or nothing
// passes, "aB1" passes but is recorded as casing, and "Zz9" is recorded as a mismatch and dropped.
QList<SeededSignal> HistorySeeding::screenSeededRecords(const QString& channelId, const QList<SeededSignal>& records) {
    QList<SeededSignal> passed;
    const QString account = _link.session.envelopeAccountId();
    for (const SeededSignal& record : records) {
        const QStringList& listed = record.signal().channels();
        const QString actual = listed.isEmpty() ? QString() : listed.first();
        if (actual.isEmpty() || actual == channelId) {
            passed.append(record);
            continue;
        }
        const bool casing = actual.toLower() == channelId.toLower();
        const RefusalKind kind = casing ? RefusalKind::casing : RefusalKind::mismatch;
        // The record is only for the health screen: its outcome does not decide anything here.
        const bool recorded = _refusals.record(account, actual, channelId, kind, record.signal().signalId());
        Q_UNUSED(recorded);
        if (casing) passed.append(record);
    }
    return passed;
}

QCoro::Task<QList<SeededSignal>> HistorySeeding::roomStateHistory(std::optional<QString> roomStateChannelId) {
    const std::optional<QString> channel = resolveRoomStateChannel(roomStateChannelId, _link.session.masterChannelId);
    if (!channel) {
        _link.log(QStringLiteral("roomStateHistory skipped: no room-state channel yet."));
        co_return QList<SeededSignal>{};
    }
    QList<SeededSignal> records = co_await querySignalList(*channel, kRoomStateCount);
    // The backend answers newest first; kept so even if an answer is not.
    std::stable_sort(records.begin(), records.end(), [](const SeededSignal& a, const SeededSignal& b) {
        const auto& left = a.signal().created();
        const auto& right = b.signal().created();
        // Undated records go after dated ones, and two undated ones count as equal, which the sort
        // needs for a consistent order. Undated, 10:00, 10:05 becomes 10:05, 10:00, undated; ties
        // keep the backend's order.
        if (!left || !right) return left.has_value() && !right.has_value();
        return *right < *left;
    });
    co_return records;
}

}  // namespace corvane::services
