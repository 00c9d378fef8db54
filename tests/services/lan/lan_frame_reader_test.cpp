/*
 * Pins down how LanFrameReader cuts a byte stream into frames, each a four-byte length followed by
 * that many bytes. addChunk accepts slices cut anywhere, returns the bodies that slice completed
 * and buffers the rest. A length of 0 or above 65536 poisons the reader for good, so each test, or
 * each bad length, gets a new one.
 */
#include "services/lan/lan_frame_reader.h"

#include <gtest/gtest.h>

using corvane::services::LanFrameReader;

namespace {

// The length counts the body without the prefix: "body" becomes 00000004 plus four bytes, eight in
// all.
QByteArray readerFramed(const QByteArray& body) { return LanFrameReader::lengthPrefix(quint32(body.size())) + body; }

}  // namespace

TEST(LanFrameReader, PrefixIsFourBytesBigEndian) {
    EXPECT_EQ(LanFrameReader::lengthPrefix(1).toHex(), "00000001");
    EXPECT_EQ(LanFrameReader::lengthPrefix(65536).toHex(), "00010000");
    EXPECT_EQ(LanFrameReader::lengthPrefix(0x01020304).toHex(), "01020304");
}

TEST(LanFrameReader, TwoFramesInOneChunkComeBackTogether) {
    LanFrameReader reader;
    const auto frames = reader.addChunk(readerFramed("first") + readerFramed("second"));
    EXPECT_EQ(frames, QList<QByteArray>({"first", "second"}));
    EXPECT_FALSE(reader.poisoned());
    EXPECT_EQ(reader.buffered(), 0);
}

TEST(LanFrameReader, AStreamSplitByteByByteGivesTheSameFrames) {
    // The NUL body shows that content is not treated as text. An empty body is left out because a
    // zero length poisons the reader.
    const QList<QByteArray> bodies = {"a", QByteArray(300, 'b'), "{\"c\":1}", QByteArray(1, '\0')};
    QByteArray stream;
    for (const auto& b : bodies) stream += readerFramed(b);
    LanFrameReader reader;
    QList<QByteArray> got;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const auto frames = reader.addChunk(stream.mid(i, 1));
        // A frame comes out exactly when its last byte arrives.
        got += frames;
    }
    EXPECT_EQ(got, bodies);
    EXPECT_FALSE(reader.poisoned());
}

TEST(LanFrameReader, SplitPrefixYieldsNothingUntilTheRestArrives) {
    LanFrameReader reader;
    // Sixteen bytes, eight per frame; the cuts below fall inside a prefix, inside a body and
    // inside the next prefix.
    const QByteArray stream = readerFramed("body") + readerFramed("next");
    EXPECT_TRUE(reader.addChunk(stream.left(2)).isEmpty());
    EXPECT_TRUE(reader.addChunk(stream.mid(2, 5)).isEmpty());
    // Bytes 7 to 9 are the final "y" and half of the second prefix, so one frame comes out while
    // two bytes wait.
    EXPECT_EQ(reader.addChunk(stream.mid(7, 3)), QList<QByteArray>({"body"}));
    EXPECT_EQ(reader.addChunk(stream.mid(10)), QList<QByteArray>({"next"}));
}

TEST(LanFrameReader, LimitIsInclusiveAt65536) {
    LanFrameReader reader;
    const QByteArray body(65536, 'x');
    const QByteArray stream = readerFramed(body);
    ASSERT_EQ(stream.size(), 65540);
    // All but the last of 4 + 65536 bytes: the largest allowed body must wait without poisoning.
    EXPECT_TRUE(reader.addChunk(stream.left(65539)).isEmpty());
    EXPECT_FALSE(reader.poisoned());
    const auto frames = reader.addChunk(stream.right(1));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first(), body);
}

TEST(LanFrameReader, BadLengthsPoisonForGood) {
    // Just below the range, just above it, and the largest 32-bit value, which would be -1 if read
    // as signed.
    for (quint32 length : {0u, 65537u, 0xffffffffu}) {
        SCOPED_TRACE(length);
        LanFrameReader reader;
        // Frames before the bad prefix in the same chunk still come out.
        const auto frames = reader.addChunk(readerFramed("ok") + LanFrameReader::lengthPrefix(length) + "junk");
        EXPECT_EQ(frames, QList<QByteArray>({"ok"}));
        EXPECT_TRUE(reader.poisoned());
        // The bytes after the bad prefix are thrown away, and later chunks are not stored either,
        // so a poisoned reader cannot grow.
        EXPECT_EQ(reader.buffered(), 0);
        EXPECT_TRUE(reader.addChunk(readerFramed("later")).isEmpty());
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(LanFrameReader, GarbageEitherWaitsOrPoisons) {
    // ASCII text read as a length is far above the limit.
    LanFrameReader text;
    // "GET " reads as 0x47455420, about 1.2 billion.
    EXPECT_TRUE(text.addChunk("GET / HTTP/1.1\r\n").isEmpty());
    EXPECT_TRUE(text.poisoned());

    // A small bogus length just waits for its bytes; it never returns a short frame.
    LanFrameReader small;
    EXPECT_TRUE(small.addChunk(QByteArray::fromHex("000000ff") + "abc").isEmpty());
    EXPECT_FALSE(small.poisoned());
    // Four prefix bytes and three of the 255 announced; the prefix stays in the buffer until its
    // frame is complete.
    EXPECT_EQ(small.buffered(), 7);
}
