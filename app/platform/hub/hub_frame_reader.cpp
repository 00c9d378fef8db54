/*
 * Cuts a byte stream into records and carries an unfinished tail over to the next call, until a
 * record outgrows the limit.
 */
#include "platform/hub/hub_frame_reader.h"

namespace corvane::platform {

HubFrameReader::Result HubFrameReader::feed(const QByteArray& bytes) {
    Result result;
    if (_poisoned) {
        result.overflow = true;
        return result;
    }
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf(kRecordSeparator, from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        // Checked before appending, so the buffer never exceeds _max; a record of exactly _max
        // bytes passes. Records completed earlier in this call are still returned beside the
        // overflow.
        if (_buffer.size() + (stop - from) > _max) {
            _poisoned = true;
            _buffer.clear();
            result.overflow = true;
            return result;
        }
        _buffer.append(bytes.constData() + from, stop - from);
        if (end < 0) break;
        result.records.append(_buffer);
        _buffer.clear();
        from = end + 1;
    }
    return result;
}

void HubFrameReader::reset() {
    _buffer.clear();
    _poisoned = false;
}

}  // namespace corvane::platform
