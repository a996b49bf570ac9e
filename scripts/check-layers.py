#!/usr/bin/env python3
"""Lists every include in src/ that runs up or across the layers of the source tree, and exits 1
when there is one. The layers, lowest first; a layer may include its own files and those of the
layers below it, never a sibling's or a higher one's:

    common < engine, sampler < library, control < processor < ui < editor < standalone, clap

The ui layer (look and feel, skins, widgets) takes values and callbacks, so it includes no
processor, library or control header either: only the editor joins the widgets to the processor.

Usage: check-layers.py [project folder] (default: the folder above this script's)."""

import pathlib
import re
import sys

RANKS = {
    "common": 0,
    "engine": 1, "sampler": 1,
    "library": 2, "control": 2,
    "processor": 3,
    "ui": 4,
    "editor": 5,
    "standalone": 6, "clap": 6,
}
# Layers below its own that a layer still may not include.
NOT_BELOW = {"ui": {"processor", "library", "control"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def offending_includes(root):
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp") or not path.is_file():
            continue
        layer = path.relative_to(root / "src").parts[0]
        if layer not in RANKS:
            continue
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            other = target.split("/")[0]
            if other == layer or other not in RANKS or "/" not in target:
                continue
            # The deliverables never include each other either.
            if RANKS[other] >= RANKS[layer] or other in NOT_BELOW.get(layer, ()):
                yield f"{path.relative_to(root)} includes {target}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(offending_includes(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) run up or across the layers", file=sys.stderr)
        return 1
    print("no include runs up or across the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
