#!/usr/bin/python3
"""Independent reader and writer of locked template containers, used to cross-check the C++ code.

The container is the tag b"VESKTPL1" followed by the PKCS #5 padded text enciphered with Blowfish
in ECB mode, each 8-byte block taken as two little-endian 32-bit words. The Python Blowfish reads
its words big-endian, so every word is byte-swapped before and after the cipher.

Usage:
    vtp_cipher.py lock   KEYHEX IN_TEXT OUT_VTP
    vtp_cipher.py unlock KEYHEX IN_VTP  OUT_TEXT

unlock exits with status 1 on a missing tag, a payload that isn't whole blocks, or bad padding.
"""

import sys

try:
    from Crypto.Cipher import Blowfish
except ImportError:  # Debian's package installs the same library under this name
    from Cryptodome.Cipher import Blowfish

TAG = b"VESKTPL1"
BLOCK = 8


class ContainerError(Exception):
    pass


def swap_words(data: bytes) -> bytes:
    out = bytearray(len(data))
    for i in range(0, len(data), 4):
        out[i:i + 4] = data[i:i + 4][::-1]
    return bytes(out)


def cipher_for(key_hex: str):
    key = bytes.fromhex(key_hex)
    if len(key) != 32:
        raise ContainerError("the key must be 32 bytes (64 hex digits)")
    return Blowfish.new(key, Blowfish.MODE_ECB)


def lock(key_hex: str, text: bytes) -> bytes:
    pad = BLOCK - len(text) % BLOCK
    padded = text + bytes([pad]) * pad
    return TAG + swap_words(cipher_for(key_hex).encrypt(swap_words(padded)))


def unlock(key_hex: str, container: bytes) -> bytes:
    if len(container) < len(TAG) or container[:len(TAG)] != TAG:
        raise ContainerError("not a container: the tag is missing")
    payload = container[len(TAG):]
    if not payload or len(payload) % BLOCK != 0:
        raise ContainerError("the payload is not a whole number of blocks")
    plain = swap_words(cipher_for(key_hex).decrypt(swap_words(payload)))
    pad = plain[-1]
    if not 1 <= pad <= BLOCK or plain[-pad:] != bytes([pad]) * pad:
        raise ContainerError("bad padding")
    return plain[:-pad]


def main(argv) -> int:
    if len(argv) != 5 or argv[1] not in ("lock", "unlock"):
        sys.stderr.write(__doc__)
        return 2
    command, key_hex, source, target = argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    try:
        result = lock(key_hex, data) if command == "lock" else unlock(key_hex, data)
    except (ContainerError, ValueError) as e:
        sys.stderr.write(f"{command}: {e}\n")
        return 1
    with open(target, "wb") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
