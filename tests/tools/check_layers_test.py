#!/usr/bin/env python3
"""Plants one include at a time into a scratch source tree and checks that scripts/check-layers.py
flags exactly the ones that run up or across the layers."""

import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

# (file that includes, what it includes, whether the check must fail)
CASES = [
    ("sampler/SamplerEngine.cpp", "common/JsonValues.h", False),
    ("processor/Processor.cpp", "sampler/SamplerEngine.h", False),
    ("editor/Editor.cpp", "ui/look/Look.h", False),
    ("ui/widgets/Knob.cpp", "engine/GenerativeTemplate.h", False),
    ("sampler/SampleContainer.cpp", "processor/ParameterIds.h", True),   # up
    ("engine/PlayerPackage.cpp", "sampler/InstrumentContainer.h", True),  # across
    ("common/JsonValues.cpp", "engine/GenerativeTemplate.h", True),
    ("library/AutoMapper.cpp", "control/OscCodec.h", True),
    ("ui/widgets/Knob.cpp", "processor/VeskSamplerAudioProcessor.h", True),  # widgets take values
    ("ui/look/Look.cpp", "editor/Editor.h", True),
    ("clap/Entry.cpp", "standalone/App.h", True),
]


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = 0
    for source, target, must_fail in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            path = root / "src" / source
            path.parent.mkdir(parents=True)
            path.write_text(f'#include "{target}"\n#include <vector>\n')
            result = run(root)
            failed = result.returncode != 0
            flagged = f"src/{source} includes {target}" in result.stdout
            if failed != must_fail or flagged != must_fail:
                print(f"{source} -> {target}: exit {result.returncode}, output {result.stdout!r}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
