// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/watermarkImage.hpp"
#include "reading/pictureFields.hpp"
#include "previewPixels.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>
#include <optional>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// `file` decoded into the pixels the batch would watermark, then shrunk (never enlarged) to fit
// maxWidth x maxHeight and held in memory. Throws pelmoraError "cannot read <file>: <why>".
vips::VImage shrunkForPreview(const std::filesystem::path& file, int maxWidth, int maxHeight);

// What a text's fields are filled from for the picture a preview shows: its file and full size,
// as the first of the listing.
pictureFacts previewFacts(const std::filesystem::path& file);

// The picture watermark of a preview, opened once and kept while the same unchanged file is asked
// for, with the shadow and plate its placement asks for (texts are filled per picture elsewhere).
class previewWatermark {
public:
    // Throws pelmoraError when the watermark cannot be used.
    const watermarkImage& forPlacement(const std::filesystem::path& watermarkdir, const watermarkPlacement& placement);

private:
    // What `opened` was made from: a file and its time.
    std::filesystem::path file;
    std::filesystem::file_time_type fileTime;
    maskWithoutAlpha maskRule = maskWithoutAlpha::ownGrey;
    bool shadow = false;
    bool plate = false;
    std::optional<watermarkImage> opened;
};

// One mark as a preview lays it on: its drawing (owned elsewhere) and its placement.
struct placedMark {
    const watermarkImage* watermark;
    watermarkPlacement placement;
};

// `shrunk` with every mark laid on in order, with the rectangles of all sized ones.
previewPixels renderPreview(const vips::VImage& shrunk, const std::vector<placedMark>& marks);

}  // namespace pelmora
