#!/usr/bin/env python3
"""scripts/user-files-check's listing of a folder: each file as a reader can use it (a
text's first line, a PNG's size in pixels and bytes, another file's size), never a file's
raw bytes.
    user_files_listing_test.py <source folder>"""
import importlib.machinery
import importlib.util
import os
import struct
import sys
import tempfile
import zlib

loader = importlib.machinery.SourceFileLoader("user_files_check",
                                              os.path.join(sys.argv[1], "scripts", "user-files-check"))
check = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(check)


def png(width, height):
    """A grey PNG of the size given, whole."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


picture = png(64, 4)
# The file's bytes and the line it is listed with.
cases = [
    ("private.png", picture, f"private.png (0o600): PNG, 64 x 4, {len(picture)} bytes"),
    ("settings.zon", b".{ .volume = 40,, }  // first typo\n.{}\n", "settings.zon (0o600): .{ .volume = 40,, }  // first typo"),
    ("long.zon", b"// " + "\u00e9".encode() * 30 + b"\n", "long.zon (0o600): // " + "\u00e9" * 18),
    ("sound.wav", b"RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", "sound.wav (0o600): 20 bytes, not text"),
    ("latin1.txt", b"caf\xe9\n", "latin1.txt (0o600): 5 bytes, not text"),
    ("empty", b"", "empty (0o600): "),
]
failed = []
with tempfile.TemporaryDirectory() as folder:
    for name, data, _ in cases:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        os.chmod(os.path.join(folder, name), 0o600)
    listed = check.listing(folder)
    for name, _, expected in cases:
        line = next((line for line in listed if line.startswith(name + " ")), None)
        if line != expected:
            failed.append(f"{name} is listed as {line!r}, not {expected!r}")
for fault in failed:
    print(f"FAILED: {fault}", file=sys.stderr)
sys.exit(1 if failed else 0)
