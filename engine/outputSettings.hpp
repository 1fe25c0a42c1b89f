// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "resultSize.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The file format of the watermarked results.
enum class outputFormat {
    png,   // PNG under the entry's PNG name (the default batch)
    jpeg,  // photo.png -> photo.jpg
    webp,  // photo.png -> photo.webp
    avif,  // photo.png -> photo.avif
    same,  // each picture's own format and name where it can be written, PNG under the copy name otherwise
};

// Which metadata of a source travels into its copy and result.
enum class metadataKeeping {
    off,    // colour profile and resolution only
    all,    // also EXIF (orientation reset to 1), XMP and IPTC
    noGps,  // as `all`, without EXIF's GPS block
};

// What a batch does where a result's name is already taken by a file or folder it did not make
// itself from the same source.
enum class conflictChoice {
    replace,  // write over it (the three-path job's way)
    skip,     // leave it, and say so
    unique,   // write beside it as "name (2).ext", "name (3).ext" ...
};

// How a batch writes its files; the defaults are the batch of the three-path job.
struct outputSettings {
    bool copies = true;  // PNG copies of non-PNG pictures beside their sources
    outputFormat format = outputFormat::png;
    int quality = 90;        // 1..100, for the lossy formats
    bool recursive = false;  // walk sub-folders, mirroring them under the output directory
    metadataKeeping metadata = metadataKeeping::off;
    unsigned threads = 0;  // 0: as the system grants (PELMORA_THREADS, the CPU quota, the affinity)
    std::optional<sizeLimit> maxSize{};  // results shrunk into it before the mark; copies never
    bool sharpen = false;              // a light sharpening of the shrunk results; needs maxSize
    conflictChoice onConflict = conflictChoice::replace;
    // Results' file names made from the fields of a text mark ("{stem}-web.{ext}"); empty: each
    // named after its source.
    std::string namePattern{};
    // Each result written at each of these sizes, into sub-folders named after them ("2048");
    // not with maxSize.
    std::vector<sizeLimit> renditions{};
    // A PNG-named picture that cannot be read or decoded is skipped with its reason and the batch
    // goes on, failing at its end with their names; otherwise the first one ends the batch.
    bool keepGoing = false;

    // Any format but PNG writes straight from the sources, never copies.
    bool makesCopies() const { return copies && format == outputFormat::png; }
};

inline constexpr int lowestQuality = 1;
inline constexpr int highestQuality = 100;

// More threads than this is a typing error rather than a machine.
inline constexpr unsigned mostThreads = 1024;

// The environment variable that sets how many threads a batch uses when it is not told.
inline constexpr const char* threadsVariable = "PELMORA_THREADS";

// The thread count `text` gives ("8"), or nothing when it is not a whole number from 1 to
// mostThreads, in plain digits.
std::optional<unsigned> threadCountIn(std::string_view text);

// The word a user types for a format ("png", "jpeg", "webp", "avif", "same").
constexpr std::string_view outputFormatName(outputFormat format) {
    switch (format) {
        case outputFormat::png:
            return "png";
        case outputFormat::jpeg:
            return "jpeg";
        case outputFormat::webp:
            return "webp";
        case outputFormat::avif:
            return "avif";
        case outputFormat::same:
            return "same";
    }
    return "png";
}

// The format a word names, or nothing when it names none.
constexpr std::optional<outputFormat> outputFormatNamed(std::string_view name) {
    for (const outputFormat format :
         {outputFormat::png, outputFormat::jpeg, outputFormat::webp, outputFormat::avif, outputFormat::same})
        if (outputFormatName(format) == name) return format;
    return std::nullopt;
}

// The word a user types for a choice ("replace", "skip", "unique"), and the choice a word names.
std::string_view conflictChoiceName(conflictChoice choice);
std::optional<conflictChoice> conflictChoiceNamed(std::string_view name);

// Throws pelmoraError naming the setting when `output` cannot be run (a quality out of range,
// more threads than mostThreads, a size limit out of range, sharpening without one, a name
// pattern with an unknown field, renditions with a size limit or twice the same size).
void checkOutputSettings(const outputSettings& output);

}  // namespace pelmora
