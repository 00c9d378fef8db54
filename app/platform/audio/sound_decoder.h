#pragma once

// Decodes each sound file once, through Qt's audio decoder, and keeps the samples of the last
// few: an alert then starts from memory, and an output that comes back plays it again without
// touching the file. Callers asking for a file already being decoded wait for that decode.
// A caller waits on the decode's own record, which it shares, never on a signal of the
// decoder: the decoder may go (its owner closed) while the caller still waits, and the caller
// may go while the decoder still works.

#include "platform/audio/pcm_sound.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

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

private:
    struct Decode;

    void _start(const std::shared_ptr<Decode>& decode);
    void _finish(const std::shared_ptr<Decode>& decode, const QString& error);
    void _release(const QString& path);
    void _keep(const QString& path, const PcmSound& sound);

    std::map<QString, std::shared_ptr<Decode>> _decodes;
    QHash<QString, PcmSound> _kept;
    QStringList _keptOrder;  // oldest first
};

}  // namespace corvane::platform
