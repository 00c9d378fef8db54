/*
 * Gathers chunks in one buffer and cuts off each length-prefixed body once it is complete, keeping
 * an unfinished tail for the next call.
 */
#include "services/lan/lan_frame_reader.h"

#include <QtEndian>

namespace corvane::services {

QList<QByteArray> LanFrameReader::addChunk(QByteArrayView bytes) {
    QList<QByteArray> frames;
    if (_poisoned) return frames;
    _buffer.append(bytes);
    qsizetype at = 0;
    while (_buffer.size() - at >= kPrefixLength) {
        const quint32 length = qFromBigEndian<quint32>(_buffer.constData() + at);
        if (length == 0 || length > kMaxFrameLength) {
            _poisoned = true;
            _buffer.clear();
            // Frames cut earlier in this chunk are still returned.
            return frames;
        }
        // With a 10-byte body, 13 buffered bytes wait and 14 yield the frame.
        if (_buffer.size() - at < qsizetype(length) + kPrefixLength) break;
        frames.append(_buffer.mid(at + kPrefixLength, length));
        at += kPrefixLength + length;
    }
    if (at > 0) _buffer.remove(0, at);
    return frames;
}

QByteArray LanFrameReader::lengthPrefix(quint32 length) {
    QByteArray prefix(kPrefixLength, Qt::Uninitialized);
    qToBigEndian<quint32>(length, prefix.data());
    return prefix;
}

}  // namespace corvane::services
