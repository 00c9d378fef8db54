// The activity events an account's devices uploaded: one per page id, bounded by age,
// count and bytes per account and per device, indexed by id and by event time so an
// upload and a statistics request cost what they touch, not what is stored. A device is
// named by the upload's body, so it is counted under its uploader (the device its token
// belongs to, else the login), and uploaders under their login: over the account's bounds
// the oldest events of the login holding the most go, of its uploader holding the most, and
// of that one's device holding the most, so no login (nor any computer it signs in under a
// made-up id, nor any hash it makes up) can push out another login's events; a login's first
// few uploaders are counted apart and later ones together, so no computer of a login is pushed
// out by computers that came after it; an event is replaced only by its own uploader.
// The statistics of the periods asked for lately are kept counted as events come and go.
#pragma once

#include "backend/activity_tally.h"
#include "backend/json_util.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace corvane::backend {

struct ActivityLimits {
    // The application uploads at most 200 small events every 300 s; a busy office's
    // 90 days (and the 90 days before, which the statistics compare with) fit well within.
    qsizetype maxEventsPerAccount = 50000;
    qint64 maxBytesPerAccount = 16 * 1024 * 1024;
    // One device's uploads take at most half, so one device cannot push out the others'.
    qsizetype maxEventsPerDevice = 25000;
    qint64 maxBytesPerDevice = 8 * 1024 * 1024;
    // Device hashes counted apart per login; the events of further hashes share one count.
    qsizetype maxDevicesPerLogin = 64;
    // Uploaders (computers) counted apart per login: those that uploaded first and still hold
    // events; the events of later ones count as the login's own (its token of no device), so
    // sign-ins under made-up ids share one count and push out no computer of the login that
    // uploaded before them.
    qsizetype maxUploadersPerLogin = 8;
    // An event of the application is a few hundred bytes: ids, three button labels, times.
    qsizetype maxEventBytes = 4096;
    // Events older than this before the account's newest are let go.
    qint64 keepMs = 400LL * 24 * 3600 * 1000;
    // An event time this far past the backend's clock is no page that happened.
    qint64 aheadMs = 24LL * 3600 * 1000;
};

struct ActivityEvent {
    QString id;
    qint64 t = 0;  // epoch ms
    std::optional<qint64> off;
    QString ch, who, what, where;
    bool typed = false;
    std::optional<qint64> ack;
    std::optional<qint64> sentAt;
    QString device;  // the device hash of its latest upload
    QString login;   // who uploaded it (case-folded e-mail, "#" and the token's device); empty in older state files
    qsizetype bytes = 0;  // its size as kept, without the device and login

    // Nullopt without an id or a time.
    static std::optional<ActivityEvent> fromJson(const Json& e, const QString& device, const QString& login = {});
    Json toJson() const;
};

class ActivityStore {
public:
    // Keeps the event in place of an earlier one of the same id. False when it is not kept:
    // too large, too old, too far ahead, or at once the oldest beyond a bound.
    bool add(ActivityEvent event, const ActivityLimits& limits, qint64 nowMs);

    qsizetype size() const { return static_cast<qsizetype>(_byId.size()); }
    qint64 bytes() const { return _bytes; }
    qsizetype countOf(const QString& device) const;
    const ActivityEvent* find(const QString& id) const;
    std::optional<qint64> oldestTime() const;
    // Events whose time lies in [fromMs, toMs], oldest first.
    void forEachBetween(qint64 fromMs, qint64 toMs, const std::function<void(const ActivityEvent&)>& visit) const;
    // All events, oldest first.
    QList<ActivityEvent> all() const;

    // The statistics of a period, counted once when first asked and from then on kept up to
    // date with every event kept or let go; the latest `maxTallies` periods asked are kept,
    // fewer when together they count more than `maxTalliedLabels` labels.
    ActivityTally& tally(int days, const QDate& today, int offMinutes);
    // The application asks for a few periods (the chosen one, and the week of the summary).
    static constexpr qsizetype maxTallies = 8;
    // The statistics answer of a period: counted at most once per change of the events,
    // whichever periods are asked in between (the latest `maxAnswers` periods are kept).
    Json answer(int days, const QDate& today, int offMinutes);
    // Whether that answer is kept as the events now are (asking for it counts nothing).
    bool isCounted(int days, const QDate& today, int offMinutes) const;
    // Whether `caller` may have one more answer counted now: each caller has `countsPerMinute`,
    // saved up to that many, so asking period after period costs at most that many passes a
    // minute however the periods are chosen. Takes one when it may.
    bool mayCount(const QString& caller, qint64 nowMs);
    static constexpr int countsPerMinute = 32;
    static constexpr qsizetype maxAnswers = 32;
    // How often an answer was counted rather than kept (for tests and benchmarks).
    quint64 answersCounted() const { return _answersCounted; }
    // A label counted costs about 250 bytes: the three lists of one period whose every event
    // (as many as an account keeps) names labels of its own, about 36 MiB.
    static constexpr qsizetype maxTalliedLabels = 150000;

private:
    using Key = std::pair<qint64, quint64>;  // event time, then arrival
    struct DeviceUse {
        std::set<Key> keys;
        qint64 bytes = 0;
        QString login;
        QString device;
    };
    struct LoginUse {
        qsizetype count = 0;
        qint64 bytes = 0;
        QSet<QString> buckets;  // its devices' keys in _devices
    };
    // The computers of one login share its count.
    struct LoginTotal {
        qsizetype count = 0;
        qint64 bytes = 0;
        QSet<QString> uploaders;
    };
    // The login of an uploader ("e-mail#device").
    static QString loginOf(const QString& uploader);
    void remove(const Key& key);
    // Whom an event is counted under: its uploader, or its login once the login's first
    // uploaders are counted apart.
    QString counterOf(const ActivityEvent& event, const ActivityLimits& limits) const;
    QString bucketOf(const QString& counter, const ActivityEvent& event, const ActivityLimits& limits) const;
    void trimDevice(const QString& bucket, const ActivityLimits& limits);
    void trimAccount(const ActivityLimits& limits);
    // Lets go of the periods asked longest ago beyond the bound of labels; the latest stays.
    void trimTallies();

    std::map<Key, ActivityEvent> _events;
    QHash<QString, Key> _byId;
    QHash<QString, QString> _bucketOf;    // by event id
    QHash<QString, QString> _counterOf;   // by event id
    QHash<QString, DeviceUse> _devices;   // by login and device
    QHash<QString, LoginUse> _logins;     // by uploader
    QHash<QString, LoginTotal> _totals;   // by login
    std::vector<ActivityTally> _tallies;  // the latest asked last
    struct KeptAnswer {
        int days = 0;
        QDate today;
        int offMinutes = 0;
        quint64 change = 0;  // _changes when it was counted
        Json answer;
    };
    std::vector<KeptAnswer> _answers;  // the latest asked last
    quint64 _changes = 0;              // events kept or let go so far
    quint64 _answersCounted = 0;
    struct CountBudget {
        double left = countsPerMinute;
        qint64 at = 0;  // when `left` was last worked out
    };
    QHash<QString, CountBudget> _countBudgets;  // by caller
    qint64 _bytes = 0;
    quint64 _nextArrival = 0;
};

}  // namespace corvane::backend
