#!/usr/bin/env python3
"""Builds the alert sounds under sounds/ from catalogue.py.

Every alert is levelled to the same loudness (its loudest 400 ms), so no pack or id is
louder than another, and kept below full scale. The emergency alarm is levelled on its own,
far louder, so it stands above any alert at any alert volume. Then each is encoded to MP3 with lame
(`apt-get install lame`). The files are committed, so a build needs neither this script
nor lame. Python's standard library only.

  tools/sounds/make_sounds.py            # rebuild every file
  tools/sounds/make_sounds.py spa3.mp3   # rebuild some
  tools/sounds/make_sounds.py --wav DIR  # also keep the WAV files, e.g. to listen or check with sox
"""

import argparse
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalogue import all_files  # noqa: E402
from voices import RATE, render  # noqa: E402

WINDOW = int(0.4 * RATE)
EDGE_FADE = int(0.003 * RATE)


def loudest_window_rms(samples):
    """The root mean square of the loudest WINDOW-long stretch (the whole sound when shorter)."""
    if not samples:
        return 0.0
    span = min(WINDOW, len(samples))
    squares = [s * s for s in samples]
    total = sum(squares[:span])
    best = total
    for i in range(span, len(squares)):
        total += squares[i] - squares[i - span]
        best = max(best, total)
    return math.sqrt(max(best, 0.0) / span)


def level(samples, loudness):
    """Brings the loudest 400 ms to `loudness.rms_db`, turned down if a sample would pass `loudness.peak_db`."""
    rms = loudest_window_rms(samples)
    if rms == 0.0:
        return samples, 0.0
    gain = 10 ** (loudness.rms_db / 20) / rms
    peak = max(abs(s) for s in samples) * gain
    ceiling = 10 ** (loudness.peak_db / 20)
    if peak > ceiling:
        gain *= ceiling / peak
    return [s * gain for s in samples], 20 * math.log10(max(abs(s) for s in samples) * gain)


def fade_edges(samples):
    # The notes already fade; this only guarantees the very first and last samples are zero.
    n = min(EDGE_FADE, len(samples) // 2)
    for i in range(n):
        f = i / n
        samples[i] *= f
        samples[-1 - i] *= f
    return samples


def write_wav(path, samples):
    pcm = array.array("h", (max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode(wav_path, mp3_path):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "128", "-q", "2", wav_path, mp3_path],
                   check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("names", nargs="*", help="file names to rebuild (default: all)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sounds"))
    parser.add_argument("--wav", help="folder to keep the WAV files in")
    args = parser.parse_args()
    if shutil.which("lame") is None:
        sys.exit("make_sounds: lame is needed (apt-get install lame)")
    chosen = [f for f in all_files() if not args.names or f[0] in args.names]
    unknown = set(args.names) - {f[0] for f in chosen}
    if unknown:
        sys.exit("make_sounds: no such sound: " + ", ".join(sorted(unknown)))
    with tempfile.TemporaryDirectory() as scratch:
        for name, sound, loudness in chosen:
            samples = render(sound)
            peak_db = float("-inf")
            if loudness:
                samples, peak_db = level(samples, loudness)
            samples = fade_edges(samples)
            wav_dir = args.wav or scratch
            os.makedirs(wav_dir, exist_ok=True)
            wav_path = os.path.join(wav_dir, name[:-4] + ".wav")
            write_wav(wav_path, samples)
            encode(wav_path, os.path.join(args.out, name))
            rms_db = 20 * math.log10(max(loudest_window_rms(samples), 1e-9))
            print(f"{name:24} {sound.name:18} {len(samples) / RATE:5.2f} s  rms {rms_db:6.1f} dB  peak {peak_db:6.1f} dB")


if __name__ == "__main__":
    main()
