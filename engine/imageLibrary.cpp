// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "imageLibrary.hpp"

#include "pelmoraError.hpp"
#include "pixelWatch.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string_view>
#include <malloc.h>
#include <mutex>

#include <vips/vips8>

namespace pelmora {

namespace {

// The loader families whose formats Pelmora opens. ImageMagick is among them only through its
// in-memory loader: the reader hands it files whose signature it has checked itself, while the
// file loader would let ImageMagick guess a format (and its delegates) from any file at all.
// SVG only from memory, for a watermark: with no base file librsvg loads nothing it references.
constexpr std::array<const char*, 13> allowedLoaders{
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif", "VipsForeignLoadTiff",
    "VipsForeignLoadWebp", "VipsForeignLoadJp2k", "VipsForeignLoadPpm",   "VipsForeignLoadHeif",
    "VipsForeignLoadJxl",  "VipsForeignLoadRad",  "VipsForeignLoadVips",  "VipsForeignLoadMagickBuffer",
    "VipsForeignLoadSvgBuffer",
};

// Every other loader (PDF, SVG, CSV, matrix, FITS, OpenEXR, OpenSlide, raw, the ImageMagick file
// loader...) is blocked, so no code path, ours or libvips's own format sniffing, can reach it.
void blockOtherLoaders() {
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : allowedLoaders) vips_operation_block_set(loader, FALSE);
}

}  // namespace

void startImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // glibc gives each thread that allocates an arena of its own and keeps it: with libvips's
        // threads and the compressors' that is 50 MiB more at the peak of a batch for no speed.
        mallopt(M_ARENA_MAX, 2);
        if (VIPS_INIT("pelmora") != 0)
            throw pelmoraError("cannot start the image library: " + std::string(vips_error_buffer()));
        // Pictures are read once, top to bottom; a cache of operations only costs memory here.
        vips_cache_set_max(0);
        // The decoders run one row after another and our own pool compresses on every core:
        // libvips's threads only mix the watermark into rows as they come, and more than a few
        // of them add buffers and contention (a photo batch on 16 cores: 0.73x the peak memory,
        // no slower). A concurrency the user set for libvips is kept.
        if (std::getenv("VIPS_CONCURRENCY") == nullptr) vips_concurrency_set(std::min(4, vips_concurrency_get()));
        blockOtherLoaders();
        // Decoders' warnings about damaged files would reach the user's terminal as noise; every
        // failure that matters comes back as an error with its own message.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

namespace {

// Each line once: a decoder warns about every strip or tile alike, and libvips stacks the same
// line many times over.
std::string withoutRepeatedLines(const std::string& text) {
    std::set<std::string_view> seen;
    std::string kept;
    const std::string_view all(text);
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = all.substr(start, end - start);
        if (line.empty() || seen.insert(line).second) {
            kept += line;
            if (end < all.size()) kept += '\n';
        }
        start = end + 1;
    }
    return kept;
}

}  // namespace

std::string oneLine(std::string text) {
    text = withoutRepeatedLines(text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, text.compare(at, 2, "\n\n") == 0 ? 2 : 1, "; ");
    return text;
}

bool isOutOfMemory(const std::string& message) {
    // libvips's own words, strerror(ENOMEM) as libheif and others pass it on, and libaom's.
    for (const char* words : {"out of memory", "Error creating thread", "Cannot allocate memory",
                              "cannot allocate memory", "Memory allocation error", "memory allocation failed"})
        if (message.find(words) != std::string::npos) return true;
    return false;
}

namespace {

thread_local bool logShared = false;

}  // namespace

sharedImageLibraryLog::sharedImageLibraryLog() : previous(logShared) { logShared = true; }

sharedImageLibraryLog::~sharedImageLibraryLog() { logShared = previous; }

bool sharedImageLibraryLog::here() { return logShared; }

std::string takeImageLibraryError() {
    std::string text = vips_error_buffer();
    clearImageLibraryError();
    return oneLine(std::move(text));
}

void clearImageLibraryError() {
    if (!logShared) vips_error_clear();
}

vips::VImage decodeNow(const vips::VImage& image) {
    // Failed rows are a trace of this picture's own, whatever other threads do to the log.
    const pixelWatch pixels(image);
    vips::VImage decoded = checkingTheLog([&] { return pixels.image().copy_memory(); });
    if (pixels.pixelsFailed()) throw vips::VError("some rows of the picture could not be decoded");
    return decoded;
}

}  // namespace pelmora
