#!/usr/bin/python3
"""Writes the MIDI files of the MIDI import and template check tests into a folder.

Run with the system interpreter (it has Debian's python3-mido):
    /usr/bin/python3 make_import_midi.py FOLDER
The tests run it at test time; each file's expected reading is stated in the test that opens it.
All files are 4/4 at 120 BPM, 480 ticks a beat; the end-of-track marker sits where the last
note ends unless said otherwise.
"""

import os
import sys

import mido

TICKS = 480

# A C major line: C weighs most, then G and E; no B and no accidentals. Eight quarter notes.
C_MAJOR_LINE = [60, 64, 67, 72, 67, 65, 62, 60]

# Two notes outside C2..C7 (C1 and E7) and one outside C major (C#4) among eight.
WIDE_LINE = [24, 60, 64, 67, 61, 100, 60, 67]


def save(folder, name, notes, end_beats=None):
    """notes: (start beat, length in beats, pitch); end_beats: where the loop ends."""
    events = []
    for start, length, pitch in notes:
        events.append((round(start * TICKS), 1, 'note_on', pitch, 100))
        events.append((round((start + length) * TICKS), 0, 'note_off', pitch, 0))
    events.sort(key=lambda e: (e[0], e[1]))

    track = mido.MidiTrack()
    track.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    now = 0
    for tick, _, kind, pitch, velocity in events:
        track.append(mido.Message(kind, note=pitch, velocity=velocity, time=tick - now))
        now = tick
    last = max(round((s + l) * TICKS) for s, l, _ in notes)
    end = round(end_beats * TICKS) if end_beats is not None else last
    track.append(mido.MetaMessage('end_of_track', time=max(0, end - now)))

    midi = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    midi.tracks.append(track)
    midi.save(os.path.join(folder, name))


def line(pitches, first_beat=0.0):
    return [(first_beat + i, 1.0, p) for i, p in enumerate(pitches)]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    # Named A minor, its notes in C major; no empty measure.
    save(folder, 'Theme in A Minor.mid', line(C_MAJOR_LINE))
    # The same with one empty measure before the first note.
    save(folder, 'Tune in A Minor.mid', line(C_MAJOR_LINE, 4.0))
    # Two empty measures before the first note, none elsewhere; no key in the name.
    save(folder, 'two leading.mid', line(C_MAJOR_LINE, 8.0))
    # The same line, four measures long with no empty measure (a second, different file).
    save(folder, 'long line.mid', line(C_MAJOR_LINE * 2))
    # Notes beyond a C2..C7 instrument and one off the C major scale; the name gives the key.
    save(folder, 'wide in C Major.mid', line(WIDE_LINE))
    # A C major triad held for a measure: three notes, or its top one as a melody.
    save(folder, 'triad.mid', [(0.0, 4.0, 60), (0.0, 4.0, 64), (0.0, 4.0, 67)])
    # Many notes: takes the reader a while (the slow one of two imports in a row).
    save(folder, 'many notes.mid', [(i * 0.25, 0.25, 48 + i % 24) for i in range(60000)])


if __name__ == '__main__':
    main(sys.argv[1])
