#pragma once

// The staff register of the day ("Who's in today"): per person whether they are
// in, at lunch, out or away until a date, with the day's changes. Times are the
// device's local times; a calendar day is a local day.

#include "models/core/shared_record.h"
#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::models {

inline const QString kStaffDaysLayoutName = QStringLiteral("Corvane Who Is In");

enum class StaffDayStatus { notIn, here, lunch, out, away };

struct StaffDayStatusWire {
    // "notin", "here", "lunch", "out", "away".
    static QString wire(StaffDayStatus status);
    // The value whose wire word equals the text exactly (letter case counting).
    static std::optional<StaffDayStatus> parse(const QString& text);
};

// "StaffDayStatus." and the value's name.
QString toString(StaffDayStatus status);

struct StaffDayLogEntry {
    StaffDayStatus status = StaffDayStatus::notIn;
    Timestamp at;

    friend bool operator==(const StaffDayLogEntry&, const StaffDayLogEntry&) = default;
};

struct StaffDayEntryData {
    QString name;
    StaffDayStatus status = StaffDayStatus::notIn;
    Timestamp since;
    std::optional<Timestamp> until;
    QString reason;
    std::optional<Timestamp> first;
    QList<StaffDayLogEntry> log;
};

// One person's day.
class StaffDayEntry : public SharedRecord<StaffDayEntryData> {
public:
    // An empty notIn entry at the epoch; exists so containers can hold entries.
    StaffDayEntry();
    StaffDayEntry(QString name, StaffDayStatus status, Timestamp since, std::optional<Timestamp> until = std::nullopt,
                  QString reason = {}, std::optional<Timestamp> first = std::nullopt, QList<StaffDayLogEntry> log = {});

    // As the board names the person; the key of the entry.
    const QString& name() const { return _d().name; }
    StaffDayStatus status() const { return _d().status; }
    // When the current status was set.
    Timestamp since() const { return _d().since; }
    // Lunch: when it ends. Away: local midnight of the last day away.
    std::optional<Timestamp> until() const { return _d().until; }
    const QString& reason() const { return _d().reason; }
    // The first arrival of the day.
    std::optional<Timestamp> first() const { return _d().first; }
    // The day's changes in order, the current one last.
    const QList<StaffDayLogEntry>& log() const { return _d().log; }

    // The entry as a register item at that position; times in whole milliseconds.
    LayoutItem toItem(int position) const;
    static std::optional<StaffDayEntry> fromItem(const LayoutItem& item);

    friend bool operator==(const StaffDayEntry& a, const StaffDayEntry& b);
};

struct StaffDaysData {
    bool enabled = true;
    bool announce = true;
    int lunchMinutes = 30;
    QStringList reasons;
    QMap<QString, StaffDayEntry> entries;
};

// The register: every operation returns a new register.
class StaffDays : public SharedRecord<StaffDaysData> {
public:
    struct Changes {
        std::optional<bool> enabled{};
        std::optional<bool> announce{};
        std::optional<int> lunchMinutes{};
        std::optional<QStringList> reasons{};
        std::optional<QMap<QString, StaffDayEntry>> entries{};
    };

    // The default register: on, announcing, 30 lunch minutes, the default reasons, no entries.
    StaffDays();
    StaffDays(bool enabled, bool announce, int lunchMinutes, QStringList reasons, QMap<QString, StaffDayEntry> entries);
    static const StaffDays& defaults();
    static const QStringList& defaultReasons();

    // The register is shown ("Show who's in today").
    bool enabled() const { return _d().enabled; }
    // Arrivals are announced to every screen ("Announce arrivals").
    bool announce() const { return _d().announce; }
    int lunchMinutes() const { return _d().lunchMinutes; }
    const QStringList& reasons() const { return _d().reasons; }
    const QMap<QString, StaffDayEntry>& entries() const { return _d().entries; }

    StaffDays copyWith(const Changes& changes) const;

    // The person's entry that counts at the time: an away entry through its last
    // day, any other only on the calendar day it was set.
    std::optional<StaffDayEntry> entryOf(const QString& name, Timestamp at) const;
    StaffDayStatus statusOf(const QString& name, Timestamp at) const;

    StaffDays markIn(const QString& name, Timestamp at) const;
    StaffDays out(const QString& name, Timestamp at) const;
    StaffDays lunch(const QString& name, Timestamp at) const;
    // Only the date of `lastDay` counts; the reason is cleaned.
    StaffDays away(const QString& name, Timestamp at, Timestamp lastDay, const QString& reason) const;
    // At lunch with an end, and the time strictly after it.
    bool lunchOver(const QString& name, Timestamp at) const;
    StaffDays clear(const QString& name) const;
    // Only the entries valid at the time.
    StaffDays pruned(Timestamp at) const;
    // Only the away entries still valid at the time.
    StaffDays newDay(Timestamp at) const;

    // The register's item sets: "Staff" then "Reasons".
    QList<LayoutItemSet> toSets() const;
    // No layout reads as the default register.
    static StaffDays fromLayout(const std::optional<Layout>& layout);

    friend bool operator==(const StaffDays& a, const StaffDays& b);

private:
    explicit StaffDays(std::shared_ptr<const StaffDaysData> d) : SharedRecord(std::move(d)) {}
    StaffDays _with(const QString& name, StaffDayStatus status, Timestamp at,
                    std::optional<Timestamp> until = std::nullopt, const QString& reason = {}) const;
    StaffDays _withEntries(QMap<QString, StaffDayEntry> entries) const;
};

// Tag and log separators (";", "=", ",", "@") become spaces, white space runs
// one space, then trimmed.
QString cleanStaffReason(const QString& text);

// One line on the person's day: "Not in yet", "In 8:05", "Lunch, back 12:40",
// "Out today", "Sick until Mar 7".
QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at);
QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at,
                        const std::function<QString(Timestamp)>& clock);

// The label's part before " (" when that comes after the first character, trimmed:
// "Front Desk (Reception)" -> "Front Desk".
QString tellName(const QString& label);

}  // namespace corvane::models
