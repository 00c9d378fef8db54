#pragma once

// Decodes an MP3 sound file (every alert sound is one, see sound_folders.h) with libmpg123, at
// once and on the calling thread: an alert sound of a few seconds decodes in milliseconds, so
// nothing waits on a decoder's pace and a damaged, empty or missing file is known at once.

#include "platform/audio/pcm_sound.h"

#include <QString>

namespace corvane::platform {

// The samples of the file at `path`, as 16-bit samples at the file's own rate and channels;
// throws AudioError (Cause::file) when the file is missing, empty, too long for an alert or
// holds no MPEG audio.
PcmSound decodeMp3File(const QString& path);

}  // namespace corvane::platform
