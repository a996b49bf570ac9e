#!/usr/bin/python3
"""Independent reader and writer of the processor's host state chunks.

A chunk is the magic b"VC2!", a little-endian u32 holding the size of what follows minus the final
byte (the chunk size - 9), a one-line XML document with its header, and a zero byte. The root
"PARAMETERS" holds one "PARAM" per host parameter and the state's own attributes; the template is
in "generativeTemplateLocked": a locked container (see vtp_cipher.py) in the framework's
memory-block text form, "<byte count>." and then 6 bits per character, least significant first,
from the table below.

Usage:
    state_chunk.py read  KEYHEX CHUNK              prints a JSON summary; exit 1 on a bad chunk
                                                   (KEYHEX "-": the template is not unlocked)
    state_chunk.py write KEYHEX TEMPLATE_JSON OUT_CHUNK [NAME=VALUE ...]
"""

import json
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

import vtp_cipher

MAGIC = b"VC2!"
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
HEADER = '<?xml version="1.0" encoding="UTF-8"?>'


class ChunkError(Exception):
    pass


def decode_block(text: str) -> bytes:
    count_text, dot, chars = text.partition(".")
    if not dot or not count_text.isdigit():
        raise ChunkError("not a memory-block text")
    count = int(count_text)
    out = bytearray(count)
    bit = 0
    for c in chars:
        value = TABLE.index(c)
        for k in range(6):
            if value >> k & 1 and bit // 8 < count:
                out[bit // 8] |= 1 << (bit % 8)
            bit += 1
    if bit < count * 8:
        raise ChunkError("the memory-block text is too short")
    return bytes(out)


def encode_block(data: bytes) -> str:
    bits = len(data) * 8
    chars = []
    for j in range((bits + 5) // 6):
        value = 0
        for k in range(6):
            i = 6 * j + k
            if i < bits and data[i // 8] >> (i % 8) & 1:
                value |= 1 << k
        chars.append(TABLE[value])
    return f"{len(data)}." + "".join(chars)


def read_chunk(key_hex: str, chunk: bytes) -> dict:
    if len(chunk) < 9 or chunk[:4] != MAGIC:
        raise ChunkError("no magic")
    length = int.from_bytes(chunk[4:8], "little")
    if length != len(chunk) - 9 or chunk[-1] != 0:
        raise ChunkError("the length or the final zero byte is wrong")
    text = chunk[8:-1].decode("utf-8")
    if "\n" in text or "\r" in text:
        raise ChunkError("the XML is not on one line")
    if not text.startswith(HEADER):
        raise ChunkError("no XML header")
    root = ET.fromstring(text[len(HEADER):])
    if root.tag != "PARAMETERS":
        raise ChunkError("the root is " + root.tag)

    summary = {
        "attributes": dict(root.attrib),
        "parameters": {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")},
    }
    locked = root.get("generativeTemplateLocked")
    if locked is not None and key_hex is not None:
        template = json.loads(vtp_cipher.unlock(key_hex, decode_block(locked)).decode("utf-8"))
        summary["template"] = {"name": template.get("name"),
                               "parts": [p.get("name", "") for p in template.get("parts", [])]}
    return summary


def write_chunk(key_hex: str, template_text: bytes, attributes: dict) -> bytes:
    attrs = {"generativeTemplateLocked": encode_block(vtp_cipher.lock(key_hex, template_text))}
    attrs.update(attributes)
    body = "".join(f" {name}={quoteattr(value)}" for name, value in attrs.items())
    text = (HEADER + "<PARAMETERS" + body + "/>").encode("utf-8")
    return MAGIC + len(text).to_bytes(4, "little") + text + b"\0"


def main(argv) -> int:
    try:
        if len(argv) == 4 and argv[1] == "read":
            with open(argv[3], "rb") as f:
                print(json.dumps(read_chunk(None if argv[2] == "-" else argv[2], f.read()), indent=1, sort_keys=True))
            return 0
        if len(argv) >= 5 and argv[1] == "write":
            with open(argv[3], "rb") as f:
                template = f.read()
            attributes = dict(a.split("=", 1) for a in argv[5:])
            with open(argv[4], "wb") as f:
                f.write(write_chunk(argv[2], template, attributes))
            return 0
    except (ChunkError, vtp_cipher.ContainerError, ET.ParseError, ValueError) as e:
        sys.stderr.write(f"{argv[1]}: {e}\n")
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
