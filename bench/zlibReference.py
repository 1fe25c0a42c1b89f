#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
"""Prints the bytes that PNG files would take if their pixels were deflated as Pelmora did before
libdeflate: zlib level 6, Z_FILTERED, strips of 256 KiB of rows, each with the previous 32 KiB of
filtered rows as dictionary and a sync flush, one IDAT chunk per strip. The rows and filters are
taken from the files themselves, so the figure compares encoders on the very same filtered rows.
Usage: zlibReference.py FILE_OR_FOLDER...   (prints: files, actual bytes, reference bytes)"""
import os
import struct
import sys
import zlib

STRIP_BYTES = 256 * 1024
DICTIONARY = 32 * 1024
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def reference_idat_bytes(header, filtered):
    width, height, depth, colour = struct.unpack(">IIBB", header[:10])
    row_bytes = (width * CHANNELS[colour] * depth + 7) // 8
    context_rows = (DICTIONARY + row_bytes) // (row_bytes + 1)
    rows_per_strip = max(context_rows + 1, STRIP_BYTES // max(1, row_bytes))
    total = 0
    for first in range(0, height, rows_per_strip):
        end = min(height, first + rows_per_strip)
        begin, stop = first * (row_bytes + 1), end * (row_bytes + 1)
        dictionary = filtered[max(0, begin - DICTIONARY):begin]
        options = {"zdict": dictionary} if dictionary else {}
        deflater = zlib.compressobj(6, zlib.DEFLATED, -15, 8, zlib.Z_FILTERED, **options)
        last = end == height
        payload = deflater.compress(filtered[begin:stop])
        payload += deflater.flush(zlib.Z_FINISH if last else zlib.Z_SYNC_FLUSH)
        total += 12 + len(payload) + (2 if first == 0 else 0) + (4 if last else 0)
    return total


def sizes(path):
    data = open(path, "rb").read()
    idat, header, idat_bytes = b"", None, 0
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
            idat_bytes += 12 + len(body)
    reference = len(data) - idat_bytes + reference_idat_bytes(header, zlib.decompress(idat))
    return len(data), reference


def main():
    files = actual = reference = 0
    for argument in sys.argv[1:]:
        paths = [argument] if os.path.isfile(argument) else [
            os.path.join(root, name) for root, _, names in os.walk(argument) for name in names]
        for path in sorted(paths):
            if not path.endswith(".png"):
                continue
            a, r = sizes(path)
            files, actual, reference = files + 1, actual + a, reference + r
    print(files, actual, reference)


if __name__ == "__main__":
    main()
