#!/usr/bin/python3
"""Describes a package archive with Python's own zipfile and json modules, independently of the
program that wrote it, and unpacks it.

    inspect_package.py PACKAGE OUT_DIR

Prints one JSON object: "entries" (name, compression: "stored" or "deflated", size, in archive
order) and "manifest" (manifest.json parsed). Exits 1 when the archive is not a valid ZIP file or
fails its CRC check.
"""

import json
import sys
import zipfile


def main():
    package, out_dir = sys.argv[1], sys.argv[2]
    try:
        with zipfile.ZipFile(package) as archive:
            if archive.testzip() is not None:
                print('bad CRC', file=sys.stderr)
                return 1
            entries = [{'name': info.filename,
                        'compression': {zipfile.ZIP_STORED: 'stored', zipfile.ZIP_DEFLATED: 'deflated'}
                        .get(info.compress_type, str(info.compress_type)),
                        'size': info.file_size} for info in archive.infolist()]
            manifest = json.loads(archive.read('manifest.json').decode('utf-8'))
            archive.extractall(out_dir)
    except (zipfile.BadZipFile, KeyError, ValueError) as problem:
        print(problem, file=sys.stderr)
        return 1
    print(json.dumps({'entries': entries, 'manifest': manifest}))
    return 0


if __name__ == '__main__':
    sys.exit(main())
