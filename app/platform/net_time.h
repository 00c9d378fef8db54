#pragma once

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::platform {

// Parses an HTTP date in any of the three forms HTTP/1.1 allows (IMF-fixdate,
// RFC 850, asctime); absent when it does not parse. The result is UTC.
std::optional<QDateTime> parseHttpDate(const QByteArray& text);

// The application's network-corrected clock: the local clock plus an offset
// learned from the "Date" header of HTTP answers. One instance is made by the
// application root and handed to every HTTP client and every stamp writer.
class NetTime {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    using Clock = std::function<TimePoint()>;

    // An answer older than this round trip tells nothing about the server's clock.
    static constexpr std::chrono::seconds kMaxRoundTrip{10};

    explicit NetTime(Clock clock = {});

    // The local clock that times requests (replaceable for tests).
    TimePoint clockNow() const;
    void setClock(Clock clock);

    // Local clock plus offset.
    TimePoint now() const;
    // The same as a local-time QDateTime (millisecond precision).
    QDateTime nowDateTime() const;

    // Feeds one answer: its "age" and "date" header values (absent when missing),
    // when the answer came and when the request left.
    void observe(const std::optional<QByteArray>& age, const std::optional<QByteArray>& date, TimePoint received,
                 TimePoint sent);

    std::chrono::microseconds offset() const { return _offset; }
    bool observed() const { return _observed; }

    static TimePoint systemNow();

private:
    Clock _clock;
    std::chrono::microseconds _offset{0};
    bool _observed = false;
};

}  // namespace corvane::platform
