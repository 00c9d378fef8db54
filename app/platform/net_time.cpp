#include "platform/net_time.h"

#include "platform/platform_log.h"

#include <QDate>
#include <QList>
#include <QLoggingCategory>
#include <QTime>
#include <QTimeZone>

namespace corvane::platform {

namespace {

int monthIndex(const QByteArray& name) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == kMonths[i]) return i + 1;
    }
    return 0;
}

bool isWeekday(const QByteArray& name, bool longForm) {
    static const char* const kShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i) {
        if (name == (longForm ? kLong[i] : kShort[i])) return true;
    }
    return false;
}

// Digits only, exactly `width` of them.
std::optional<int> number(const QByteArray& text, int width) {
    if (text.size() != width) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<QTime> clockTime(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 3) return std::nullopt;
    const auto h = number(parts[0], 2), m = number(parts[1], 2), s = number(parts[2], 2);
    if (!h || !m || !s) return std::nullopt;
    // HTTP allows a leap second (60); read it as the last second of the minute.
    QTime t(*h, *m, *s == 60 ? 59 : *s);
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<QDateTime> utc(int year, int month, int day, const std::optional<QTime>& time) {
    if (!time) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, *time, QTimeZone::utc());
}

// Sun, 06 Nov 1994 08:49:37 GMT
std::optional<QDateTime> imfFixdate(const QList<QByteArray>& p) {
    if (p.size() != 6 || !p[0].endsWith(',') || !isWeekday(p[0].chopped(1), false) || p[5] != "GMT")
        return std::nullopt;
    const auto day = number(p[1], 2), year = number(p[3], 4);
    const int month = monthIndex(p[2]);
    if (!day || !year || month == 0) return std::nullopt;
    return utc(*year, month, *day, clockTime(p[4]));
}

// Sunday, 06-Nov-94 08:49:37 GMT
std::optional<QDateTime> rfc850(const QList<QByteArray>& p) {
    if (p.size() != 4 || !p[0].endsWith(',') || !isWeekday(p[0].chopped(1), true) || p[3] != "GMT") return std::nullopt;
    const QList<QByteArray> d = p[1].split('-');
    if (d.size() != 3) return std::nullopt;
    const auto day = number(d[0], 2), yy = number(d[2], 2);
    const int month = monthIndex(d[1]);
    if (!day || !yy || month == 0) return std::nullopt;
    // A two-digit year more than 50 years ahead means the past century.
    const int thisYear = QDate::currentDate().year();
    int year = (thisYear / 100) * 100 + *yy;
    if (year > thisYear + 50) year -= 100;
    return utc(year, month, *day, clockTime(p[2]));
}

// Sun Nov  6 08:49:37 1994
std::optional<QDateTime> asctime(const QList<QByteArray>& p) {
    if (p.size() != 5 || !isWeekday(p[0], false)) return std::nullopt;
    const int month = monthIndex(p[1]);
    const auto day = p[2].size() == 1 ? number(p[2], 1) : number(p[2], 2);
    const auto year = number(p[4], 4);
    if (!day || !year || month == 0) return std::nullopt;
    return utc(*year, month, *day, clockTime(p[3]));
}

}  // namespace

std::optional<QDateTime> parseHttpDate(const QByteArray& text) {
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (auto d = imfFixdate(parts)) return d;
    if (auto d = rfc850(parts)) return d;
    return asctime(parts);
}

NetTime::NetTime(Clock clock) : _clock(std::move(clock)) {}

NetTime::TimePoint NetTime::systemNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

NetTime::TimePoint NetTime::clockNow() const { return _clock ? _clock() : systemNow(); }

void NetTime::setClock(Clock clock) { _clock = std::move(clock); }

NetTime::TimePoint NetTime::now() const { return clockNow() + _offset; }

QDateTime NetTime::nowDateTime() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

void NetTime::observe(const std::optional<QByteArray>& age, const std::optional<QByteArray>& date, TimePoint received,
                      TimePoint sent) {
    using namespace std::chrono;
    if (!date || date->trimmed().isEmpty()) return;
    if (age) {
        // A cached answer carries an old date.
        bool ok = false;
        const qlonglong ageValue = age->trimmed().toLongLong(&ok);
        if (ok && ageValue >= 1) return;
    }
    const auto server = parseHttpDate(*date);
    if (!server) return;
    const microseconds roundTrip = received - sent;
    if (roundTrip < microseconds::zero() || roundTrip > kMaxRoundTrip) return;

    const microseconds midpoint = sent.time_since_epoch() + roundTrip / 2;
    const microseconds serverTime = duration_cast<microseconds>(milliseconds(server->toMSecsSinceEpoch()));
    // The date has whole seconds: the server stamped it in [date, date + 1 s), between the
    // request leaving and the answer coming. An offset within that says the same; replacing
    // it would move the clock back and forth by up to a second from one answer to the next,
    // and pages stamped a moment apart would sort out of order. One outside it moves only to
    // its nearest edge, so the clock steps no further than the answer proves.
    const microseconds lowest = serverTime - received.time_since_epoch();
    const microseconds highest = serverTime + seconds(1) - sent.time_since_epoch();
    if (_observed && _offset >= lowest && _offset <= highest) return;
    const microseconds newOffset = !_observed ? serverTime - midpoint : _offset < lowest ? lowest : highest;
    const microseconds change = newOffset > _offset ? newOffset - _offset : _offset - newOffset;
    const bool first = !_observed;
    _offset = newOffset;
    if (first || change > seconds(1)) {
        qCInfo(lcNetTime).noquote() << QStringLiteral("[NetTime] offset %1ms (round trip %2ms)")
                                           .arg(duration_cast<milliseconds>(newOffset).count())
                                           .arg(duration_cast<milliseconds>(roundTrip).count());
    }
    _observed = true;
}

}  // namespace corvane::platform
