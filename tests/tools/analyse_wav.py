#!/usr/bin/python3
"""Frequency and level of windows of a WAV file, for the sampler engine tests.

usage: analyse_wav.py FILE START:END [START:END ...]   (sample frames, end exclusive)

Prints one JSON list: for each window {"freq": Hz of the strongest FFT bin, refined by a
parabola through the log magnitudes of it and its neighbours, "rms": [per channel]}.
"""
import json
import sys

import numpy as np
import soundfile as sf


def main():
    data, rate = sf.read(sys.argv[1], always_2d=True, dtype="float64")
    out = []
    for span in sys.argv[2:]:
        start, end = (int(v) for v in span.split(":"))
        block = data[start:end]
        mono = block.mean(axis=1)
        window = np.hanning(len(mono))
        size = 1 << int(np.ceil(np.log2(len(mono) * 8)))
        spectrum = np.abs(np.fft.rfft(mono * window, size))
        k = int(np.argmax(spectrum[1:]) + 1)
        freq = k * rate / size
        if 0 < k < len(spectrum) - 1:
            a, b, c = (np.log(max(spectrum[i], 1e-30)) for i in (k - 1, k, k + 1))
            denominator = a - 2 * b + c
            if denominator != 0:
                freq = (k + 0.5 * (a - c) / denominator) * rate / size
        rms = [float(np.sqrt(np.mean(block[:, ch] ** 2))) for ch in range(block.shape[1])]
        out.append({"freq": float(freq), "rms": rms})
    print(json.dumps(out))


if __name__ == "__main__":
    main()
