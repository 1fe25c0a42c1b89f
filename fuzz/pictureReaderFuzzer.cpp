// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Picture opening on arbitrary bytes, the way the batch meets a file: the conversion pass's
// decode and PNG write, or the watermark's full decode. Every input ends as pixels or as a
// pelmoraError naming the file; never a crash, a leak or an exception of another type.
#include "fuzzSupport.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "reading/pngPixels.hpp"
#include "png/savePng.hpp"
#include "pixels/watermarkImage.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Pictures above this are only opened, not decoded: the header check is what matters for them,
// and decoding hundreds of megapixels would only slow the search.
constexpr std::uint64_t maxDecodedPixels = std::uint64_t{1} << 22;

struct scratch {
    fs::path dir;
    fs::path file;  // ".tga" lets the one signature-less format be tried too; the others go by content
    fs::path copy;
};

scratch& workspace() {
    static scratch place = [] {
        // tmpfs where there is one: every input is written once. A process that libFuzzer ends
        // leaves its folder behind, so scripts/fuzz.sh names a folder it removes afterwards.
        const char* given = std::getenv("PELMORA_FUZZ_SCRATCH");
        const fs::path root = given                    ? fs::path(given)
                              : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
        std::string pattern = (root / "pelmora-fuzz-XXXXXX").native();
        if (!::mkdtemp(pattern.data())) pelmora::fuzzing::fault("cannot make a scratch folder");
        std::atexit([] { fs::remove_all(workspace().dir); });
        return scratch{pattern, fs::path(pattern) / "input.tga", fs::path(pattern) / "input.tga.png"};
    }();
    return place;
}

void writeInput(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) pelmora::fuzzing::fault("cannot write the input file");
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) pelmora::fuzzing::fault("cannot write the input file");
        done += std::size_t(wrote);
    }
    ::close(fd);
}

bool small(const vips::VImage& image) {
    return std::uint64_t(image.width()) * std::uint64_t(image.height()) <= maxDecodedPixels;
}

// As the conversion pass does it: upright, in pixels PNG holds, written through a temporary file.
void convert(const scratch& place) {
    pelmora::picture opened = pelmora::openPicture(place.file);
    if (!small(opened.image)) return;
    vips::VImage pixels;
    try {
        const bool turn =
            opened.image.get_typeof(VIPS_META_ORIENTATION) && opened.image.get_int(VIPS_META_ORIENTATION) > 1;
        if (turn) opened = pelmora::openPicture(place.file, pelmora::pixelAccess::random);
        pixels = pelmora::toPngPixels(turn ? opened.image.autorot() : opened.image);
    } catch (const vips::VError&) {
        vips_error_clear();
        return;
    } catch (const pelmora::pelmoraError&) {
        return;  // words about pixels alone; the pass puts the file's name in front
    }
    pelmora::savePng(pixels, place.copy, place.file, {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelmora::fuzzing::startQuietImageLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const scratch& place = workspace();
    writeInput(place.file, data, size);
    try {
        // Every fourth input, by length, is tried as a watermark instead.
        if (size % 4 == 3) {
            if (small(pelmora::openPicture(place.file).image)) (void)pelmora::watermarkImage::open(place.file);
        } else {
            convert(place);
        }
    } catch (const pelmora::pelmoraError& error) {
        if (std::string(error.what()).find(place.dir.native()) == std::string::npos)
            pelmora::fuzzing::fault((std::string("an error does not name the file: ") + error.what()).c_str());
    }
    // No temporary file may outlive a failed write.
    for (const auto& entry : fs::directory_iterator(place.dir))
        if (entry.path() != place.file && entry.path() != place.copy)
            pelmora::fuzzing::fault(("a stray file is left: " + entry.path().native()).c_str());
    return 0;
}
