#pragma once

#include <QByteArray>
#include <QList>

namespace corvane::platform {

// Splits the hub's text stream into records. Each record ends with the record
// separator 0x1E; a WebSocket message may carry several records, and one record
// may arrive across several messages.
class HubFrameReader {
public:
    static constexpr char kRecordSeparator = '\x1e';
    // A hub message larger than this is refused: pages and notifications are a few
    // kilobytes, and an unbounded buffer would let a broken peer eat memory.
    static constexpr qsizetype kDefaultMaxRecordBytes = 1024 * 1024;

    struct Result {
        QList<QByteArray> records;  // complete records, separator removed, in arrival order
        bool overflow = false;      // a record grew past the limit; the reader is poisoned
    };

    explicit HubFrameReader(qsizetype maxRecordBytes = kDefaultMaxRecordBytes) : _max(maxRecordBytes) {}

    // Takes the next piece of the stream. After an overflow every further call
    // answers overflow again until reset().
    Result feed(const QByteArray& bytes);
    void reset();

    qsizetype buffered() const { return _buffer.size(); }
    bool poisoned() const { return _poisoned; }

private:
    qsizetype _max;
    QByteArray _buffer;  // the unfinished record
    bool _poisoned = false;
};

}  // namespace corvane::platform
