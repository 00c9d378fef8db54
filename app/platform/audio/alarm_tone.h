#pragma once

// The alarm the program carries itself: a high-low siren drawn in memory, played when the
// emergency sound file is missing or does not decode, so an emergency never goes silent.

#include "platform/audio/pcm_sound.h"

namespace corvane::platform {

// One play of the siren (eight high-low cycles, 3.2 s) as 16-bit mono samples, about as
// loud as the alarm file: -6 dB below full scale (root mean square), peaks under -1 dB.
PcmSound alarmTone();

}  // namespace corvane::platform
