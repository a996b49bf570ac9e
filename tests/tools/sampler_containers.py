#!/usr/bin/python3
"""Independent reader and writer of the sampler's containers, used to cross-check the C++ code.

Both containers use the template container's cipher (see vtp_cipher.py): Blowfish in ECB mode
over 8-byte blocks read as two little-endian 32-bit words, with 1 to 8 bytes of padding each equal
to their count.

Usage:
    sampler_containers.py vsmp KEYHEX IN_AUDIO OUT_VSMP
        Writes a sample container: b"VESKSMP1" and the enciphered audio file.
    sampler_containers.py vin-dump KEYHEX IN_VIN OUT_FOLDER
        Splits an instrument file into name.txt, manifest.json and zone-<i>.bin (the deciphered
        audio files) and prints a JSON report of the layout and the manifest's key order.

Exits with status 1 on a file that isn't laid out as described.
"""

import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vtp_cipher import BLOCK, cipher_for, swap_words  # noqa: E402

SAMPLE_TAG = b"VESKSMP1"
INSTRUMENT_TAG = b"VESKGIN1"


class LayoutError(Exception):
    pass


def encipher(key_hex: str, data: bytes) -> bytes:
    pad = BLOCK - len(data) % BLOCK
    return swap_words(cipher_for(key_hex).encrypt(swap_words(data + bytes([pad]) * pad)))


def decipher(key_hex: str, data: bytes) -> bytes:
    if not data or len(data) % BLOCK != 0:
        raise LayoutError("a block is not a whole number of cipher blocks")
    plain = swap_words(cipher_for(key_hex).decrypt(swap_words(data)))
    pad = plain[-1]
    if not 1 <= pad <= BLOCK or plain[-pad:] != bytes([pad]) * pad:
        raise LayoutError("bad padding")
    return plain[:-pad]


def ordered_keys(pairs):
    return {"__keys__": [k for k, _ in pairs], **dict(pairs)}


def vin_dump(key_hex: str, data: bytes, folder: str) -> dict:
    if data[:8] != INSTRUMENT_TAG:
        raise LayoutError("the tag is missing")
    pos = 8
    blocks = []
    for _ in range(2):
        (length,) = struct.unpack_from("<I", data, pos)
        pos += 4
        if pos + length > len(data):
            raise LayoutError("a block runs past the end")
        blocks.append((length, data[pos:pos + length]))
        pos += length
    name = decipher(key_hex, blocks[0][1])
    manifest_text = decipher(key_hex, blocks[1][1]).decode("utf-8")
    manifest = json.loads(manifest_text, object_pairs_hook=ordered_keys)

    with open(os.path.join(folder, "name.txt"), "wb") as f:
        f.write(name)
    with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as f:
        f.write(manifest_text)

    zones = []
    for i, zone in enumerate(manifest["zones"]):
        length = zone["sampleLength"]
        if pos + length > len(data):
            raise LayoutError("a zone's audio runs past the end")
        with open(os.path.join(folder, f"zone-{i}.bin"), "wb") as f:
            f.write(decipher(key_hex, data[pos:pos + length]))
        zones.append({"offset": pos, "length": length, "keys": zone["__keys__"],
                      "loopKeys": zone["loop"]["__keys__"]})
        pos += length

    return {"nameLength": blocks[0][0], "manifestLength": blocks[1][0],
            "manifestKeys": manifest["__keys__"], "oneLine": "\n" not in manifest_text,
            "zones": zones, "end": pos}


def main(argv) -> int:
    if len(argv) != 5 or argv[1] not in ("vsmp", "vin-dump"):
        sys.stderr.write(__doc__)
        return 2
    command, key_hex, source, target = argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    try:
        if command == "vsmp":
            with open(target, "wb") as f:
                f.write(SAMPLE_TAG + encipher(key_hex, data))
        else:
            print(json.dumps(vin_dump(key_hex, data, target)))
    except (LayoutError, ValueError, KeyError, struct.error) as e:
        sys.stderr.write(f"{command}: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
