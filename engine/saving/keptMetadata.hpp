// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "outputSettings.hpp"
#include "png/pngWriter.hpp"

#include <vips/vips8>

namespace pelmora {

// `image` with only the metadata a result keeps, for libvips's savers: with `off` the colour
// profile and resolution alone; otherwise also EXIF (orientation 1, no GPS block with `noGps`),
// XMP (dropped with `noGps` when it mentions GPS) and IPTC.
vips::VImage withKeptMetadata(const vips::VImage& image, metadataKeeping keeping);

// The EXIF and XMP a PNG result keeps, as `withKeptMetadata` says; nothing with `off`.
pngMetadata pngMetadataOf(const vips::VImage& image, metadataKeeping keeping);

}  // namespace pelmora
