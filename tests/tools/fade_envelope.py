#!/usr/bin/python3
"""The fade around a template switch in a recorded output, for the editor's template-load tests.

usage: fade_envelope.py FILE SWITCH_FRAME

The envelope is the RMS of consecutive 10 ms windows, relative to the median of the first 0.5 s
(the steady tone before the fade). Prints one JSON object:
  "steady":    that median RMS
  "fadeOut":   seconds from the last window at 97 % or more before the switch to the first at 3 % or less
  "outMiddle": the envelope half-way through the fade-out, relative
  "silence":   the largest absolute sample in the 20 ms before the switch frame
  "fadeIn":    seconds from the switch frame to the first window at 97 % or more after it
  "inMiddle":  the envelope half-way through the fade-in, relative
"""
import json
import sys

import numpy as np
import soundfile as sf


def main():
    data, rate = sf.read(sys.argv[1], always_2d=True, dtype="float64")
    switch = int(sys.argv[2])
    mono = data.mean(axis=1)
    hop = rate // 100
    count = len(mono) // hop
    env = np.sqrt(np.mean(mono[: count * hop].reshape(count, hop) ** 2, axis=1))
    steady = float(np.median(env[:50]))
    rel = env / steady
    s = switch // hop

    before = rel[:s]
    quiet = int(np.argmax(before <= 0.03))
    loud = int(np.max(np.nonzero(before[:quiet] >= 0.97)))
    after = rel[s:]
    full = int(np.argmax(after >= 0.97))
    out = {
        "steady": steady,
        "fadeOut": (quiet - loud) / 100.0,
        "outMiddle": float(rel[(loud + quiet) // 2]),
        "silence": float(np.max(np.abs(mono[max(0, switch - rate // 50): switch]))),
        "fadeIn": full / 100.0,
        "inMiddle": float(after[full // 2]),
    }
    print(json.dumps(out))


if __name__ == "__main__":
    main()
