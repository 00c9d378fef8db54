#pragma once

// The alarm the program carries itself: a high-low siren drawn in memory, played when the
// emergency sound file is missing or does not decode, so an emergency never goes silent.

#include <QByteArray>

namespace corvane::platform {

// One play of the siren (eight high-low cycles, 3.2 s) as a 16-bit mono WAV file, about as
// loud as the alarm file: -6 dB below full scale (root mean square), peaks under -1 dB.
QByteArray alarmToneWav();

}  // namespace corvane::platform
