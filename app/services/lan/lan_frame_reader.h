#pragma once

// Cuts one inbound TCP stream into frames: each frame is preceded by its length
// as a 4-byte big-endian integer. A length of 0 or above kMaxFrameLength poisons
// the reader for good (the connection is then closed by its owner).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace corvane::services {

class LanFrameReader {
public:
    // 64 KiB, inclusive: far above any page, small enough to bound a peer's claim on memory.
    static constexpr quint32 kMaxFrameLength = 65536;
    static constexpr int kPrefixLength = 4;

    // Complete frame bodies (without prefixes) now buffered, in stream order.
    QList<QByteArray> addChunk(QByteArrayView bytes);
    bool poisoned() const { return _poisoned; }
    // Bytes held while waiting for the rest of a frame.
    qsizetype buffered() const { return _buffer.size(); }

    static QByteArray lengthPrefix(quint32 length);

private:
    QByteArray _buffer;
    bool _poisoned = false;
};

}  // namespace corvane::services
