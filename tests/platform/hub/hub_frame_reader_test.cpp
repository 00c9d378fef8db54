// Splitting the hub's text stream into records on the record separator.

#include "platform/hub/hub_frame_reader.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

// Feeds the pieces in order to one reader and joins the records of all calls, so a test can
// compare the whole stream whatever the cuts. overflow is set when a piece overflows and is not
// cleared again, so the caller initialises it.
QList<QByteArray> feedAll(HubFrameReader& reader, const QList<QByteArray>& pieces, bool* overflow = nullptr) {
    QList<QByteArray> records;
    for (const QByteArray& piece : pieces) {
        const auto result = reader.feed(piece);
        records += result.records;
        if (overflow && result.overflow) *overflow = true;
    }
    return records;
}

TEST(HubFrameReaderTest, SplitsAndJoinsRecordsAcrossMessages) {
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QList<QByteArray> records;
        qsizetype leftOver;
    };
    const QByteArray a = R"({"type":6})";
    const QByteArray b = R"({"type":1,"target":"ReceiveMessage","arguments":["x"]})";
    // leftOver is the number of bytes still held after the last piece. A separator alone closes
    // whatever is buffered: after a it yields a, and on an empty buffer it yields an empty record
    // rather than none.
    const std::vector<Case> cases = {
        {"one record", {a + '\x1e'}, {a}, 0},
        {"several records in one message", {a + '\x1e' + b + '\x1e' + a + '\x1e'}, {a, b, a}, 0},
        {"one record across two messages", {b.left(10), b.mid(10) + '\x1e'}, {b}, 0},
        {"a record and the start of the next", {a + '\x1e' + b.left(7), b.mid(7) + '\x1e'}, {a, b}, 0},
        {"separator alone in its own message", {a, QByteArray(1, '\x1e')}, {a}, 0},
        {"empty record", {QByteArray(1, '\x1e')}, {QByteArray()}, 0},
        {"unfinished record waits", {a}, {}, a.size()},
    };
    for (const auto& c : cases) {
        // Unfinished bytes stay in a reader between feeds, so each row needs a new one.
        HubFrameReader reader;
        EXPECT_EQ(feedAll(reader, c.pieces), c.records) << c.name;
        EXPECT_EQ(reader.buffered(), c.leftOver) << c.name;
    }
}

TEST(HubFrameReaderTest, ByteByByteGivesTheSameRecords) {
    const QByteArray stream = QByteArray(R"({"type":1,"arguments":["é"]})") + '\x1e' + R"({"type":6})" + '\x1e';
    HubFrameReader reader;
    QList<QByteArray> pieces;
    // The é takes two bytes in UTF-8 and is cut in half here, so the reader has to join raw bytes
    // and must not decode single pieces.
    for (char c : stream) pieces.append(QByteArray(1, c));
    EXPECT_EQ(feedAll(reader, pieces),
              (QList<QByteArray>{QByteArray(R"({"type":1,"arguments":["é"]})"), QByteArray(R"({"type":6})")}));
}

TEST(HubFrameReaderTest, ARecordPastTheLimitPoisonsTheReaderUntilReset) {
    HubFrameReader reader(8);
    // Exactly at the limit passes.
    auto ok = reader.feed(QByteArray(8, 'x') + '\x1e');
    EXPECT_FALSE(ok.overflow);
    EXPECT_EQ(ok.records.size(), 1);

    // Records before the oversized one still come out; the rest is refused.
    auto bad = reader.feed(QByteArray("ab") + '\x1e' + QByteArray(5, 'y'));
    EXPECT_FALSE(bad.overflow);
    // The 5 bytes held plus these 4 make 9, past the limit of 8, so overflow is reported before a
    // separator arrives.
    bad = reader.feed(QByteArray(4, 'y'));
    EXPECT_TRUE(bad.overflow);
    EXPECT_TRUE(reader.poisoned());
    EXPECT_EQ(reader.buffered(), 0);
    // Even a short, complete record is refused while the reader is poisoned; the same bytes pass
    // after reset().
    EXPECT_TRUE(reader.feed(QByteArray("z") + '\x1e').overflow);

    reader.reset();
    const auto after = reader.feed(QByteArray("z") + '\x1e');
    EXPECT_FALSE(after.overflow);
    EXPECT_EQ(after.records, QList<QByteArray>{QByteArray("z")});
}

}  // namespace
}  // namespace corvane::platform
