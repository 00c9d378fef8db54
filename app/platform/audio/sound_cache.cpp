#include "platform/audio/sound_cache.h"

#include "platform/audio/mp3_file_decoder.h"

namespace corvane::platform {

namespace {

// The alert sounds of a pack; a setup screen previewing every sound keeps only these few in
// memory.
constexpr qsizetype kKeptSounds = 8;

}  // namespace

PcmSound SoundCache::load(const QString& path) {
    if (const auto held = _held.constFind(path); held != _held.cend()) return *held;
    if (const auto kept = _kept.constFind(path); kept != _kept.cend()) return *kept;
    ++_decodes;
    PcmSound sound = decodeMp3File(path);
    _keep(path, sound);
    return sound;
}

PcmSound SoundCache::hold(const QString& path) {
    PcmSound sound = load(path);
    _held.insert(path, sound);
    _kept.remove(path);
    _keptOrder.removeAll(path);
    return sound;
}

void SoundCache::_keep(const QString& path, const PcmSound& sound) {
    _kept.insert(path, sound);
    _keptOrder.removeAll(path);
    _keptOrder.append(path);
    while (_keptOrder.size() > kKeptSounds) _kept.remove(_keptOrder.takeFirst());
}

}  // namespace corvane::platform
