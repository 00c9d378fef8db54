#include "platform/audio/mp3_file_decoder.h"

#include "platform/audio/alert_player.h"

#include <mpg123.h>

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace corvane::platform {

namespace {

// Far beyond any alert sound (the alarm runs a few seconds): a larger file is not one of
// ours and would only hold the loop and the memory.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
constexpr qint64 kMaxSeconds = 60;

struct HandleClose {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleClose>;

[[noreturn]] void refuse(const QString& why) { throw AudioError(why, AudioError::Cause::file); }

// A decoder that gives 16-bit samples at any rate and channel count the file has, and says
// nothing on stderr about what it skips.
Handle openDecoder(const QByteArray& data) {
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) refuse(QStringLiteral("the sound decoder could not start"));
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // Fed from memory: looking through junk for a frame costs no read per byte.
    if (mpg123_open_feed(handle.get()) != MPG123_OK ||
        mpg123_feed(handle.get(), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) !=
            MPG123_OK)
        refuse(QStringLiteral("the sound file could not be decoded"));
    return handle;
}

}  // namespace

PcmSound decodeMp3File(const QString& path) {
    const QFileInfo info(path);
    // Not only missing files: a folder or a pipe named like a sound would block or fail later.
    if (!info.exists()) refuse(QStringLiteral("the sound file is missing"));
    if (!info.isFile()) refuse(QStringLiteral("the sound file could not be read"));
    if (info.size() == 0) refuse(QStringLiteral("the sound file is empty"));
    if (info.size() > kMaxFileBytes) refuse(QStringLiteral("the sound file is too large for an alert"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) refuse(QStringLiteral("the sound file could not be read"));
    const QByteArray data = file.read(kMaxFileBytes);
    if (data.isEmpty()) refuse(QStringLiteral("the sound file is empty"));
    const Handle handle = openDecoder(data);
    PcmSound sound;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    unsigned char buffer[16384];
    // A read that moves nothing again and again means a decoder stuck on this file.
    for (int idle = 0; idle < 64;) {
        size_t done = 0;
        const int result = mpg123_read(handle.get(), buffer, sizeof buffer, &done);
        idle = done > 0 || result == MPG123_NEW_FORMAT ? 0 : idle + 1;
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(handle.get(), &newRate, &newChannels, &encoding);
            // A file whose format changes midway is not one of ours: what came first is kept.
            if (sound.sampleRate != 0 && (newRate != rate || newChannels != channels)) break;
            rate = newRate;
            channels = newChannels;
            sound.sampleRate = int(rate);
            sound.channels = channels;
        }
        if (done > 0 && sound.sampleRate > 0)
            sound.samples.append(reinterpret_cast<const char*>(buffer), qsizetype(done));
        // The whole file was fed: wanting more is its end.
        if (result == MPG123_DONE || result == MPG123_NEED_MORE) break;
        // A file that breaks off into junk is damaged, even after a few good frames: the
        // caller's fallback is better than a click.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            refuse(
                QStringLiteral("the sound file is damaged (%1)").arg(QString::fromUtf8(mpg123_strerror(handle.get()))));
        if (sound.sampleRate > 0 && sound.samples.size() > kMaxSeconds * sound.sampleRate * sound.frameBytes())
            refuse(QStringLiteral("the sound file is too long for an alert"));
    }
    // Whole frames only, as the player hands them out.
    if (sound.frameBytes() > 0)
        sound.samples.truncate(sound.samples.size() - sound.samples.size() % sound.frameBytes());
    if (sound.isEmpty()) refuse(QStringLiteral("the sound file holds no sound"));
    return sound;
}

}  // namespace corvane::platform
