#pragma once

#include "pixels/watermarkImage.hpp"
#include "previewPixels.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>
#include <optional>

#include <vips/vips8>

namespace pelmora {

// `file` decoded into the pixels the batch would watermark, then shrunk (never enlarged) to fit
// maxWidth x maxHeight and held in memory. Throws pelmoraError "cannot read <file>: <why>".
vips::VImage shrunkForPreview(const std::filesystem::path& file, int maxWidth, int maxHeight);

// The watermark of a preview, opened once and kept while the same unchanged file is named.
class previewWatermark {
public:
    // Throws pelmoraError when the watermark cannot be used.
    const watermarkImage& forPlacement(const std::filesystem::path& watermarkdir, const watermarkPlacement& placement);

private:
    std::filesystem::path file;
    std::filesystem::file_time_type fileTime;
    std::optional<watermarkImage> opened;
};

// `shrunk` watermarked as the watermark pass does it, as 8-bit RGBA.
previewPixels renderPreview(const vips::VImage& shrunk, const watermarkImage& watermark,
                            const watermarkPlacement& placement);

}  // namespace pelmora
