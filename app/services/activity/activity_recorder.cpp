/*
 * Turns pages and acknowledgements from the coordinator into JSON events and holds them in _queue,
 * with their order in _order. Each accepted page or acknowledgement rewrites the stored copy;
 * flush sends batches from the front and saves once at its end. An event uploaded without an
 * acknowledgement moves to _sent, and a late acknowledgement puts it back in the queue to be
 * uploaded again. Saving stops once the recorder is disposed, so a last upload has to come before
 * dispose.
 */
#include "services/activity/activity_recorder.h"

#include "models/signals/signal_rules.h"
#include "platform/preferences/preference_store.h"
#include "platform/timers/timer_source.h"
#include "platform/unawaited_task.h"
#include "services/activity/activity_log.h"
#include "services/delivery/delivery_coordinator.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>

namespace corvane::services {

namespace {

using models::Json;

// Empty when the id is missing, blank or not a string. Trimming matches eventFor and onAck, so one
// page has the same key everywhere.
QString idOf(const Json& event) {
    const Json* id = models::exact(event, "id");
    return id && id->is_string() ? models::toQString(id->get<std::string>()).trimmed() : QString();
}

// The null that eventFor writes counts as no acknowledgement, just like a missing field.
bool hasAck(const Json& event) {
    const Json* ack = models::exact(event, "ack");
    return ack && !ack->is_null();
}

// A missing or non-numeric time gives 0, which _pruneSent treats as long expired.
qint64 sentAtOf(const Json& event) {
    const Json* at = models::exact(event, "sentAt");
    return at && at->is_number() ? at->get<qint64>() : 0;
}

// A null key tells eventFor to leave the value out of the event.
const char* purposeKey(models::ButtonPurpose purpose) {
    switch (purpose) {
        case models::ButtonPurpose::who: return "who";
        case models::ButtonPurpose::what: return "what";
        case models::ButtonPurpose::where: return "where";
        case models::ButtonPurpose::detail: return nullptr;
    }
    return nullptr;
}

}  // namespace

// Connecting here rather than in start means pages that arrive before start are queued too.
ActivityRecorder::ActivityRecorder(DeliveryCoordinator* coordinator, platform::PreferenceStore& prefs, Post post,
                                   std::shared_ptr<const ActivityColumns> columns, Clock clock,
                                   std::shared_ptr<platform::TimerSource> timers, QObject* parent)
    : QObject(parent),
      _prefs(prefs),
      _post(std::move(post)),
      _columns(columns ? std::move(columns) : std::make_shared<const ActivityColumns>()),
      _clock(std::move(clock)),
      _timers(platform::timerSourceOr(std::move(timers))) {
    if (!_clock) _clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (coordinator) {
        _subscriptions << connect(coordinator, &DeliveryCoordinator::pages, this, &ActivityRecorder::onPage);
        _subscriptions << connect(coordinator, &DeliveryCoordinator::acks, this, &ActivityRecorder::onAck);
    }
}

ActivityRecorder::~ActivityRecorder() {
    // Ended first, so that a flush still waiting on its upload finds the recorder gone when it
    // resumes and returns without touching its members.
    _life.end();
    dispose();
}

std::optional<ActivityRecorder::Event> ActivityRecorder::eventFor(const models::NotifySignalBroadcasted& signal,
                                                                  const ActivityColumns& columns, qint64 nowMs) {
    const QString id = signal.signalId().trimmed();
    if (id.isEmpty()) return std::nullopt;
    const qint64 t = signal.created() ? signal.created()->msecs() : nowMs;
    // The offset is taken at the event's own time, not at the present, so a page from before a
    // clock change keeps the offset of its day. Two hours east gives 7200 / 60 = 120.
    const int off = QDateTime::fromMSecsSinceEpoch(t).offsetFromUtc() / 60;

    Json named = Json::object();
    const QStringList values = models::segmentValues(signal.composedMessage());
    for (const QString& raw : values) {
        const QString value = raw.trimmed();
        const auto purpose = columns.purposeOf(value);
        if (!purpose) continue;
        const char* key = purposeKey(*purpose);
        // The first value of each purpose wins: with two "who" values in one message, the second
        // is dropped.
        if (key && !named.contains(key)) named[key] = models::toUtf8(value);
    }

    Json event = Json::object();
    event["id"] = models::toUtf8(id);
    event["t"] = t;
    event["off"] = off;
    if (!signal.channels().isEmpty()) event["ch"] = models::toUtf8(signal.channels().first());
    for (const char* key : {"who", "what", "where"})
        if (named.contains(key)) event[key] = named[key];
    // True when the message has no segment values at all; values that match no column still make
    // it false.
    event["typed"] = values.isEmpty();
    event["ack"] = nullptr;
    return event;
}

QList<ActivityRecorder::Event> ActivityRecorder::queued() const {
    QList<Event> out;
    out.reserve(_order.size());
    for (const QString& id : _order) out << _queue.value(id);
    return out;
}

void ActivityRecorder::start() {
    if (_disposed) return;
    _load();
    // The first handle clears itself after firing, but the periodic one stays until dispose, so a
    // second start arms nothing.
    if (_cancelFirst || _cancelPeriodic) return;
    // Both armed now, so uploads fall at 60 s, 300 s, 600 s... after this moment.
    _cancelFirst = _timers->start(kFirstFlush, false, [this] {
        // The one-shot timer is spent, so dispose must not find a handle to cancel.
        _cancelFirst = nullptr;
        platform::startUnawaited(flush(), QStringLiteral("activity recorder: flush"));
    });
    _cancelPeriodic = _timers->start(kFlushInterval, true, [this] {
        platform::startUnawaited(flush(), QStringLiteral("activity recorder: flush"));
    });
}

void ActivityRecorder::onPage(const models::NotifySignalBroadcasted& signal) {
    if (_disposed) return;
    auto event = eventFor(signal, *_columns, _clock());
    if (!event) return;
    const QString id = idOf(*event);
    // The same page by both paths, or again after its upload.
    if (_queue.contains(id) || _sent.contains(id)) return;
    _append(id, std::move(*event));
    // Trimming after the append lets the new page stay and the oldest one go.
    _trim();
    _save();
}

void ActivityRecorder::onAck(const models::NotifySignalAcknowledged& ack) {
    if (_disposed) return;
    const QString id = ack.signalId().trimmed();
    if (id.isEmpty()) return;
    const qint64 now = _clock();
    // The queue is searched before the uploaded events, because an event still waiting only needs
    // its field filled in.
    if (auto it = _queue.find(id); it != _queue.end()) {
        if (!hasAck(*it)) (*it)["ack"] = now;  // the first acknowledgement wins
        _save();
        return;
    }
    // Too old to take an acknowledgement, even when no upload pruned it yet.
    _pruneSent(now);
    const auto sent = _sent.find(id);
    if (sent == _sent.end()) return;
    // Copied before the erase, which invalidates the iterator. The copy keeps its "sentAt" and
    // joins the end of the queue under the same id.
    Event copy = *sent;
    _sent.erase(sent);
    _sentOrder.removeOne(id);
    copy["ack"] = now;
    _append(id, std::move(copy));
    _save();
}

QCoro::Task<void> ActivityRecorder::flush() {
    // The _flushing check matters when an upload from one timer is still waiting as the next timer
    // fires; without it the same events would go out twice.
    if (_disposed || _flushing || _order.isEmpty() || !_post) co_return;
    _flushing = true;
    const platform::LifeWatch life = _life.watch();
    while (!_order.isEmpty() && !_disposed) {
        // The batch is a snapshot: pages and acknowledgements can change the queue during the
        // wait, and the copies are compared with it afterwards. With 450 events queued, the rounds
        // send 200, 200 and 50.
        QList<Event> batch;
        for (int i = 0; i < _order.size() && i < kBatchSize; ++i) batch << _queue.value(_order[i]);
        // A local copy keeps the function alive for the whole wait, even if the recorder is
        // destroyed meanwhile.
        const Post post = _post;
        bool posted = false;
        try {
            QList<Event> sending = batch;
            QCoro::Task<bool> uploading = post(std::move(sending));
            posted = co_await std::move(uploading);
        } catch (const std::exception& e) {
            qCWarning(lcActivity).noquote() << QStringLiteral("[Activity] upload threw (%1), kept for the next try")
                                                   .arg(QString::fromUtf8(e.what()).left(120));
            posted = false;
        } catch (...) {
            posted = false;
        }
        // Must come before any use of a member, since the recorder may have been destroyed during
        // the upload.
        if (!life.alive()) co_return;
        // A failed batch stays queued, and the batches behind it wait for the next flush too.
        if (!posted) break;
        const qint64 now = _clock();
        for (const Event& sentCopy : batch) {
            const QString id = idOf(sentCopy);
            const auto current = _queue.constFind(id);
            // An acknowledgement that came while this copy was on its way stays queued
            // with it, marked as uploaded once, so the next upload carries it.
            if (current != _queue.constEnd() && !hasAck(sentCopy) && hasAck(*current)) {
                Event kept = *current;
                if (!kept.contains("sentAt")) kept["sentAt"] = now;
                _queue.insert(id, std::move(kept));
                continue;
            }
            // Does nothing when the event was trimmed from the queue during the upload.
            _removeQueued(id);
            // A copy sent with its acknowledgement is complete and is not remembered. This also
            // ends the loop for events kept above: their next copy carries the acknowledgement and
            // is then removed.
            if (!hasAck(sentCopy)) {
                Event copy = sentCopy;
                copy["sentAt"] = now;
                // Removing the id first keeps it in the list once, at the newest end, so the cap
                // drops the right entries.
                _sentOrder.removeOne(id);
                _sentOrder << id;
                _sent.insert(id, std::move(copy));
                while (_sentOrder.size() > kSentCap) _sent.remove(_sentOrder.takeFirst());
            }
        }
        _pruneSent(now);
    }
    _save();
    _flushing = false;
}

QCoro::Task<void> ActivityRecorder::flushAndDispose() {
    // Taken before the wait, because the recorder may be destroyed while its last upload runs.
    const platform::LifeWatch life = _life.watch();
    co_await flush();
    if (!life.alive()) co_return;
    dispose();
}

void ActivityRecorder::dispose() {
    if (_disposed) return;
    _disposed = true;
    // The handle is emptied before it is called, so it cannot run twice.
    if (_cancelFirst) std::exchange(_cancelFirst, nullptr)();
    if (_cancelPeriodic) std::exchange(_cancelPeriodic, nullptr)();
    for (const auto& c : _subscriptions) disconnect(c);
    _subscriptions.clear();
}

// An id already queued keeps its place and only its event is replaced. _order and _queue must hold
// the same ids, each once, and changes to one need the matching change to the other.
void ActivityRecorder::_append(const QString& id, Event event) {
    if (!_queue.contains(id)) _order << id;
    _queue.insert(id, std::move(event));
}

void ActivityRecorder::_removeQueued(const QString& id) {
    if (_queue.remove(id) > 0) _order.removeOne(id);
}

void ActivityRecorder::_trim() {
    while (_order.size() > kQueueCap) _queue.remove(_order.takeFirst());
}

void ActivityRecorder::_pruneSent(qint64 nowMs) {
    // Three hours are 10,800,000 ms; an event exactly that old still stays.
    const qint64 oldest = nowMs - std::chrono::duration_cast<std::chrono::milliseconds>(kSentKeep).count();
    for (auto it = _sentOrder.begin(); it != _sentOrder.end();) {
        if (sentAtOf(_sent.value(*it)) < oldest) {
            _sent.remove(*it);
            // erase returns the next entry, so only the other branch advances.
            it = _sentOrder.erase(it);
        } else {
            ++it;
        }
    }
}

void ActivityRecorder::_load() {
    if (_loaded) return;
    // Set before reading, so a failed read is not tried again and the save that follows cannot
    // load a second time.
    _loaded = true;
    const auto read = _prefs.readText(QString::fromLatin1(kQueueKey));
    if (!read.ok()) {
        // A damaged value is left for the next save to replace; new events still queue.
        qCWarning(lcActivity).noquote()
            << QStringLiteral("[Activity] stored queue unreadable, skipped: %1").arg(read.error().message.left(120));
        return;
    }
    if (!read.value() || read.value()->isEmpty()) return;
    const auto decoded = models::parseJson(*read.value());
    if (!decoded || !decoded->is_array()) {
        qCWarning(lcActivity).noquote() << "[Activity] stored queue is not a list, skipped";
        return;
    }
    int skipped = 0;
    QStringList stored;
    for (const Json& element : *decoded) {
        const QString id = element.is_object() ? idOf(element) : QString();
        if (id.isEmpty()) {
            ++skipped;
            continue;
        }
        // Events that arrived since construction win over stored ones.
        if (_queue.contains(id)) continue;
        // Inserting at once lets the check above also catch an id repeated within the stored list;
        // the first stored copy wins.
        stored << id;
        _queue.insert(id, element);
    }
    // Stored events are the older ones.
    _order = stored + _order;
    if (skipped > 0)
        qCWarning(lcActivity).noquote()
            << QStringLiteral("[Activity] skipped %1 unreadable stored events").arg(skipped);
    // Stored and new events together may pass the cap, and the oldest stored ones go first.
    _trim();
}

void ActivityRecorder::_save() {
    if (_disposed) return;
    // A save before start would replace the stored queue with the few events since construction.
    _load();
    const QString key = QString::fromLatin1(kQueueKey);
    // An empty queue removes the key instead of storing an empty list.
    if (_order.isEmpty()) {
        if (const auto removed = _prefs.remove(key); !removed.ok())
            qCWarning(lcActivity).noquote() << "[Activity] could not remove the stored queue";
        return;
    }
    Json list = Json::array();
    for (const QString& id : _order) list.push_back(_queue.value(id));
    // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
    // would throw and the save would be lost.
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (const auto written = _prefs.writeText(key, QString::fromStdString(text)); !written.ok())
        qCWarning(lcActivity).noquote() << "[Activity] could not store the queue; kept in memory";
}

}  // namespace corvane::services
