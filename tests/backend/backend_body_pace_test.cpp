// A body's deadline follows its size at a minimum rate a slow office uplink meets: a 2 MiB floor
// plan photo over 100 kbit/s is read whole, while a body falling behind that rate, or from which
// nothing comes for a while, is still cut. The rule is judged on timelines of its own clock; the
// loopback cases show the server applies it, paced by a writer that keeps to its schedule.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "backend/body_pace.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace corvane::backend::testing {
namespace {

using corvane::testing::waitUntil;

constexpr qint64 kPaceMiB = 1024 * 1024;
constexpr qint64 kPhoto = 2 * kPaceMiB;
constexpr qint64 kSlowUplink = 100 * 1000 / 8;  // 100 kbit/s in bytes a second

struct Timeline {
    qint64 cutAtMs = -1;  // when the server cuts it, -1 when read whole
    BodyPace::Verdict verdict = BodyPace::Verdict::reading;
};

// Feeds `bytesAt(ms)` (what has come by then) to the rule every 10 ms of its clock, up to `untilMs`.
Timeline replay(const HttpLimits& limits, qint64 expected, const std::function<qint64(qint64)>& bytesAt,
                qint64 untilMs) {
    BodyPace::Progress p{0, 0, 0, expected};
    for (qint64 now = 0; now <= untilMs && p.received < expected; now += 10) {
        const BodyPace::Verdict v = BodyPace::verdictAt(limits, p, now);
        if (v != BodyPace::Verdict::reading) return {now, v};
        const qint64 got = std::min(expected, bytesAt(now));
        if (got > p.received) {
            p.received = got;
            p.lastByteMs = now;
        }
    }
    return {};
}

TEST(BackendBodyPaceRuleTest, APhotoOverASlowUplinkIsReadWholeAndADrippingOrStalledBodyIsCut) {
    const HttpLimits limits;
    struct Row {
        const char* what;
        qint64 expected;
        std::function<qint64(qint64)> bytesAt;
        BodyPace::Verdict verdict;
        qint64 cutByMs;  // at the latest; the rule's own clock
    };
    const Row rows[] = {
        {"a 2 MiB photo over 100 kbit/s", kPhoto, [](qint64 ms) { return ms * kSlowUplink / 1000; },
         BodyPace::Verdict::reading, 0},
        {"a 2 MiB photo over 100 kbit/s that pauses 10 s halfway", kPhoto,
         [](qint64 ms) {
             const qint64 half = 84000;
             return (ms < half ? ms : ms < half + 10000 ? half : ms - 10000) * kSlowUplink / 1000;
         },
         BodyPace::Verdict::reading, 0},
        {"a small request over the same link", 4096, [](qint64 ms) { return ms * kSlowUplink / 1000; },
         BodyPace::Verdict::reading, 0},
        {"a body dripping a byte a second", kPhoto, [](qint64 ms) { return ms / 1000; }, BodyPace::Verdict::tooSlow,
         limits.bodyGraceMs + 1000},
        {"a body at half the minimum rate", kPhoto,
         [&limits](qint64 ms) { return ms * limits.minBodyBytesPerSecond / 2000; }, BodyPace::Verdict::tooSlow,
         2 * limits.bodyGraceMs + 100},
        {"half a photo at once, then nothing", kPhoto, [](qint64) { return kPaceMiB; }, BodyPace::Verdict::stalled,
         limits.bodyStallMs + 10},
        {"16 MiB over a slow uplink: the whole body's bound", 16 * kPaceMiB,
         [](qint64 ms) { return ms * kSlowUplink / 1000; }, BodyPace::Verdict::late, limits.maxBodyTimeoutMs + 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Timeline t = replay(limits, row.expected, row.bytesAt, 20 * 60 * 1000);
        EXPECT_EQ(t.verdict, row.verdict);
        if (row.verdict == BodyPace::Verdict::reading) {
            EXPECT_EQ(t.cutAtMs, -1);
        } else {
            EXPECT_GE(t.cutAtMs, 0);
            EXPECT_LE(t.cutAtMs, row.cutByMs);
        }
    }
    // What the rule asks of a 2 MiB photo: less than a 100 kbit/s link gives, with room to spare,
    // and far more time than the 30 s a body of any size had before.
    const qint64 photoMs = BodyPace::wholeBodyMs(limits, kPhoto);
    EXPECT_LT(kPhoto * 1000 / photoMs, kSlowUplink * 3 / 4);
    EXPECT_LT(limits.minBodyBytesPerSecond, kSlowUplink * 3 / 4);
    EXPECT_LE(photoMs, limits.maxBodyTimeoutMs);
}

// Writes a request head, then its body at a set rate: at each tick whatever the schedule asks by
// then, so a late tick catches up instead of slowing the body down. Stops after `stopAfter` bytes.
class PacedWriter : public QObject {
public:
    PacedWriter(quint16 port, QByteArray head, QByteArray body, qint64 bytesPerSecond, qint64 stopAfter)
        : _head(std::move(head)), _body(std::move(body)), _rate(bytesPerSecond), _stopAfter(stopAfter) {
        _socket.connectToHost(QHostAddress::LocalHost, port);
        connect(&_socket, &QTcpSocket::connected, this, [this] {
            _socket.write(_head);
            _clock.start();
            _tick.start(20);
        });
        connect(&_tick, &QTimer::timeout, this, [this] { feed(); });
        connect(&_socket, &QTcpSocket::readyRead, this, [this] { _answer += _socket.readAll(); });
    }
    bool answered() const { return _answer.contains("\r\n\r\n"); }
    const QByteArray& answer() const { return _answer; }

private:
    void feed() {
        const qint64 due = std::min({_clock.elapsed() * _rate / 1000, qint64(_body.size()), _stopAfter});
        if (due > _sent) _socket.write(_body.constData() + _sent, due - _sent);
        _sent = std::max(_sent, due);
        if (_sent >= std::min(qint64(_body.size()), _stopAfter)) _tick.stop();
    }
    QTcpSocket _socket;
    QTimer _tick;
    QElapsedTimer _clock;
    QByteArray _head, _body, _answer;
    qint64 _rate, _stopAfter, _sent = 0;
};

class BackendBodyPaceTest : public BackendClientTest {
public:
    // A floor plan photo's request: an owner's token, a JSON body of exactly `size` bytes.
    std::pair<QByteArray, QByteArray> photoRequest(qint64 size) {
        const QByteArray start = R"({"type":"image/png","rooms":[],"image":")";
        const QByteArray end = R"("})";
        const QByteArray body = start + QByteArray(size - start.size() - end.size(), 'A') + end;
        const QString token = backend->issueAccessToken(TestOffice::ownerA, QString::fromLatin1(TestOffice::accountA));
        const QByteArray head =
            "POST /v1/account/floor-plan-draft HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token.toLatin1() +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        return {head, body};
    }
};

TEST_F(BackendBodyPaceTest, TheServerReadsAPhotoPastTheSmallBodysDeadlineAndCutsOneThatStalls) {
    // The rates are those of the rule scaled up 32 times, and so is the photo's pace, so the
    // case takes seconds; the grace is long, so a tick that comes late on a busy machine cuts nothing.
    constexpr qint64 scale = 32;
    BackendSettings settings;
    settings.httpLimits.minBodyBytesPerSecond = 8 * 1024 * scale;
    settings.httpLimits.bodyGraceMs = 60000;
    settings.httpLimits.bodyStallMs = 60000;
    // A small body's deadline is 1 s; the photo's follows its size.
    settings.httpLimits.bodyTimeoutMs = 1000;
    ASSERT_TRUE(startOffice(settings));
    {
        SCOPED_TRACE("a 2 MiB photo over a slow uplink (scaled)");
        const auto [head, body] = photoRequest(kPhoto);
        PacedWriter writer(backend->port(), head, body, kSlowUplink * scale, kPhoto);
        ASSERT_TRUE(waitUntil([&] { return writer.answered(); }, std::chrono::minutes(2)));
        EXPECT_TRUE(writer.answer().startsWith("HTTP/1.1 400")) << writer.answer().left(200).toStdString();
        EXPECT_TRUE(writer.answer().contains("image is not a PNG")) << "read whole and handed to its route";
    }
    {
        SCOPED_TRACE("half a photo, then nothing");
        backend.reset();
        settings.httpLimits.bodyStallMs = 300;
        ASSERT_TRUE(startOffice(settings));
        const auto [head, body] = photoRequest(kPhoto);
        PacedWriter writer(backend->port(), head, body, kSlowUplink * scale, kPaceMiB);
        ASSERT_TRUE(waitUntil([&] { return writer.answered(); }, std::chrono::minutes(2)));
        EXPECT_TRUE(writer.answer().startsWith("HTTP/1.1 408")) << writer.answer().left(200).toStdString();
        EXPECT_TRUE(writer.answer().contains("no progress"));
        EXPECT_TRUE(waitUntil([&] { return backend->httpServer().bufferedBodyBytes() == 0; }));
    }
}

}  // namespace
}  // namespace corvane::backend::testing
