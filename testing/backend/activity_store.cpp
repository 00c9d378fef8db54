/*
 * Keeps an account's activity events in time order, within bounds of age, count and size, and
 * answers statistics over them. add() files an event under its device bucket, its uploader and its
 * login, feeds it to the running tallies and then trims. Events leave through remove(), which
 * undoes the same entries, so the sums match the events held. Both raise _changes, and a kept
 * answer is current only while it carries that number. answer() returns such an answer or computes
 * a new one from a tally.
 */
#include "backend/activity_store.h"

#include <algorithm>
#include <limits>

namespace corvane::backend {

namespace {

// Uploaded times can be anything; a bound past the ends of the range is the end itself.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace

// Only a non-blank id and a time are required; the other fields may be missing. Device and login
// are given by the caller and not read from the event, so an event cannot name another uploader.
std::optional<ActivityEvent> ActivityEvent::fromJson(const Json& e, const QString& device, const QString& login) {
    if (!e.is_object()) return std::nullopt;
    ActivityEvent ev;
    ev.id = textOf(e, "id").trimmed();
    const auto t = intOf(e, "t");
    if (ev.id.isEmpty() || !t) return std::nullopt;
    ev.t = *t;
    ev.off = intOf(e, "off");
    ev.ch = textOf(e, "ch");
    ev.who = textOf(e, "who");
    ev.what = textOf(e, "what");
    ev.where = textOf(e, "where");
    ev.typed = boolOf(e, "typed");
    ev.ack = intOf(e, "ack");
    ev.sentAt = intOf(e, "sentAt");
    // Measured as kept, so the state file reads back the same sizes; keys no one reads are not kept.
    ev.bytes = dumpJson(ev.toJson()).size();
    // Set after the measuring, so device and login do not add to bytes. The login is case-folded
    // because add() compares it exactly.
    ev.device = device;
    ev.login = login.toCaseFolded();
    return ev;
}

// Missing texts and numbers are left out, but typed is always written and a missing ack is written
// as null. fromJson() measures this output, so a key added here also brings events closer to
// maxEventBytes.
Json ActivityEvent::toJson() const {
    // The upload's key order.
    Json j = Json::object();
    j["id"] = toStd(id);
    j["t"] = t;
    if (off) j["off"] = *off;
    if (!ch.isEmpty()) j["ch"] = toStd(ch);
    if (!who.isEmpty()) j["who"] = toStd(who);
    if (!what.isEmpty()) j["what"] = toStd(what);
    if (!where.isEmpty()) j["where"] = toStd(where);
    j["typed"] = typed;
    j["ack"] = ack ? Json(*ack) : Json(nullptr);
    if (sentAt) j["sentAt"] = *sentAt;
    if (!device.isEmpty()) j["device"] = toStd(device);
    if (!login.isEmpty()) j["login"] = toStd(login);
    return j;
}

// Returns whether the event is in the store at the end. Events that are too large, too far ahead
// or too old, and ids held by another uploader, are refused before anything is changed.
bool ActivityStore::add(ActivityEvent event, const ActivityLimits& limits, qint64 nowMs) {
    if (event.bytes > limits.maxEventBytes) return false;
    if (event.t > saturatingAdd(nowMs, limits.aheadMs)) return false;
    // Age is measured from the newest event, not from the clock: with the newest at 100 and keepMs
    // of 10 the cutoff is 90, so an event at 90 is kept and one at 89 refused.
    const qint64 newest = _events.empty() ? event.t : std::max(event.t, _events.rbegin()->first.first);
    const qint64 cutoff = saturatingAdd(newest, -limits.keepMs);
    if (event.t < cutoff) return false;

    // An event sent again (a late acknowledgement) replaces the earlier copy, when the same
    // uploader sends it: event ids are page ids, which every device of the office learns.
    if (const auto it = _byId.constFind(event.id); it != _byId.constEnd()) {
        const QString& earlier = _events.at(*it).login;
        // An earlier copy that names no uploader may be replaced by anyone.
        if (!earlier.isEmpty() && earlier != event.login) return false;
        remove(*it);
    }
    // The arrival number keeps events of the same millisecond apart and in the order they came.
    const Key key{event.t, _nextArrival++};
    // Copied because event is moved into _events below, while the id is still needed for the last
    // check.
    const QString id = event.id;
    // Counter and bucket are chosen after the earlier copy is gone, so the places it freed count
    // as free, and before this event is entered in the sums they look at.
    const QString counter = counterOf(event, limits);
    const QString bucket = bucketOf(counter, event, limits);
    _bytes += event.bytes;
    DeviceUse& use = _devices[bucket];
    use.keys.insert(key);
    use.bytes += event.bytes;
    use.login = counter;
    use.device = event.device;
    LoginUse& login = _logins[counter];
    ++login.count;
    login.bytes += event.bytes;
    login.buckets.insert(bucket);
    LoginTotal& total = _totals[loginOf(counter)];
    ++total.count;
    total.bytes += event.bytes;
    total.uploaders.insert(counter);
    _byId.insert(id, key);
    // Remembered for each event, because the choice depended on what else was stored at the time;
    // remove() could not work it out again.
    _bucketOf.insert(id, bucket);
    _counterOf.insert(id, counter);
    ++_changes;
    const ActivityEvent& stored = _events.emplace(key, std::move(event)).first->second;
    for (ActivityTally& tally : _tallies) tally.add(stored);
    trimTallies();

    while (!_events.empty() && _events.begin()->first.first < cutoff) remove(_events.begin()->first);
    // The narrower bound comes first, so the account's bound takes from other devices only if
    // trimming this one was not enough.
    trimDevice(bucket, limits);
    trimAccount(limits);
    // Looked up again, as the trims may have dropped the new event itself.
    const auto kept = _byId.constFind(id);
    return kept != _byId.constEnd() && *kept == key;
}

// "x#y@h#d1" gives "x#y@h": a "#" before the "@" belongs to the login. Text without "@" is
// searched from its start.
QString ActivityStore::loginOf(const QString& uploader) {
    // The domain of an e-mail holds no "#": the first one after its "@" starts the device.
    const qsizetype at = uploader.indexOf(u'#', std::max<qsizetype>(0, uploader.indexOf(u'@')));
    return at < 0 ? uploader : uploader.left(at);
}

// A new uploader beyond the limit is counted under the bare login. With a limit of 2 and L#a and
// L#b known, L#c is counted as L, while L#a and L#b keep their own counts.
QString ActivityStore::counterOf(const ActivityEvent& event, const ActivityLimits& limits) const {
    const QString login = loginOf(event.login);
    const auto total = _totals.constFind(login);
    if (total == _totals.constEnd() || total->uploaders.contains(event.login) ||
        total->uploaders.size() < limits.maxUploadersPerLogin)
        return event.login;
    return login;
}

QString ActivityStore::bucketOf(const QString& counter, const ActivityEvent& event,
                                const ActivityLimits& limits) const {
    // The counter is part of the name, so the same device hash under two uploaders makes two
    // buckets. A device already known keeps its bucket after the limit is reached.
    const QString own = counter + u'\n' + event.device;
    const auto login = _logins.constFind(counter);
    if (login == _logins.constEnd() || login->buckets.contains(own) ||
        login->buckets.size() < limits.maxDevicesPerLogin)
        return own;
    // A login making up hashes without end gets one more count for all of them, not a count each.
    return counter + u'\n' + u'\n';
}

// Drops the bucket's oldest events until count and size both fit. The bucket is looked up anew in
// each round, because remove() erases it along with its last event.
void ActivityStore::trimDevice(const QString& bucket, const ActivityLimits& limits) {
    while (true) {
        const auto it = _devices.constFind(bucket);
        if (it == _devices.constEnd() || it->keys.empty()) return;
        if (static_cast<qsizetype>(it->keys.size()) <= limits.maxEventsPerDevice &&
            it->bytes <= limits.maxBytesPerDevice)
            return;
        remove(*it->keys.begin());
    }
}

// Each round drops the oldest event from the biggest bucket of the busiest uploader of the busiest
// login, so heavy use shortens its own history first. With a bound of 10 events, 8 from A and 3
// from B, one of A's goes.
void ActivityStore::trimAccount(const ActivityLimits& limits) {
    while (!_events.empty() && (size() > limits.maxEventsPerAccount || _bytes > limits.maxBytesPerAccount)) {
        // Measured by whichever bound is passed.
        const bool byCount = size() > limits.maxEventsPerAccount;
        // While both bounds are passed, the count decides; the size takes over once the count
        // fits.
        const auto measure = [byCount](qsizetype count, qint64 bytes) { return byCount ? qint64(count) : bytes; };
        const LoginTotal* busiest = nullptr;
        QString busiestName;
        for (auto it = _totals.cbegin(); it != _totals.cend(); ++it) {
            const qint64 m = measure(it->count, it->bytes);
            const qint64 best = busiest ? measure(busiest->count, busiest->bytes) : -1;
            // On a tie the smaller name is taken, so the choice does not depend on the order in
            // which the container is walked.
            if (m > best || (m == best && it.key() < busiestName)) {
                busiest = &it.value();
                busiestName = it.key();
            }
        }
        const LoginUse* most = nullptr;
        QString mostName;
        for (const QString& uploader : busiest->uploaders) {
            // Dereferenced without a check: add() and remove() keep a _logins entry for each
            // uploader listed in a total, and a non-empty _devices entry for each bucket listed in
            // a login.
            const LoginUse& use = *_logins.constFind(uploader);
            const qint64 m = measure(use.count, use.bytes);
            const qint64 best = most ? measure(most->count, most->bytes) : -1;
            if (m > best || (m == best && uploader < mostName)) {
                most = &use;
                mostName = uploader;
            }
        }
        const auto sizeOf = [&measure](const DeviceUse& use) {
            return measure(static_cast<qsizetype>(use.keys.size()), use.bytes);
        };
        const DeviceUse* biggest = nullptr;
        for (const QString& bucket : most->buckets) {
            const DeviceUse& use = *_devices.constFind(bucket);
            // Between buckets of equal size, the one holding the oldest event gives it up.
            if (!biggest || sizeOf(use) > sizeOf(*biggest) ||
                (sizeOf(use) == sizeOf(*biggest) && *use.keys.begin() < *biggest->keys.begin()))
                biggest = &use;
        }
        remove(*biggest->keys.begin());
    }
}

// Callers pass keys that live inside the containers changed here, so key must not be read after it
// is erased from the bucket. gone refers into _events, which is why that erase comes last.
void ActivityStore::remove(const Key& key) {
    const auto it = _events.find(key);
    if (it == _events.end()) return;
    ++_changes;
    const ActivityEvent& gone = it->second;
    for (ActivityTally& tally : _tallies) tally.remove(gone);
    _bytes -= gone.bytes;
    const QString bucket = _bucketOf.take(gone.id);
    const QString counter = _counterOf.take(gone.id);
    if (auto use = _devices.find(bucket); use != _devices.end()) {
        use->keys.erase(key);
        use->bytes -= gone.bytes;
        if (use->keys.empty()) {
            _devices.erase(use);
            if (auto login = _logins.find(counter); login != _logins.end()) login->buckets.remove(bucket);
        }
    }
    if (auto login = _logins.find(counter); login != _logins.end()) {
        --login->count;
        login->bytes -= gone.bytes;
        if (login->count <= 0) _logins.erase(login);
    }
    if (auto total = _totals.find(loginOf(counter)); total != _totals.end()) {
        --total->count;
        total->bytes -= gone.bytes;
        // The _logins entry was settled just above, so an uploader missing there has no events
        // left.
        if (!_logins.contains(counter)) total->uploaders.remove(counter);
        if (total->count <= 0) _totals.erase(total);
    }
    _byId.remove(gone.id);
    _events.erase(it);
}

// Adds up several buckets, since one device may have uploaded under more than one uploader.
qsizetype ActivityStore::countOf(const QString& device) const {
    qsizetype n = 0;
    for (const DeviceUse& use : _devices) n += use.device == device ? static_cast<qsizetype>(use.keys.size()) : 0;
    return n;
}

// The pointer must not be held across add(), which may replace or trim the event.
const ActivityEvent* ActivityStore::find(const QString& id) const {
    const auto it = _byId.constFind(id);
    if (it == _byId.constEnd()) return nullptr;
    return &_events.at(*it);
}

std::optional<qint64> ActivityStore::oldestTime() const {
    if (_events.empty()) return std::nullopt;
    return _events.begin()->first.first;
}

// Both ends are included: for 100 to 200, an event at 200 is visited and one at 201 ends the walk.
// visit must not add or remove events, as the walk holds an iterator.
void ActivityStore::forEachBetween(qint64 fromMs, qint64 toMs,
                                   const std::function<void(const ActivityEvent&)>& visit) const {
    for (auto it = _events.lower_bound({fromMs, 0}); it != _events.end() && it->first.first <= toMs; ++it)
        visit(it->second);
}

// Uses the same test as answer(): when this is true and no event changes in between, answer()
// returns the kept result without counting.
bool ActivityStore::isCounted(int days, const QDate& today, int offMinutes) const {
    return std::any_of(_answers.begin(), _answers.end(), [&](const KeptAnswer& a) {
        return a.days == days && a.today == today && a.offMinutes == offMinutes && a.change == _changes;
    });
}

bool ActivityStore::mayCount(const QString& caller, qint64 nowMs) {
    // The callers are the account's owners and admins: a handful.
    if (_countBudgets.size() > 1024) _countBudgets.clear();
    auto it = _countBudgets.find(caller);
    if (it == _countBudgets.end()) it = _countBudgets.insert(caller, {double(countsPerMinute), nowMs});
    CountBudget& budget = *it;
    // If countsPerMinute were 6, ten seconds would earn 10000 * 6 / 60000 = 1 count. A clock set
    // back earns nothing but takes nothing away.
    const double earned = double(std::max<qint64>(0, nowMs - budget.at)) * countsPerMinute / 60000.0;
    budget.left = std::min<double>(countsPerMinute, budget.left + earned);
    budget.at = nowMs;
    // A refusal costs nothing, and the fraction earned so far stays, so asking often does not
    // delay the next count.
    if (budget.left < 1) return false;
    budget.left -= 1;
    return true;
}

Json ActivityStore::answer(int days, const QDate& today, int offMinutes) {
    const auto kept = std::find_if(_answers.begin(), _answers.end(), [&](const KeptAnswer& a) {
        return a.days == days && a.today == today && a.offMinutes == offMinutes;
    });
    if (kept != _answers.end()) {
        // Moving the entry to the end keeps the list ordered by last use, so the front one is the
        // one to drop when the list is full.
        std::rotate(kept, kept + 1, _answers.end());
        if (_answers.back().change == _changes) return _answers.back().answer;
        // The outdated answer is removed before its successor is added, so a period has one entry
        // at most.
        _answers.pop_back();
    }
    ++_answersCounted;
    Json counted = tally(days, today, offMinutes).answer(oldestTime());
    if (static_cast<qsizetype>(_answers.size()) >= maxAnswers) _answers.erase(_answers.begin());
    _answers.push_back({days, today, offMinutes, _changes, counted});
    return counted;
}

// The reference points into _tallies and holds only until that list next changes; answer() uses it
// at once.
ActivityTally& ActivityStore::tally(int days, const QDate& today, int offMinutes) {
    const auto asked = std::find_if(_tallies.begin(), _tallies.end(),
                                    [&](const ActivityTally& t) { return t.isFor(days, today, offMinutes); });
    if (asked != _tallies.end()) {
        std::rotate(asked, asked + 1, _tallies.end());
        return _tallies.back();
    }
    if (static_cast<qsizetype>(_tallies.size()) >= maxTallies) _tallies.erase(_tallies.begin());
    ActivityTally tally(days, today, offMinutes);
    // A new tally walks the stored events once; from then on add() and remove() keep it current.
    forEachBetween(tally.fromMs(), tally.toMs(), [&tally](const ActivityEvent& e) { tally.add(e); });
    _tallies.push_back(std::move(tally));
    trimTallies();
    return _tallies.back();
}

// Drops the tallies unused longest until their labels fit together. The last one stays even if it
// is too big alone, because tally() returns it by reference right after this call.
void ActivityStore::trimTallies() {
    const auto labels = [this] {
        qsizetype n = 0;
        for (const ActivityTally& tally : _tallies) n += tally.labelCount();
        return n;
    };
    while (_tallies.size() > 1 && labels() > maxTalliedLabels) _tallies.erase(_tallies.begin());
}

// Oldest first, equal times by arrival, so events added again in this order keep their order.
QList<ActivityEvent> ActivityStore::all() const {
    QList<ActivityEvent> out;
    out.reserve(size());
    for (const auto& [key, event] : _events) out << event;
    return out;
}

}  // namespace corvane::backend
