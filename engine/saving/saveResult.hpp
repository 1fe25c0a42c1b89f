// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "outputSettings.hpp"
#include "png/pendingFile.hpp"
#include "png/pngWriter.hpp"
#include "png/writeContext.hpp"
#include "saving/savedFormat.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// How one file is written.
struct saveChoice {
    savedFormat format = savedFormat::png;
    int quality = 90;  // for the lossy formats
    metadataKeeping metadata = metadataKeeping::off;
    std::vector<pngText> texts;  // PNG only
    // An rdf:Description element added to the XMP the file keeps, in the formats other than PNG
    // that hold XMP; empty: none.
    std::string xmpDescription = {};
    writeContext context = {};  // what the file is written beside
};

// Writes `image` (PNG-ready pixels with its source's metadata) to `target` atomically, in the
// format `choice` names: PNG through our own writer, the others through libvips's encoders,
// pulling the pixels through the pipeline strip by strip. JPEG has no alpha: a picture with one
// is laid on white. A failure leaves `target` untouched and throws pelmoraError naming the file.
void saveResult(const vips::VImage& image, const std::filesystem::path& target, const std::filesystem::path& source,
                const saveChoice& choice);

// As saveResult, but the file gets its name only when the caller commits it, and a PNG's last
// strips may still be compressing then: a batch can compute its next picture meanwhile.
std::unique_ptr<pendingFile> beginResult(const vips::VImage& image, const std::filesystem::path& target,
                                         const std::filesystem::path& source, const saveChoice& choice);

// Whether an encoder's failure `message` (or what libvips logged with it) says memory ran out,
// in the words of libvips, of the encoders' libraries or of the system.
bool encoderRanOutOfMemory(savedFormat format, const std::string& message);

}  // namespace pelmora
