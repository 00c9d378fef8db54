"""The voices (timbres) the alert sounds are played on, and how one note is drawn.

A voice says which partials a note has (multiples of its pitch, with their levels and how
much faster each dies away), how it starts (attack), how it dies away (decay, or held at
full level until the note ends), and optional colour: vibrato, a slow wobble in the level of
each partial (a singing bowl's beating), a pitch glide into the note, and breath noise. Every note ends in a short fade, so no sound clicks.
"""

import math
import random
from dataclasses import dataclass, field

RATE = 44100


@dataclass(frozen=True)
class Voice:
    # (multiple of the pitch, level, how many times faster than the note it dies away)
    partials: tuple
    attack: float = 0.004  # seconds to full level (a raised-cosine swell)
    decay: float | None = 0.4  # seconds for the level to fall to 1/e; None holds it
    release: float = 0.02  # seconds of fade at the note's end
    vibrato: tuple = (0.0, 0.0)  # (rate Hz, depth as a fraction of the pitch)
    beat: float = 0.0  # Hz of the wobble in each partial's level (faster for higher partials)
    glide: tuple = (1.0, 0.0)  # (starting fraction of the pitch, seconds to reach it)
    breath: float = 0.0  # level of soft noise under the tone


# Bright metal bars: the inharmonic partials of a glockenspiel, upper ones short-lived.
GLOCK = Voice(partials=((1, 1.0, 1), (2.76, 0.35, 3), (5.40, 0.12, 6)), attack=0.002, decay=0.35)
# A struck bell: strong inharmonic partials that ring on.
BELL = Voice(partials=((1, 1.0, 1), (2.0, 0.5, 1.5), (2.76, 0.4, 2), (5.40, 0.2, 4), (8.93, 0.08, 6)),
             attack=0.002, decay=0.6)
# A hand bell is tuned to its fundamental and twelfth.
HAND_BELL = Voice(partials=((1, 1.0, 1), (3.0, 0.45, 1.6), (4.2, 0.18, 3), (5.4, 0.08, 5)), attack=0.002, decay=0.55)
# A tubular door chime: near-harmonic partials, long ring.
TUBE = Voice(partials=((1, 1.0, 1), (2.0, 0.4, 1.5), (3.0, 0.25, 2.5), (4.16, 0.1, 4)), attack=0.003, decay=0.7)
# Wooden bars: the fundamental with a quickly fading fourth partial.
MARIMBA = Voice(partials=((1, 1.0, 1), (3.93, 0.3, 5), (9.2, 0.05, 10)), attack=0.002, decay=0.22)
# An electronic tone: a few harmonics, held, with short fades.
BEEP = Voice(partials=((1, 1.0, 1), (2, 0.3, 1), (3, 0.15, 1)), attack=0.005, decay=None, release=0.03)
# A brassy tone for short fanfares.
HORN = Voice(partials=((1, 1.0, 1), (2, 0.6, 1), (3, 0.4, 1), (4, 0.2, 1), (5, 0.1, 1)),
             attack=0.018, decay=None, release=0.05, vibrato=(5.5, 0.003))
# A pure, clean ping.
PING = Voice(partials=((1, 1.0, 1), (2.0, 0.12, 2)), attack=0.002, decay=0.35)
# A bubble: a quick upward glide that dies at once.
POP = Voice(partials=((1, 1.0, 1), (2, 0.15, 2)), attack=0.003, decay=0.05, glide=(0.55, 0.025))
# A metal bowl: two partials beating slowly against their twins.
BOWL = Voice(partials=((1, 1.0, 1), (2.71, 0.55, 1.5), (5.15, 0.2, 2.5)), attack=0.004, decay=1.1, beat=2.5)
# Airy high chimes that swell in and shimmer.
ETHEREAL = Voice(partials=((1, 1.0, 1), (2.0, 0.2, 1.5), (4.0, 0.05, 2)), attack=0.06, decay=0.8, beat=3.0)
# The emergency alarm: a square-ish wave (odd harmonics), held, sharp edges softened.
ALARM = Voice(partials=((1, 1.0, 1), (3, 0.33, 1), (5, 0.2, 1), (7, 0.14, 1)), attack=0.004, decay=None,
              release=0.008)

# Spa voices: rounded, sine-like, softer attacks.
SOFT_CHIME = Voice(partials=((1, 1.0, 1), (2.76, 0.12, 3)), attack=0.015, decay=0.5)
SOFT_BELL = Voice(partials=((1, 1.0, 1), (3.0, 0.2, 1.8), (4.2, 0.05, 3)), attack=0.012, decay=0.6)
SOFT_TONE = Voice(partials=((1, 1.0, 1), (2, 0.08, 1)), attack=0.05, decay=None, release=0.12)
SOFT_PING = Voice(partials=((1, 1.0, 1),), attack=0.008, decay=0.45)
DROP = Voice(partials=((1, 1.0, 1),), attack=0.004, decay=0.06, glide=(0.6, 0.02))
SOFT_POP = Voice(partials=((1, 1.0, 1),), attack=0.008, decay=0.07, glide=(0.65, 0.03))
FLUTE = Voice(partials=((1, 1.0, 1), (2, 0.12, 1), (3, 0.04, 1)), attack=0.08, decay=None, release=0.15,
              vibrato=(5.0, 0.006), breath=0.05)
BIRD = Voice(partials=((1, 1.0, 1),), attack=0.01, decay=None, release=0.02, glide=(0.7, 0.06))
KALIMBA = Voice(partials=((1, 1.0, 1), (5.9, 0.06, 6)), attack=0.006, decay=0.3)
RUBBED_BOWL = Voice(partials=((1, 1.0, 1), (2.71, 0.35, 1.5), (5.15, 0.1, 2.5)), attack=0.15, decay=1.5, beat=1.5)
STRUCK_BOWL = Voice(partials=((1, 1.0, 1), (2.71, 0.6, 1.4), (5.15, 0.25, 2.2)), attack=0.01, decay=1.6, beat=1.0)
PAD = Voice(partials=((1, 1.0, 1), (2, 0.1, 1)), attack=0.25, decay=None, release=0.35, beat=2.0)


@dataclass(frozen=True)
class Note:
    start: float  # seconds from the sound's start
    pitch: float  # Hz
    length: float  # seconds until the end of its closing fade
    voice: Voice
    level: float = 1.0


@dataclass(frozen=True)
class Sound:
    name: str
    notes: tuple
    # The whole sound's length in seconds; by default the last note's end.
    length: float | None = None
    seed: int = field(default=1)


def _swell(t, seconds):
    if seconds <= 0 or t >= seconds:
        return 1.0
    return 0.5 - 0.5 * math.cos(math.pi * t / seconds)


def render_note(note, out, seed):
    """Adds one note to `out` (a list of floats at RATE)."""
    v = note.voice
    first = int(round(note.start * RATE))
    count = int(round(note.length * RATE))
    rng = random.Random(seed)
    noise = 0.0
    phase = 0.0
    start_ratio, glide_time = v.glide
    vib_rate, vib_depth = v.vibrato
    norm = sum(level for _, level, _ in v.partials)
    for i in range(count):
        t = i / RATE
        pitch = note.pitch
        if glide_time > 0 and t < glide_time:
            pitch *= start_ratio + (1 - start_ratio) * math.sin(0.5 * math.pi * t / glide_time)
        if vib_depth:
            pitch *= 1 + vib_depth * math.sin(2 * math.pi * vib_rate * t)
        phase += 2 * math.pi * pitch / RATE
        env = _swell(t, v.attack) * _swell(note.length - t, v.release)
        sample = 0.0
        for ratio, level, speed in v.partials:
            amp = level * (math.exp(-t * speed / v.decay) if v.decay else 1.0)
            if v.beat:
                wobble = math.cos(2 * math.pi * v.beat * ratio**0.5 * t)
                sample += amp * math.sin(ratio * phase) * (0.75 + 0.25 * wobble)
            else:
                sample += amp * math.sin(ratio * phase)
        if v.breath:
            # Soft noise, one-pole filtered, swelling with the note.
            noise += 0.15 * (rng.uniform(-1, 1) - noise)
            sample += v.breath * 6 * noise
        index = first + i
        if 0 <= index < len(out):
            out[index] += note.level * env * sample / norm


def render(sound):
    """The sound as floats at RATE, before levelling."""
    end = max(n.start + n.length for n in sound.notes) if sound.notes else 0.0
    length = sound.length if sound.length is not None else end
    out = [0.0] * int(round(length * RATE))
    for i, note in enumerate(sound.notes):
        render_note(note, out, sound.seed * 1000 + i)
    return out
