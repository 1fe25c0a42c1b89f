// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/savePng.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pixelWatch.hpp"

namespace pelmora {

std::unique_ptr<pendingFile> beginPng(const vips::VImage& image, const std::filesystem::path& target,
                                      const std::filesystem::path& source, pngFileExtras extras) {
    auto file = std::make_unique<atomicFile>(target);
    pngOptions options;
    options.texts = std::move(extras.texts);
    options.metadata = std::move(extras.metadata);
    options.pool = extras.context.pool;
    options.sharers = extras.context.sharers;
    options.beforeWriting = std::move(extras.context.beforeWriting);
    // libvips 8.14 can meet a read error in a picture's last rows, paste black rows and still
    // report success. The loader's message in libvips's log is one trace, but that log is the
    // whole process's, and any other thread may clear it; the failed rows themselves, noted on the
    // thread that asked for them before the write ends, are the trace nothing else touches.
    const pixelWatch pixels(image, extras.context.abandoned);
    std::unique_ptr<pngTail> tail;
    try {
        checkingTheLog([&] { tail = startPng(pixels.image(), file->descriptor(), options); });
        if (pixels.pixelsFailed()) throw vips::VError("some rows of the picture could not be decoded");
    } catch (const vips::VError& error) {
        clearImageLibraryError();
        if (isOutOfMemory(error.what())) throw cannotWrite(target, "not enough memory");
        throw cannotRead(source, "damaged picture (" + oneLine(error.what()) + ")");
    } catch (const pelmoraError& error) {
        throw cannotWrite(target, error.what());
    }
    return std::make_unique<pendingFile>(std::move(file), std::move(tail));
}

void savePng(const vips::VImage& image, const std::filesystem::path& target, const std::filesystem::path& source,
             std::vector<pngText> texts, pngMetadata metadata) {
    beginPng(image, target, source, {.texts = std::move(texts), .metadata = std::move(metadata)})->commit();
}

}  // namespace pelmora
