#!/usr/bin/env python3
"""Checks a recorded take against the signal that was fed to the recorder, with tools that know
nothing of the program: soxi and ffprobe for the container, flac -t and ogginfo for the stream,
soundfile and numpy for the samples.

Usage: check_take.py TAKE INPUT.f32 FORMAT CHANNELS RATE

INPUT.f32 holds the fed samples as interleaved 32-bit floats. FORMAT is wav, aiff, flac or ogg.
Prints one line per failed check and a last line "snr=<dB>"; exits 1 when a check failed.

The expected take is the input with a linear fade-in over its first d samples (sample j times
j/d) and a fade-out over its last d (sample n-1-k times k/d), d = 50 ms at RATE, at most n/2.
"""

import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
import soundfile

LOSSLESS = ("wav", "aiff", "flac")
SOXI_TYPE = {"wav": "wav", "aiff": "aiff", "flac": "flac", "ogg": "vorbis"}
FFPROBE_CODEC = {"wav": "pcm_s24le", "aiff": "pcm_s24be", "flac": "flac", "ogg": "vorbis"}
# The largest error 24-bit storage may add to a float sample of -1..1: one step of 2^-23.
STEP_24 = 2.0 ** -23
# The Ogg take against the faded input: at least this, and within the margin of what the reference
# encoder at quality 9 reaches on the same input (a second lossy pass would cost more than that).
MIN_OGG_SNR_DB = 30.0
OGG_SNR_MARGIN_DB = 1.0
# A decoded Ogg stream is not exactly 0 where the input is; this near is near enough (-54 dB).
OGG_EDGE = 0.002

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def faded(signal, rate):
    n = signal.shape[0]
    d = min(int(rate * 0.05), n // 2)
    out = signal.astype(np.float64).copy()
    if d > 0:
        ramp = np.arange(d, dtype=np.float64) / d
        out[:d] *= ramp[:, None]
        out[n - d:] *= ramp[::-1][:, None]
    return out, d


def snr_of(data, expected):
    noise = float(np.sum((data - expected) ** 2))
    return math.inf if noise == 0.0 else 10.0 * math.log10(float(np.sum(expected ** 2)) / noise)


def nominal_bitrate(path):
    code, text = run(["ogginfo", path])
    match = re.search(r"Nominal bitrate:\s*([0-9.]+)", text)
    return code, text, (float(match.group(1)) if match else None)


def main():
    take, input_path, fmt, channels, rate = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    signal = np.fromfile(input_path, dtype=np.float32).reshape(-1, channels)
    n = signal.shape[0]

    # The container, as soxi sees it.
    for flag, expected in (("-t", SOXI_TYPE[fmt]), ("-c", str(channels)), ("-r", str(rate)), ("-s", str(n))):
        code, text = run(["soxi", flag, take])
        check(code == 0 and text.strip() == expected, f"soxi {flag}: {text.strip()!r}, expected {expected!r}")
    if fmt in LOSSLESS:
        code, text = run(["soxi", "-p", take])
        check(code == 0 and text.strip() == "24", f"soxi -p: {text.strip()!r}, expected '24'")

    # ... and as ffprobe sees it, the sample count from the stream's duration in samples.
    code, text = run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                      "stream=codec_name,channels,sample_rate,bits_per_raw_sample,bits_per_sample,time_base,duration_ts",
                      "-of", "default=noprint_wrappers=1", take])
    fields = dict(line.split("=", 1) for line in text.split() if "=" in line)
    check(code == 0, f"ffprobe failed: {text}")
    check(fields.get("codec_name") == FFPROBE_CODEC[fmt], f"ffprobe codec {fields.get('codec_name')}")
    check(fields.get("channels") == str(channels), f"ffprobe channels {fields.get('channels')}")
    check(fields.get("sample_rate") == str(rate), f"ffprobe rate {fields.get('sample_rate')}")
    check(fields.get("time_base") == f"1/{rate}" and fields.get("duration_ts") == str(n),
          f"ffprobe duration {fields.get('duration_ts')} x {fields.get('time_base')}, expected {n} samples")
    if fmt in LOSSLESS:
        bits = fields.get("bits_per_raw_sample") if fmt == "flac" else fields.get("bits_per_sample")
        check(bits == "24", f"ffprobe bits {bits}")

    if fmt == "flac":
        code, text = run(["flac", "-t", "-s", take])
        check(code == 0, f"flac -t: {text.strip()}")

    expected, d = faded(signal, rate)
    reference_snr = None
    if fmt == "ogg":
        code, text, bitrate = nominal_bitrate(take)
        check(code == 0 and "error" not in text.lower(), f"ogginfo: {text.strip()}")
        # The reference encoder at quality 9 on the faded input: the nominal bitrate of that
        # quality for this rate and channel count, and the SNR such a stream reaches.
        with tempfile.TemporaryDirectory() as folder:
            wav = os.path.join(folder, "in.wav")
            ogg = os.path.join(folder, "ref.ogg")
            soundfile.write(wav, expected, rate, subtype="FLOAT")
            run(["oggenc", "-Q", "-q", "9", "-o", ogg, wav])
            _, _, reference = nominal_bitrate(ogg)
            reference_snr = snr_of(soundfile.read(ogg, dtype="float64", always_2d=True)[0], expected)
        check(bitrate is not None and bitrate == reference, f"nominal bitrate {bitrate}, quality 9 gives {reference}")

    # The samples.
    data, file_rate = soundfile.read(take, dtype="float64", always_2d=True)
    check(file_rate == rate, f"soundfile rate {file_rate}")
    check(data.shape == (n, channels), f"soundfile shape {data.shape}, expected {(n, channels)}")
    snr = float("nan")
    if data.shape == expected.shape:
        snr = snr_of(data, expected)
        if fmt in LOSSLESS:
            if d > 0:
                check(np.all(data[0] == 0.0) and np.all(data[-1] == 0.0), "first or last sample not 0")
            worst = float(np.max(np.abs(data - expected)))
            check(worst <= STEP_24, f"differs from the faded input by {worst} (more than 24-bit rounding)")
        else:
            # One lossy encode of the faded input: as close to it as the reference encoder gets.
            check(np.max(np.abs(data[0])) < OGG_EDGE and np.max(np.abs(data[-1])) < OGG_EDGE,
                  f"first or last sample {data[0]} {data[-1]} not near 0")
            check(snr >= MIN_OGG_SNR_DB and snr >= reference_snr - OGG_SNR_MARGIN_DB,
                  f"SNR {snr:.2f} dB, the reference encoder reaches {reference_snr:.2f} dB")

    for line in failures:
        print(line)
    reference = "" if reference_snr is None else f" reference_snr={reference_snr:.2f}"
    print(f"snr={snr:.2f}{reference} fade={d}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
