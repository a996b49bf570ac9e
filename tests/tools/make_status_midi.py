#!/usr/bin/python3
"""Writes the MIDI files of the instrument status tests into a folder.

Run with the system interpreter (it has Debian's python3-mido):
    /usr/bin/python3 make_status_midi.py FOLDER
"Two Cs in C Major.mid" holds C2 (36) and C4 (60), a beat each; "Silence in C Major.mid" holds
no note at all, only a tempo and the end of its track.
"""

import os
import sys

import mido

TICKS = 480


def save(path, pitches):
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    for pitch in pitches:
        track.append(mido.Message('note_on', note=pitch, velocity=100, time=0))
        track.append(mido.Message('note_off', note=pitch, velocity=0, time=TICKS))
    track.append(mido.MetaMessage('end_of_track', time=TICKS * 4))
    midi = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    midi.tracks.append(track)
    midi.save(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    save(os.path.join(folder, 'Two Cs in C Major.mid'), [36, 60])
    save(os.path.join(folder, 'Silence in C Major.mid'), [])


if __name__ == '__main__':
    main(sys.argv[1])
