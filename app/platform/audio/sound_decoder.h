#pragma once

// Decodes each sound file once, through Qt's audio decoder, and keeps the samples of the last
// few: an alert then starts from memory, and an output that comes back plays it again without
// touching the file. Callers asking for a file already being decoded wait for that decode.

#include "platform/audio/pcm_sound.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAudioDecoder;
class QTimer;

namespace corvane::platform {

class SoundDecoder final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Decodes still under way end with an AudioError.
    ~SoundDecoder() override;

    // The samples of the file at `path`; fails with AudioError (Cause::file) when it does not
    // decode, or within a bound when the decoder never answers.
    QCoro::Task<PcmSound> load(QString path);

signals:
    // A decode of `path` ended: `sound` on success, else `error`.
    void finished(const QString& path, const corvane::platform::PcmSound& sound, const QString& error, bool fileFault);

private:
    struct Job {
        QAudioDecoder* decoder = nullptr;
        QTimer* bound = nullptr;
        PcmSound sound;
    };

    void _start(const QString& path);
    void _finish(const QString& path, const QString& error, bool fileFault = true);
    void _keep(const QString& path, const PcmSound& sound);

    QHash<QString, Job> _jobs;
    QHash<QString, PcmSound> _kept;
    QStringList _keptOrder;  // oldest first
};

}  // namespace corvane::platform
