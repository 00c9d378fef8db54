#include "platform/audio/qt_alert_player.h"

#include "platform/audio/alarm_tone.h"
#include "platform/audio/audio_log.h"
#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_stream.h"
#include "platform/audio/sound_cache.h"
#include "platform/audio/sound_folders.h"

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <utility>

namespace corvane::platform {

namespace {

const QString kToneName = QStringLiteral("the built-in alarm tone");
const QString kNoOutput = QStringLiteral("no audio output device");
const QString kReplaced = QStringLiteral("replaced by a later sound");
// How often a wanted sound and its server are looked at: an alarm comes back this soon after
// its output does.
constexpr std::chrono::milliseconds kWatchEvery{250};
// A server that takes longer to connect, or to start a stream, is as good as gone.
constexpr std::chrono::milliseconds kAnswerBound{5000};

}  // namespace

QtAlertPlayer::QtAlertPlayer(const QString& programDir, QObject* parent)
    : QObject(parent),
      _folders(soundFolders(programDir)),
      _sounds(std::make_unique<SoundCache>()),
      _watchTimer(new QTimer(this)) {
    _watchTimer->setInterval(kWatchEvery);
    connect(_watchTimer, &QTimer::timeout, this, &QtAlertPlayer::_watch);
}

QtAlertPlayer::~QtAlertPlayer() {
    _watchTimer->stop();
    // The stream before its connection, the connection (and its sockets on the loop) before the
    // program goes on: nothing of the sound server outlives the player.
    _stream.reset();
    _connection.reset();
    // Requests still waiting hear that they will never start.
    _settle(QStringLiteral("the player was closed"));
    _releaseSettled();
}

void QtAlertPlayer::_supersede(const QString& reason) {
    _wanted = false;
    _watchTimer->stop();
    _stream.reset();
    _settle(reason);
}

QString QtAlertPlayer::_locate(const QString& asset) const {
    if (!isSoundAssetName(asset)) throw AudioError(QStringLiteral("not a sound asset"), AudioError::Cause::file);
    const QString path = locateSoundAsset(_folders, asset);
    if (path.isEmpty()) throw AudioError(QStringLiteral("sound file not found: ") + asset, AudioError::Cause::file);
    return path;
}

QCoro::Task<void> QtAlertPlayer::play(QString asset) {
    _supersede(kReplaced);
    const QString path = _locate(asset);
    PcmSound sound;
    try {
        // Decoded here and now: a file that fails is reported before anything waits.
        sound = _sounds->load(path);
    } catch (const AudioError& e) {
        throw AudioError(QString::fromUtf8(e.what()) + QStringLiteral(": ") + asset, e.cause());
    }
    const std::shared_ptr<Start> start = _begin(sound, asset);
    co_await start->done.wait();
    // The player may be gone: only the request's own record is read.
    if (!start->error.isEmpty()) throw AudioError(start->error, start->cause);
}

bool QtAlertPlayer::keepReady(QString asset) {
    try {
        _sounds->hold(_locate(asset));
        return true;
    } catch (const AudioError& e) {
        qCWarning(lcSound).noquote()
            << QStringLiteral("Corvane: %1 is not ready (%2)").arg(asset, QString::fromUtf8(e.what()));
        return false;
    }
}

QCoro::Task<void> QtAlertPlayer::playAlarmTone() {
    _supersede(kReplaced);
    if (_tone.isEmpty()) _tone = alarmTone();
    const std::shared_ptr<Start> start = _begin(_tone, kToneName);
    co_await start->done.wait();
    if (!start->error.isEmpty()) throw AudioError(start->error, start->cause);
}

std::shared_ptr<QtAlertPlayer::Start> QtAlertPlayer::_begin(const PcmSound& sound, const QString& name) {
    _sound = sound;
    _name = name;
    _wanted = true;
    _start = std::make_shared<Start>();
    // Watched from now on, also without an output: a loop then waits for one.
    _watchTimer->start();
    const std::shared_ptr<Start> start = _start;
    _open();
    return start;
}

void QtAlertPlayer::_settle(const QString& error, AudioError::Cause cause) {
    const std::shared_ptr<Start> start = std::exchange(_start, nullptr);
    if (!start) return;
    start->error = error;
    start->cause = cause;
    // Its caller goes on from the next pass of the loop, never inside the player's own work.
    _settled.push_back(start);
    if (_settled.size() == 1)
        QMetaObject::invokeMethod(
            this, [this] { _releaseSettled(); }, Qt::QueuedConnection);
}

void QtAlertPlayer::_releaseSettled() {
    const std::vector<std::shared_ptr<Start>> settled = std::exchange(_settled, {});
    // A caller that goes on may close the player: only the local list is used from here.
    for (const std::shared_ptr<Start>& start : settled) start->done.release();
}

void QtAlertPlayer::_open() {
    if (!_connection) {
        _connection = std::make_unique<PulseConnection>();
        connect(_connection.get(), &PulseConnection::stateChanged, this, &QtAlertPlayer::_onConnection);
    }
    switch (_connection->state()) {
        case PulseConnection::State::idle:
        case PulseConnection::State::failed:
            // Answers with stateChanged.
            ++_serverConnects;
            _connection->connectToServer();
            return;
        case PulseConnection::State::connecting: return;
        case PulseConnection::State::ready: break;
    }
    _streamPlayed = false;
    _stream = std::make_unique<PulseStream>(*_connection, _sound, _looping, _volume);
    _streamAge.start();
    connect(_stream.get(), &PulseStream::stateChanged, this, &QtAlertPlayer::_onStream);
}

void QtAlertPlayer::_onConnection() {
    switch (_connection->state()) {
        case PulseConnection::State::ready:
            _serverSeen = true;
            if (_wanted && !_stream) _open();
            return;
        case PulseConnection::State::failed:
            if (std::exchange(_serverSeen, false))
                qCWarning(lcSound).noquote()
                    << QStringLiteral("Corvane: the sound server went (%1)").arg(_connection->error());
            // A stream on it says so itself.
            if (_stream) return;
            _unheard = true;
            if (!_looping) _wanted = false;
            _settle(kNoOutput);
            return;
        default: return;
    }
}

void QtAlertPlayer::_onStream() {
    if (!_stream) return;
    switch (_stream->state()) {
        case PulseStream::State::starting: return;
        case PulseStream::State::playing:
            _streamPlayed = true;
            if (std::exchange(_unheard, false)) {
                qCInfo(lcSound).noquote() << QStringLiteral("Corvane: %1 plays again").arg(_name);
                _tellOutput(true);
            }
            _settle({});
            return;
        case PulseStream::State::ended:
            _stream.reset();
            _wanted = false;
            _watchTimer->stop();
            _settle({});
            return;
        case PulseStream::State::lost: _lose(_stream->error()); return;
    }
}

void QtAlertPlayer::_lose(const QString& error) {
    _stream.reset();
    const bool played = std::exchange(_streamPlayed, false);
    const bool wasHeard = !std::exchange(_unheard, true);
    // A single sound that lost its output or found none is over; a loop waits for one.
    if (!_looping) _wanted = false;
    if (played) {
        qCWarning(lcSound).noquote()
            << QStringLiteral("Corvane: the audio output of %1 was lost (%2)").arg(_name, error);
        if (wasHeard) _tellOutput(false);
    }
    _settle(error);
}

void QtAlertPlayer::_watch() {
    if (!_wanted) {
        _watchTimer->stop();
        return;
    }
    if (_connection && _connection->state() == PulseConnection::State::connecting &&
        _connection->connectingFor() > kAnswerBound) {
        // A server that does not answer: the next look connects anew.
        _stream.reset();
        _connection.reset();
        _serverSeen = false;
        _unheard = true;
        if (!_looping) _wanted = false;
        _settle(kNoOutput);
        return;
    }
    if (_stream) {
        if (_stream->state() == PulseStream::State::starting && _streamAge.hasExpired(kAnswerBound.count()))
            _lose(QStringLiteral("the audio output did not answer"));
        return;
    }
    if (_connection && _connection->state() == PulseConnection::State::connecting) return;
    // A single sound without a stream is over; a loop looks for an output again.
    if (!_looping) {
        _wanted = false;
        _watchTimer->stop();
        return;
    }
    _open();
}

void QtAlertPlayer::stop() { _supersede(QStringLiteral("stopped before it played")); }

void QtAlertPlayer::setLooping(bool looping) {
    _looping = looping;
    if (_stream) _stream->setLooping(looping);
}

void QtAlertPlayer::setVolume(double volume) {
    _volume = qBound(0.0, volume, 1.0);
    if (_stream) _stream->setVolume(_volume);
}

bool QtAlertPlayer::isPlaying() const { return _stream && _stream->state() == PulseStream::State::playing; }

int QtAlertPlayer::decodes() const { return _sounds->decodes(); }

int QtAlertPlayer::passes() const { return _stream ? _stream->passes() : 0; }

}  // namespace corvane::platform
