#pragma once

// One sound playing from memory on the sound server's default output. The stream hands the
// server the samples as it asks for them (from Qt's event loop, through libpulse's GLib
// adapter), round and round without a gap while the sound loops, so a loop needs nothing of
// its owner. What the stream does reaches the owner as a posted stateChanged: playing, ended
// (played to its end), or lost: refused (no output), or killed (its output went, the server
// went). A lost stream is only dropped, never reused.

#include "platform/audio/pcm_sound.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>

struct pa_operation;
struct pa_stream;

namespace corvane::platform {

class PulseConnection;

class PulseStream final : public QObject {
    Q_OBJECT

public:
    enum class State { starting, playing, ended, lost };

    // Starts at once on `connection`, which must be ready and outlive the stream.
    PulseStream(PulseConnection& connection, const PcmSound& sound, bool looping, double volume,
                QObject* parent = nullptr);
    ~PulseStream() override;
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // As last told.
    State state() const { return _state; }
    // Why it was lost; "no audio output device" when the server has no output to give it.
    QString error() const { return _error; }
    void setLooping(bool looping);
    void setVolume(double volume);
    // How often the sound was handed to the server to its end (a loop counts each pass).
    int passes() const;

signals:
    void stateChanged();

private:
    static void _onState(pa_stream* stream, void* self);
    static void _onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void _onDrained(pa_stream* stream, int success, void* self);
    static void _closeOrphan(pa_stream* stream, void* unused);
    void _feed(std::size_t bytes);
    void _post(State state, const QString& error);

    PulseConnection& _connection;
    pa_stream* _stream = nullptr;
    pa_operation* _drain = nullptr;
    State _state = State::starting;
    QString _error;
    // What the stream feeds from.
    QByteArray _samples;
    int _frameBytes = 2;
    qsizetype _offset = 0;
    bool _looping = false;
    double _volume = 1.0;
    int _passes = 0;
};

}  // namespace corvane::platform
