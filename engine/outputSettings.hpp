#pragma once

#include <optional>
#include <string_view>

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

// How a batch writes its files; the defaults are the batch of the three-path job.
struct outputSettings {
    bool copies = true;  // PNG copies of non-PNG pictures beside their sources
    outputFormat format = outputFormat::png;
    int quality = 90;        // 1..100, for the lossy formats
    bool recursive = false;  // walk sub-folders, mirroring them under the output directory
    metadataKeeping metadata = metadataKeeping::off;
    unsigned threads = 0;  // 0: as the system grants (PELMORA_THREADS, the CPU quota, the affinity)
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

// Throws pelmoraError naming the setting when `output` cannot be run (a quality out of range,
// more threads than mostThreads).
void checkOutputSettings(const outputSettings& output);

}  // namespace pelmora
