#!/usr/bin/python3
"""Writes the seeds of fuzz_clap_events into corpus/clap: event lists of one block in the input
form the target reads (two bytes of frame count, then for each event a length byte and the event's
bytes, laid out as the interface has them on x86-64 Linux)."""
import os
import struct
import sys

NOTE_ON, NOTE_OFF, NOTE_CHOKE, PARAM_VALUE, TRANSPORT, MIDI = 0, 1, 2, 5, 9, 10
FACTOR = 1 << 31


def header(size, time, kind, space=0, flags=0):
    return struct.pack('<IIHHI', size, time, space, kind, flags)


def note(kind, key, channel=0, time=0, velocity=0.8, port=0):
    return header(40, time, kind) + struct.pack('<ihhh6xd', -1, port, channel, key, velocity)


def midi(status, d1, d2, time=0):
    return header(24, time, MIDI) + struct.pack('<H3B3x', 0, status, d1, d2)


def param(param_id, value, time=0):
    return header(56, time, PARAM_VALUE) + struct.pack('<I4xQihhh6xd', param_id, 0, -1, -1, -1, -1, value)


def transport(tempo, beats, playing=True):
    flags = 0b1011 | (0x10 if playing else 0)
    return header(104, 0, TRANSPORT) + struct.pack('<I4xqqddqqqqqiHH', flags, int(beats * FACTOR), 0, tempo, 0.0,
                                                   0, 8 * FACTOR, 0, 0, int(beats // 4 * 4 * FACTOR), int(beats // 4), 4, 4)


def block(frames, events):
    out = struct.pack('<H', frames)
    for e in events:
        out += bytes([len(e)]) + e
    return out


SEEDS = {
    'notes': block(511, [note(NOTE_ON, 60), note(NOTE_ON, 64, time=100), note(NOTE_OFF, 60, time=300),
                         note(NOTE_CHOKE, 64, time=400), note(NOTE_OFF, -1, channel=-1, time=500)]),
    'midi': block(255, [midi(0x90, 60, 100), midi(0xb0, 1, 64, 10), midi(0xe0, 0, 64, 20), midi(0x80, 60, 0, 200)]),
    # masterGain and attack, by the ids the wrapper gives them.
    'params': block(127, [param(916626764, -6.0), param(1167440125, 0.5, 30), param(0xdeadbeef, 1.0, 40)]),
    'transport': block(511, [transport(120.0, 16.5), note(NOTE_ON, 48, time=5), transport(90.0, 17.0, False)]),
}

if __name__ == '__main__':
    folder = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), 'corpus', 'clap')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
