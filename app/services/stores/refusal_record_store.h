#pragma once

#include "models/core/json_read.h"
#include "models/core/timestamp.h"
#include "platform/preferences/preference_store.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

// Why a history page was refused: its channel differed from the one asked for
// only in letter case (still accepted), or otherwise (dropped).
enum class RefusalKind { casing, mismatch };
QString refusalKindName(RefusalKind kind);

struct RefusalEntry {
    QString kind;  // any text is accepted when read
    models::Timestamp at;
    QString accountId;
    QString expectedChannelId;
    QString actualChannelId;
    QString signalId;

    models::Json toJson() const;
    // None without a parseable "at".
    static std::optional<RefusalEntry> fromJson(const models::Json& json);
};

struct RefusalRecord {
    qint64 total = 0;
    QList<RefusalEntry> recent;  // newest first

    int countInWindow(RefusalKind kind) const;
    bool hasOverflowed() const { return total > recent.size(); }
};

// The running total and the latest refusals, kept on this computer for the
// network health screen. Reads the preference store on every call.
class RefusalRecordStore {
public:
    static constexpr const char* kKey = "refusal_record_v1";
    // Refusals listed one by one.
    static constexpr int kRecentLimit = 20;
    using Clock = std::function<models::Timestamp()>;

    explicit RefusalRecordStore(platform::PreferenceStore& prefs, Clock now = {});

    bool record(const QString& accountId, const QString& actualChannelId, const QString& expectedChannelId,
                RefusalKind kind, const QString& signalId);
    RefusalRecord read() const;

private:
    platform::PreferenceStore& _prefs;
    Clock _now;
};

}  // namespace corvane::services
