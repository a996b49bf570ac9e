#!/usr/bin/env bash
# Writes the seed files of the sampler's fuzz targets: small audio files of every format made by
# sox, flac and oggenc for fuzz_sample_container. The instrument seeds (corpus/instrument) are
# manifest texts written by hand; their "sampleLength" of 240 is the size of the enciphered WAV
# that fuzz_instrument_reader puts after the manifest.
set -euo pipefail
out="$(dirname "$0")/corpus/sample"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sox -r 44100 -c 1 -b 16 -n -r 44100 -c 1 -b 16 "$out/mono16.wav" synth 64s sine 440
sox -r 48000 -c 2 -b 24 -n -r 48000 -c 2 -b 24 "$out/stereo24.wav" synth 64s sine 440 sine 660
sox -r 96000 -c 1 -b 32 -e floating-point -n -r 96000 -c 1 -b 32 -e floating-point "$out/float.wav" synth 64s sine 1000
sox -r 22050 -c 2 -b 16 -n -r 22050 -c 2 -b 16 "$out/stereo16.aiff" synth 64s sine 300 sine 500
sox -r 44100 -c 2 -b 16 -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth 0.05 sine 440 sine 550
flac -s -f -o "$out/tone.flac" "$tmp/tone.wav"
oggenc -Q -o "$out/tone.ogg" "$tmp/tone.wav"
