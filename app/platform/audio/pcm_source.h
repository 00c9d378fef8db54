#pragma once

// The samples of one sound as the audio sink pulls them: once, or round and round without a
// gap while it loops (the emergency alarm), which no end-of-media step can interrupt.

#include <QByteArray>
#include <QIODevice>

namespace corvane::platform {

class PcmSource final : public QIODevice {
    Q_OBJECT

public:
    // `frameBytes`: the size of one frame, so a loop never splits one.
    PcmSource(QByteArray samples, int frameBytes, bool looping, QObject* parent = nullptr);

    void setLooping(bool looping) { _looping = looping; }
    // Every sample was handed out and the sound does not loop.
    bool drained() const { return !_looping && _offset >= _samples.size(); }
    // How often the sound was handed out to its end.
    int passes() const { return _passes; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray _samples;
    qsizetype _offset = 0;
    bool _looping = false;
    int _passes = 0;
};

}  // namespace corvane::platform
