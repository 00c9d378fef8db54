"""What each alert sound is: its notes, when they start, how long they ring, on which voice.

Classic sounds are clear chimes and tones that carry across a room; spa sounds are soft and
rounded. Ids follow the names the application shows for each pack. Change a note here and
run make_sounds.py to rebuild the files under sounds/.
"""

from collections import namedtuple

from voices import (ALARM, BEEP, BELL, BIRD, BOWL, DROP, ETHEREAL, FLUTE, GLOCK, HAND_BELL, HORN, KALIMBA,
                    MARIMBA, PAD, PING, POP, RUBBED_BOWL, SOFT_BELL, SOFT_CHIME, SOFT_PING, SOFT_POP, SOFT_TONE,
                    STRUCK_BOWL, TUBE, Note, Sound)

_STEPS = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0, "A#": 1,
          "B": 2}


def hz(name):
    """The pitch of a note name such as "A4" (440 Hz) or "C#6"."""
    letter, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((_STEPS[letter] + 12 * (octave - 4)) / 12)


def run(names, voice, start, step, length, level=1.0):
    """Notes one after another, `step` seconds apart, each ringing `length` seconds."""
    return tuple(Note(start + i * step, hz(n), length, voice, level) for i, n in enumerate(names))


CLASSIC = {
    # Two quick bright notes, the second ringing: a coin picked up.
    1: Sound("Collectable", (Note(0.0, hz("B5"), 0.12, GLOCK), Note(0.08, hz("E6"), 0.65, GLOCK))),
    # Four wooden notes climbing a major scale.
    2: Sound("Progress", run(["C6", "D6", "E6", "G6"], MARIMBA, 0.0, 0.11, 0.55)),
    # A short brass fanfare, the last note held.
    3: Sound("Objective", (*run(["G5", "C6", "E6"], HORN, 0.0, 0.13, 0.12), Note(0.39, hz("G6"), 0.5, HORN))),
    # A grace note, then a full major chord struck on bells: ta-da.
    4: Sound("Success", (Note(0.0, hz("G5"), 0.15, BELL, 0.7), Note(0.12, hz("C6"), 1.2, BELL),
                         Note(0.12, hz("E6"), 1.2, BELL, 0.8), Note(0.12, hz("G6"), 1.2, BELL, 0.7))),
    # Glittering high notes tumbling down fast.
    5: Sound("Sparkle", run(["E7", "B6", "G#6", "E7", "C#7", "B6", "G#6", "E6"], GLOCK, 0.0, 0.05, 0.6, 0.8)),
    # Two bubbles, the second higher.
    6: Sound("Pop", (Note(0.0, hz("D5"), 0.2, POP), Note(0.16, hz("A5"), 0.26, POP)), length=0.45),
    # One clean high ping.
    7: Sound("Ping", (Note(0.0, hz("A6"), 1.1, PING),)),
    # A door chime: ding, dong.
    8: Sound("Chime", (Note(0.0, hz("E5"), 0.9, TUBE), Note(0.45, hz("C5"), 1.05, TUBE))),
    # A hand bell rung twice.
    9: Sound("Hand Bell", (Note(0.0, hz("A5"), 0.4, HAND_BELL), Note(0.35, hz("A5"), 1.25, HAND_BELL))),
    # An electronic two-tone call, low then high.
    10: Sound("Notification", (Note(0.0, hz("A5"), 0.11, BEEP), Note(0.14, hz("E6"), 0.2, BEEP)), length=0.5),
    # Three quick wooden notes, high-low-high.
    11: Sound("Message", run(["F6", "C6", "F6"], MARIMBA, 0.0, 0.09, 0.5)),
    # A struck metal bowl, wobbling as it rings.
    12: Sound("Tibetan Bowl", (Note(0.0, hz("A4"), 2.0, BOWL),)),
    # A hand swept up a row of chime bars.
    13: Sound("Bar Chimes", run(["C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7", "G7"], GLOCK, 0.0, 0.045, 1.0, 0.6)),
    # Airy chimes swelling in one after another.
    14: Sound("Ethereal Chimes", run(["C6", "G6", "D7", "A6"], ETHEREAL, 0.0, 0.2, 1.3)),
    # A short tune on bright bars.
    15: Sound("Jingle", (*run(["C6", "E6", "G6", "E6"], GLOCK, 0.0, 0.11, 0.3), Note(0.44, hz("C7"), 0.6, GLOCK))),
}

SPA = {
    # Soft chimes stirred by the wind, in no hurry.
    1: Sound("Wind Chimes", (Note(0.0, hz("E6"), 0.9, SOFT_CHIME), Note(0.17, hz("A6"), 0.9, SOFT_CHIME, 0.8),
                             Note(0.31, hz("C#7"), 0.9, SOFT_CHIME, 0.7), Note(0.52, hz("B6"), 0.9, SOFT_CHIME, 0.8),
                             Note(0.66, hz("F#6"), 0.9, SOFT_CHIME, 0.7), Note(0.9, hz("E7"), 0.9, SOFT_CHIME, 0.6))),
    # Water drops falling into a basin.
    2: Sound("Fountain", (Note(0.0, hz("A5"), 0.25, DROP), Note(0.11, hz("E6"), 0.25, DROP, 0.8),
                          Note(0.3, hz("C6"), 0.25, DROP, 0.9), Note(0.42, hz("G6"), 0.25, DROP, 0.7),
                          Note(0.6, hz("D6"), 0.25, DROP, 0.8), Note(0.72, hz("A6"), 0.3, DROP, 0.6))),
    # A breathy flute phrase, rising to a held note.
    3: Sound("Bamboo Flute", (Note(0.0, hz("D5"), 0.5, FLUTE), Note(0.45, hz("E5"), 0.35, FLUTE),
                              Note(0.75, hz("A5"), 0.95, FLUTE))),
    # Birds calling to each other: two chirps, then three.
    4: Sound("Birds", (Note(0.0, 2600, 0.08, BIRD), Note(0.11, 3000, 0.08, BIRD),
                       Note(0.45, 2300, 0.07, BIRD, 0.8), Note(0.54, 2700, 0.07, BIRD, 0.8),
                       Note(0.63, 3100, 0.1, BIRD, 0.8)), length=0.9),
    # A singing bowl rubbed into sound, humming away.
    5: Sound("Singing Bowl", (Note(0.0, hz("D4"), 2.0, RUBBED_BOWL),)),
    # Three soft low bubbles.
    6: Sound("Pop", run(["G4", "C5", "E5"], SOFT_POP, 0.0, 0.12, 0.25), length=0.55),
    # One soft round ping.
    7: Sound("Ping", (Note(0.0, hz("E6"), 1.2, SOFT_PING),)),
    # A gentle two-note chime, falling a fourth.
    8: Sound("Chime", (Note(0.0, hz("G5"), 0.8, SOFT_BELL), Note(0.5, hz("D5"), 1.0, SOFT_BELL))),
    # A small bell rung softly twice.
    9: Sound("Hand Bell", (Note(0.0, hz("C6"), 0.45, SOFT_BELL), Note(0.4, hz("C6"), 1.0, SOFT_BELL))),
    # Two tones swelling in, a fifth apart.
    10: Sound("Notification", (Note(0.0, hz("C6"), 0.45, SOFT_TONE), Note(0.3, hz("G6"), 0.6, SOFT_TONE))),
    # Two plucked kalimba notes.
    11: Sound("Message", (Note(0.0, hz("A5"), 0.5, KALIMBA), Note(0.13, hz("E6"), 0.6, KALIMBA))),
    # A deep bowl struck once.
    12: Sound("Tibetan Bowl", (Note(0.0, hz("G3"), 2.0, STRUCK_BOWL),)),
    # Soft bars brushed downwards.
    13: Sound("Bar Chimes", run(["E7", "D7", "C7", "A6", "G6", "E6", "D6", "C6"], SOFT_CHIME, 0.0, 0.065, 0.9, 0.7)),
    # Slow pads overlapping like a breath.
    14: Sound("Ethereal Chimes", (Note(0.0, hz("A5"), 1.4, PAD), Note(0.3, hz("E6"), 1.3, PAD, 0.8),
                                  Note(0.6, hz("C#6"), 1.3, PAD, 0.7))),
    # A little kalimba tune.
    15: Sound("Jingle", (*run(["G5", "B5", "D6"], KALIMBA, 0.0, 0.15, 0.4), Note(0.45, hz("G6"), 0.7, KALIMBA))),
}

# The emergency alarm: a fast high-low siren, eight cycles. Each cycle ends in a short gap,
# so the end meets the start in silence and the sound loops without a seam.
_CYCLE = 0.4
EMERGENCY = Sound("Emergency", tuple(
    note for i in range(8)
    for note in (Note(i * _CYCLE, 988.0, 0.18, ALARM), Note(i * _CYCLE + 0.2, 740.0, 0.18, ALARM))),
    length=8 * _CYCLE)

# How loud a sound is made: the root mean square of its loudest 400 ms, and the ceiling no
# sample may pass (a sound that would is turned down), both in dB below full scale.
Loudness = namedtuple("Loudness", "rms_db peak_db")
# Every alert, of either pack, at one loudness.
ALERT_LOUDNESS = Loudness(-17.0, -3.0)
# The alarm about 11 dB above the alerts, so even an alert at full volume is far quieter.
ALARM_LOUDNESS = Loudness(-6.0, -1.0)

# The audio check's probe: half a second of silence.
SILENCE = Sound("Silence", (), length=0.5)


def all_files():
    """(file name under sounds/, sound, its Loudness or None to leave it as drawn) for every file."""
    files = [(f"sound{i}.mp3", s, ALERT_LOUDNESS) for i, s in CLASSIC.items()]
    files += [(f"spa{i}.mp3", s, ALERT_LOUDNESS) for i, s in SPA.items()]
    files += [("emergencysounds1.mp3", EMERGENCY, ALARM_LOUDNESS), ("silence.mp3", SILENCE, None)]
    return files
