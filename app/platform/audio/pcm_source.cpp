/*
 * Serves a sound's bytes from memory as a read-only device, open from construction on. Reads
 * advance one offset, which looping sends back to the start.
 */
#include "platform/audio/pcm_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane::platform {

PcmSource::PcmSource(QByteArray samples, int frameBytes, bool looping, QObject* parent)
    : QIODevice(parent), _looping(looping) {
    // A partial frame at the end would shift every pass after it.
    const qsizetype frame = std::max(1, frameBytes);
    // With 4-byte frames, 10 bytes become 8.
    samples.truncate(samples.size() - samples.size() % frame);
    _samples = std::move(samples);
    open(QIODevice::ReadOnly);
}

qint64 PcmSource::bytesAvailable() const {
    // A looping sound reports its full size even at its end, since the next read wraps.
    const qint64 left = _looping ? _samples.size() : _samples.size() - _offset;
    return left + QIODevice::bytesAvailable();
}

qint64 PcmSource::readData(char* data, qint64 maxSize) {
    qint64 written = 0;
    while (written < maxSize && !_samples.isEmpty()) {
        if (_offset >= _samples.size()) {
            if (!_looping) break;
            _offset = 0;
        }
        const qint64 chunk = std::min<qint64>(maxSize - written, _samples.size() - _offset);
        std::memcpy(data + written, _samples.constData() + _offset, std::size_t(chunk));
        written += chunk;
        _offset += chunk;
        // Counted on reaching the end, not on wrapping, so a sound played once counts too.
        if (_offset >= _samples.size()) ++_passes;
    }
    return written;
}

qint64 PcmSource::writeData(const char*, qint64) { return -1; }

}  // namespace corvane::platform
