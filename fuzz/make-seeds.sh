#!/bin/sh
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Small seed inputs for the fuzzers, made fresh with libvips, ImageMagick and Python (never
# committed): make-seeds.sh DIR fills DIR/icnsReader, DIR/pictureReader and DIR/pngWriter.
set -eu
out=${1:?usage: make-seeds.sh DIR}
pictures=$out/pictureReader
icons=$out/icnsReader
rows=$out/pngWriter
mkdir -p "$pictures" "$icons" "$rows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One small source picture with alpha and detail, from which every format is written.
vips black "$work/black.v" 19 13 --bands 3
vips gaussnoise "$work/noise.v" 19 13
vips bandjoin "$work/black.v $work/noise.v" "$work/join.v"
vips cast "$work/join.v" "$work/rgba.v" uchar
vips copy "$work/rgba.v" "$work/rgba.png" --interpretation srgb
vips extract_band "$work/rgba.png" "$work/rgb.png" 0 --n 3
vips colourspace "$work/rgb.png" "$work/grey.png" b-w
vips cast "$work/rgba.png" "$work/rgba16.v" ushort
vips linear "$work/rgba16.v" "$work/rgba16s.v" 257 0
vips cast "$work/rgba16s.v" "$work/rgba16c.v" ushort
vips copy "$work/rgba16c.v" "$work/rgba16.png" --interpretation rgb16

# Native libvips formats.
cp "$work/rgba.png" "$pictures/rgba.png"
cp "$work/grey.png" "$pictures/grey.png"
cp "$work/rgba16.png" "$pictures/rgba16.png"
vips pngsave "$work/rgb.png" "$pictures/palette.png" --palette
vips jpegsave "$work/rgb.png" "$pictures/photo.jpg" --Q 80
vips jpegsave "$work/rgb.png" "$pictures/progressive.jpg" --interlace
vips gifsave "$work/rgba.png" "$pictures/anim.gif"
vips tiffsave "$work/rgba.png" "$pictures/deflate.tif" --compression deflate
vips tiffsave "$work/rgb.png" "$pictures/tiled.tif" --tile --tile-width 16 --tile-height 16 --compression lzw
vips webpsave "$work/rgba.png" "$pictures/lossy.webp"
vips webpsave "$work/rgba.png" "$pictures/lossless.webp" --lossless
vips jp2ksave "$work/rgb.png" "$pictures/picture.jp2"
vips ppmsave "$work/rgb.png" "$pictures/picture.ppm"
vips ppmsave "$work/grey.png" "$pictures/picture.pgm" --ascii
vips heifsave "$work/rgb.png" "$pictures/picture.heic" 2>/dev/null || true
vips jxlsave "$work/rgb.png" "$pictures/picture.jxl" 2>/dev/null || true
vips radsave "$work/rgb.png" "$pictures/picture.hdr"
# A JPEG that must be turned upright.
convert "$pictures/photo.jpg" -orient RightTop "$pictures/turned.jpg"

# Formats only ImageMagick reads.
for format in bmp dds ico pcx psd sgi tga xbm xpm; do
    convert "$work/rgba.png" "$pictures/picture.$format"
done
convert "$work/rgb.png" -compress RLE "$pictures/rle.tga"
convert "$work/rgb.png" -compress RLE "$pictures/rle.bmp"
convert "$work/rgba.png" \( "$work/rgba.png" -resize 8x8! \) "$pictures/two-sizes.ico"

# ICNS: an embedded PNG, an embedded JPEG 2000, ARGB runs, and packed RGB with a mask.
vips resize "$work/rgba.png" "$work/icon16.png" 0.85 --vscale 1.25
vips jp2ksave "$work/icon16.png" "$work/icon16.jp2"
python3 - "$work" "$icons" <<'PY'
import struct, sys
from pathlib import Path

work, icons = Path(sys.argv[1]), Path(sys.argv[2])

def element(kind, payload):
    return kind + struct.pack(">I", len(payload) + 8) + payload

def icns(*elements):
    body = b"".join(elements)
    return b"icns" + struct.pack(">I", len(body) + 8) + body

def pack(channel):
    # Apple's icon runs: a repeat of three or more, literals otherwise.
    out, i = bytearray(), 0
    while i < len(channel):
        run = 1
        while i + run < len(channel) and run < 130 and channel[i + run] == channel[i]:
            run += 1
        if run >= 3:
            out += bytes([run + 125, channel[i]])
            i += run
            continue
        j = i
        while j < len(channel) and j - i < 128 and not (j + 2 < len(channel) and channel[j] == channel[j + 1] == channel[j + 2]):
            j += 1
        out += bytes([j - i - 1]) + channel[i:j]
        i = j
    return bytes(out)

def plane(side, channel):
    return bytes((x * 7 + y * 3 + channel * 50) % 256 if x < side // 2 else 200 for y in range(side) for x in range(side))

png, jp2 = (work / "icon16.png").read_bytes(), (work / "icon16.jp2").read_bytes()
argb = b"ARGB" + b"".join(pack(plane(16, c)) for c in range(4))
packed16 = b"".join(pack(plane(16, c)) for c in range(3))
packed128 = b"\0\0\0\0" + b"".join(pack(plane(128, c)) for c in range(3))
seeds = {
    "png.icns": icns(element(b"ic07", png)),
    "jp2.icns": icns(element(b"ic08", jp2)),
    "argb.icns": icns(element(b"ic04", argb)),
    "packed.icns": icns(element(b"is32", packed16), element(b"s8mk", plane(16, 3))),
    "raw.icns": icns(element(b"is32", plane(16, 0) * 3), element(b"s8mk", plane(16, 3))),
    "it32.icns": icns(element(b"TOC ", b"it32\0\0\0\0"), element(b"it32", packed128), element(b"t8mk", plane(128, 3))),
    "mixed.icns": icns(element(b"icnV", b"\0\0\0\1"), element(b"is32", packed16), element(b"ic07", png), element(b"ic04", argb)),
}
for name, data in seeds.items():
    (icons / name).write_bytes(data)
PY
cp "$icons"/*.icns "$pictures/"

# PNG writer: six shape bytes (width, bands and depth, height, compression and threads, stride and
# text), then samples.
python3 - "$rows" <<'PY'
import random, sys
from pathlib import Path

rows = Path(sys.argv[1])
random.seed(1)
for n, (width, bands, sixteen, height, level, threads, margin, text) in enumerate([
        (1, 1, 0, 1, 6, 1, 0, 0), (37, 3, 0, 23, 6, 2, 0, 1), (200, 4, 1, 300, 1, 4, 3, 0),
        (1024, 2, 0, 64, 9, 3, 0, 0), (1024, 4, 0, 200, 0, 2, 5, 1), (999, 3, 1, 140, 6, 4, 1, 0)]):
    w, h = width - 1, height - 1
    shape = bytes([w & 0xFF, (w >> 8) | (bands - 1) << 3 | sixteen << 5, h & 0xFF, h >> 8,
                   level + 10 * (threads - 1), margin | text << 3])
    samples = bytes(random.randrange(256) for _ in range(512)) if n % 2 else bytes(range(256)) * 2
    (rows / f"shape{n}").write_bytes(shape + samples)
PY
count() { find "$1" -type f | wc -l; }
echo "seeds in $out: $(count "$pictures") pictures, $(count "$icons") icons, $(count "$rows") PNG shapes"
