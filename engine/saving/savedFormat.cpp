// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/savedFormat.hpp"

#include "imageLibrary.hpp"

#include <array>
#include <map>
#include <mutex>
#include <vips/vips8>

namespace pelmora {

using vips::VImage;

std::string_view extensionOf(savedFormat format) {
    switch (format) {
        case savedFormat::png:
            return ".png";
        case savedFormat::jpeg:
            return ".jpg";
        case savedFormat::webp:
            return ".webp";
        case savedFormat::avif:
            return ".avif";
        case savedFormat::heic:
            return ".heic";
        case savedFormat::tiff:
            return ".tif";
        case savedFormat::gif:
            return ".gif";
        case savedFormat::jpegxl:
            return ".jxl";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return ".png";
}

namespace {

// A saver may be missing from the build, or present without its encoder (HEIC without x265): a
// one-pixel picture written to memory tells.
bool probeWriting(savedFormat format) {
    startImageLibrary();
    try {
        const VImage pixel = VImage::black(1, 1, VImage::option()->set("bands", 3));
        void* bytes = nullptr;
        std::size_t length = 0;
        // The codec is named because both formats share one container: a build with only AV1 must
        // fail the HEIC probe.
        const std::string suffix = format == savedFormat::heic   ? ".heic[compression=hevc]"
                                   : format == savedFormat::avif ? ".avif[compression=av1]"
                                                                 : std::string(extensionOf(format));
        pixel.write_to_buffer(suffix.c_str(), &bytes, &length);
        // libvips hands the buffer over to the caller, to be freed with GLib.
        g_free(bytes);
        return length > 0;
    } catch (const vips::VError&) {
        // A missing encoder is an ordinary answer here; its message must not linger and turn up
        // with a later, unrelated failure.
        clearImageLibraryError();
        return false;
    }
}

}  // namespace

// The lock is held through the probe, so threads asking at the same time wait for one answer
// instead of probing twice. A negative answer is kept too, until the process ends.
bool canWrite(savedFormat format) {
    static std::mutex guard;
    static std::map<savedFormat, bool> known;
    const std::lock_guard lock(guard);
    const auto found = known.find(format);
    if (found != known.end()) return found->second;
    // The probe runs before the entry is made, so an exception leaving it stores no answer.
    return known[format] = probeWriting(format);
}

}  // namespace pelmora
