#include "platform/audio/pulse_stream.h"

#include "platform/audio/pulse_connection.h"

#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::platform {

namespace {

// What the server holds ahead: short enough that a stop is heard at once, long enough that a
// busy pass of the event loop (which feeds it) does not leave the output without samples.
constexpr pa_usec_t kAheadUsec = 250 * 1000;

QString describeFailure(int error) {
    switch (error) {
        case PA_ERR_NOENTITY: return QStringLiteral("no audio output device");
        case PA_ERR_KILLED: return QStringLiteral("the audio output went");
        case PA_ERR_CONNECTIONTERMINATED:
        case PA_ERR_CONNECTIONREFUSED: return QStringLiteral("the sound server went");
        default: return QString::fromUtf8(pa_strerror(error));
    }
}

void copyAtVolume(const char* from, void* to, std::size_t bytes, double volume) {
    if (volume >= 1.0) {
        std::memcpy(to, from, bytes);
        return;
    }
    // The samples' own level, not the server's stream volume, which a flat-volume server
    // would pass on to the whole output.
    const std::size_t count = bytes / sizeof(qint16);
    auto* out = static_cast<qint16*>(to);
    for (std::size_t i = 0; i < count; ++i) {
        qint16 sample = 0;
        std::memcpy(&sample, from + i * sizeof(qint16), sizeof sample);
        out[i] = qint16(std::lround(sample * volume));
    }
}

}  // namespace

PulseStream::PulseStream(PulseConnection& connection, const PcmSound& sound, bool looping, double volume,
                         QObject* parent)
    : QObject(parent),
      _connection(connection),
      _samples(sound.samples),
      _frameBytes(std::max(1, sound.frameBytes())),
      _looping(looping),
      _volume(std::clamp(volume, 0.0, 1.0)) {
    // A partial frame at the end would shift every pass after it.
    _samples.truncate(_samples.size() - _samples.size() % _frameBytes);
    pa_context* context = connection.context();
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY) {
        _post(State::lost, QStringLiteral("no sound server"));
        return;
    }
    pa_sample_spec spec{PA_SAMPLE_S16NE, quint32(std::max(0, sound.sampleRate)),
                        quint8(std::clamp(sound.channels, 0, 255))};
    pa_channel_map channels;
    if (_samples.isEmpty() || !pa_sample_spec_valid(&spec) ||
        !pa_channel_map_init_auto(&channels, spec.channels, PA_CHANNEL_MAP_DEFAULT)) {
        _post(State::lost, QStringLiteral("the sound has no samples to play"));
        return;
    }
    _stream = pa_stream_new(context, "Corvane alert", &spec, &channels);
    if (!_stream) {
        _post(State::lost, describeFailure(pa_context_errno(context)));
        return;
    }
    pa_stream_set_state_callback(_stream, &PulseStream::_onState, this);
    pa_stream_set_write_callback(_stream, &PulseStream::_onWrite, this);
    pa_buffer_attr ahead;
    ahead.maxlength = quint32(-1);
    ahead.tlength = quint32(pa_usec_to_bytes(kAheadUsec, &spec));
    ahead.prebuf = quint32(-1);
    ahead.minreq = quint32(-1);
    ahead.fragsize = quint32(-1);
    // No device named: the server's default output, and the server moves the stream when that
    // output goes and another is there.
    if (pa_stream_connect_playback(_stream, nullptr, &ahead, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        _post(State::lost, describeFailure(pa_context_errno(context)));
}

PulseStream::~PulseStream() {
    if (_drain) {
        pa_operation_cancel(_drain);
        pa_operation_unref(_drain);
        _drain = nullptr;
    }
    if (!_stream) return;
    pa_stream_set_write_callback(_stream, nullptr, nullptr);
    // The stream closes on its own from here, whatever its state; nothing reaches this object.
    pa_stream_set_state_callback(_stream, &PulseStream::_closeOrphan, nullptr);
    _closeOrphan(_stream, nullptr);
    _stream = nullptr;
}

void PulseStream::_closeOrphan(pa_stream* stream, void*) {
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // Ends in terminated, which comes back here.
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_CREATING:
            // Disconnected once the server has answered, as ready or failed.
            break;
        default:
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            break;
    }
}

void PulseStream::setLooping(bool looping) { _looping = looping; }

void PulseStream::setVolume(double volume) { _volume = std::clamp(volume, 0.0, 1.0); }

int PulseStream::passes() const { return _passes; }

void PulseStream::_onState(pa_stream* stream, void* self) {
    auto* playing = static_cast<PulseStream*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: playing->_post(State::playing, {}); break;
        case PA_STREAM_FAILED:
            playing->_post(State::lost, describeFailure(pa_context_errno(pa_stream_get_context(stream))));
            break;
        case PA_STREAM_TERMINATED:
            playing->_post(State::lost, QStringLiteral("the sound server ended the stream"));
            break;
        default: break;
    }
}

void PulseStream::_onWrite(pa_stream*, std::size_t bytes, void* self) { static_cast<PulseStream*>(self)->_feed(bytes); }

void PulseStream::_feed(std::size_t bytes) {
    const auto size = std::size_t(_samples.size());
    while (bytes > 0 && size > 0) {
        if (std::size_t(_offset) >= size) {
            if (!_looping) break;
            _offset = 0;
        }
        std::size_t chunk = std::min(bytes, size - std::size_t(_offset));
        void* data = nullptr;
        std::size_t room = chunk;
        if (pa_stream_begin_write(_stream, &data, &room) < 0 || !data) return;
        chunk = std::min(chunk, room);
        chunk -= chunk % std::size_t(_frameBytes);
        if (chunk == 0) {
            pa_stream_cancel_write(_stream);
            return;
        }
        copyAtVolume(_samples.constData() + _offset, data, chunk, _volume);
        if (pa_stream_write(_stream, data, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        _offset += qsizetype(chunk);
        bytes -= chunk;
        if (std::size_t(_offset) >= size) ++_passes;
    }
    // All of a single sound is with the server: it ends once the server has played it out.
    if (!_looping && std::size_t(_offset) >= size && !_drain)
        _drain = pa_stream_drain(_stream, &PulseStream::_onDrained, this);
}

void PulseStream::_onDrained(pa_stream*, int success, void* self) {
    auto* drained = static_cast<PulseStream*>(self);
    if (drained->_drain) {
        pa_operation_unref(drained->_drain);
        drained->_drain = nullptr;
    }
    // A drain that failed went with its stream, which says so itself.
    if (success) drained->_post(State::ended, {});
}

void PulseStream::_post(State state, const QString& error) {
    // Told from the next pass of the loop, outside libpulse's dispatch, which the owner may end
    // by dropping this stream; a posted call to an object that went is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, state, error] {
            if (_state == State::ended || _state == State::lost || _state == state) return;
            _state = state;
            _error = error;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

}  // namespace corvane::platform
