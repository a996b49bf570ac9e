#!/usr/bin/python3
"""Checks that a text file is UTF-8 without a byte-order mark and that every line, the last one
included, ends with CR LF. Prints the number of lines; exit 1 with the reason otherwise.

Usage: check_crlf_text.py FILE
"""
import sys


def check(data: bytes) -> int:
    if data.startswith(b"\xef\xbb\xbf"):
        raise ValueError("the text starts with a byte-order mark")
    data.decode("utf-8")
    if not data.endswith(b"\r\n"):
        raise ValueError("the last line does not end with CR LF")
    lines = data.split(b"\r\n")[:-1]
    for i, line in enumerate(lines):
        if b"\r" in line or b"\n" in line:
            raise ValueError(f"line {i} has a line end other than CR LF")
    return len(lines)


def main(argv) -> int:
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        print(check(data))
    except ValueError as e:  # UnicodeDecodeError is one
        print(e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
