#!/usr/bin/python3
"""Writes the seeds of fuzz_state_chunk into corpus/state, locked with the target's own key
(bytes 0x40, 0x41, ... 0x5f): whole chunks as a host hands them over (form byte 0) and attribute
lists for the target's well-formed wrapper (form byte 1, values separated by zero bytes)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "tools"))
import state_chunk  # noqa: E402

KEY = bytes(range(0x40, 0x60)).hex()
TEMPLATE = (b'{ "name": "Seed", "tempoBpm": 120, "key": "C", "mode": "Major",'
            b' "parts": [ { "name": "Lead", "midiChannel": 1 }, { "name": "Drums", "type": "Drum", "midiChannel": 2 } ] }')
PARAMS = '<PARAM id="masterGain" value="-6.0"/><PARAM id="tempo" value="120.0"/>'


def chunk_with_params(attributes):
    chunk = state_chunk.write_chunk(KEY, TEMPLATE, attributes)
    text = chunk[8:-1].decode("utf-8").replace("/>", ">" + PARAMS + "</PARAMETERS>", 1)
    data = text.encode("utf-8")
    return state_chunk.MAGIC + len(data).to_bytes(4, "little") + data + b"\0"


def chunk_of_text(data):
    """A chunk whose header is right, whatever its text holds."""
    return state_chunk.MAGIC + len(data).to_bytes(4, "little") + data


def main():
    out = os.path.join(HERE, "corpus", "state")
    os.makedirs(out, exist_ok=True)
    seeds = {
        "chunk_plain": b"\0" + chunk_with_params({"mutedParts": "0", "soloedParts": "1", "templateFade": "2.5",
                                                  "tempoBlink": "0", "generativeTemplateName": "Seed"}),
        "chunk_paths": b"\0" + chunk_with_params({"instrumentPath1": "/tmp/none.vin", "currentTemplateFile": "/tmp/none.vtp",
                                                  "recentTemplates": "/a.vtp\n/b.vtp"}),
        # Correct headers before text the framework's XML reader must never see unchecked.
        "chunk_not_utf8": b"\0" + chunk_of_text(b"<P\xf0\xf0\xf0\xf0"),
        "chunk_cut_character": b"\0" + chunk_of_text(b"<P>x\xe2\x82"),
        "chunk_lead_byte_at_end": b"\0" + chunk_of_text(b"<PARAMETERS a=\"1\"/>\xf0"),
        "chunk_instruction_then_text": b"\0" + chunk_of_text(b"<PARAMETERS><?x?>a</PARAMETERS>\0"),
        "fields_locked": b"\1" + b"\0".join([TEMPLATE, b"", b"", b"1,,3", b"3,-1,16", b"/tmp/x.vtp", b"25"]),
        "fields_raw": b"\1" + b"\0".join([b"", b"VESKTPL1" + bytes(16)]),
        "fields_json": b"\1" + b"\0".join([b"", b"", TEMPLATE, b"0", b"0", b"", b"-1", b"", b"relative/a.vin", b"/tmp"]),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
