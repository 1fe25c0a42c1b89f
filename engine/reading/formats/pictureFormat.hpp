// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

namespace pelmora {

// The picture formats Pelmora opens. The first group is read by libvips's own loaders, the second
// only by its ImageMagick loader after our own signature check, the ICNS icon by our own reader.
enum class pictureFormat {
    jpeg,
    png,
    gif,
    tiff,
    webp,
    jpeg2000,
    ppm,
    heif,
    jpegxl,
    radiance,
    vips,

    bmp,
    dds,
    ico,
    psd,
    sgi,
    pcx,
    xpm,
    xbm,
    tga,

    icns,
};

}  // namespace pelmora
