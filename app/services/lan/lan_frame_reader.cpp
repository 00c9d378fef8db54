#include "services/lan/lan_frame_reader.h"

#include <QtEndian>

namespace corvane::services {

QList<QByteArray> LanFrameReader::addChunk(QByteArrayView bytes) {
    QList<QByteArray> frames;
    if (_poisoned) return frames;
    _buffer.append(bytes);
    qsizetype at = 0;
    while (_buffer.size() - at >= prefixLength) {
        const quint32 length = qFromBigEndian<quint32>(_buffer.constData() + at);
        if (length == 0 || length > maxFrameLength) {
            _poisoned = true;
            _buffer.clear();
            return frames;
        }
        if (_buffer.size() - at < qsizetype(length) + prefixLength) break;
        frames.append(_buffer.mid(at + prefixLength, length));
        at += prefixLength + length;
    }
    if (at > 0) _buffer.remove(0, at);
    return frames;
}

QByteArray LanFrameReader::lengthPrefix(quint32 length) {
    QByteArray prefix(prefixLength, Qt::Uninitialized);
    qToBigEndian<quint32>(length, prefix.data());
    return prefix;
}

}  // namespace corvane::services
