// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "outputOptions.hpp"

#include <charconv>
#include <cstdlib>

namespace pelmora {

namespace {

// Reads the options on how a batch writes its files and lays them over a preset. The constructor
// binds the object's members to a CLI11 parser, so the object must stay where it is until parsing
// is done; settings() is meant for after that. Format and metadata words are checked by CLI11
// while parsing, whereas quality and threads are kept as text and read here, with messages of
// their own. A bad value ends in a CLI::ValidationError.
unsigned threadCount(const std::string& where, const std::string& text, const std::string& otherwise = "") {
    const std::optional<unsigned> count = threadCountIn(text);
    if (!count)
        throw CLI::ValidationError(where, "expects a whole number from 1 to " + std::to_string(mostThreads) +
                                              ", not \"" + text + "\"" + otherwise);
    return *count;
}

// The --threads count, or 0 for the engine's default; an empty PELMORA_THREADS counts as unset.
unsigned threadsFrom(const std::optional<std::string>& option) {
    // With --threads given the variable is not looked at, so a bad value in it goes unreported.
    if (option) return threadCount("--threads", *option);
    const char* const variable = std::getenv(threadsVariable);
    // The count is thrown away: this call is there only to refuse a bad value.
    if (variable != nullptr && *variable != '\0')
        threadCount(threadsVariable, variable, " (give --threads, or unset the variable)");
    return 0;
}

// Decimal digits only, and only for a format that has a quality: PNG is lossless.
int qualityFrom(const std::string& text, outputFormat format) {
    int quality = 0;
    const char* const end = text.data() + text.size();
    // from_chars reads base 10 by default, so 010 is 10. 90.5 stops at the point and 0x32 at the
    // x, and both fail the test that all the text was used; a number too large for int comes back
    // as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, quality);
    if (text.empty() || error != std::errc() || stop != end || quality < lowestQuality || quality > highestQuality)
        throw CLI::ValidationError("--quality", "expects a whole number from " + std::to_string(lowestQuality) +
                                                    " to " + std::to_string(highestQuality) + ", not \"" + text +
                                                    "\"");
    if (format == outputFormat::png)
        throw CLI::ValidationError("--quality", "is only for --format jpeg, webp, avif or same: PNG is lossless");
    return quality;
}

}  // namespace

outputOptions::outputOptions(CLI::App& app) {
    app.add_flag("--no-copies", noCopies_,
                 "write nothing into BASE: every picture, whatever its format, is watermarked straight into "
                 "OUTPUT under the name it has with copies (photo.jpg -> photo.jpg.png)")
        ->disable_flag_override();
    app.add_option("--format", format_,
                   "format of the results (default png). jpeg, webp, avif: named after the source with the "
                   "format's extension (photo.png -> photo.jpg); JPEG lays pictures with transparency on "
                   "white. same: each picture's own format and name where it can be written, PNG under "
                   "NAME.png otherwise. Any format but png makes no copies")
        ->check(CLI::IsMember({"png", "jpeg", "webp", "avif", "same"}))
        ->type_name("FORMAT");
    app.add_option("--quality", quality_, "quality of the lossy formats, 1 to 100 (default 90)")->type_name("Q");
    app.add_flag("--recursive", recursive_,
                 "walk sub-folders too, each result at the same place under OUTPUT (sub-folders made as "
                 "needed); OUTPUT is never walked, symbolic links to folders are not followed")
        ->disable_flag_override();
    // {all} is the value a bare --keep-metadata stores, and IsMember checks the word given after
    // an equals sign. This flag takes a value, hence no disable_flag_override.
    app.add_flag("--keep-metadata{all}", keepMetadata_,
                 "carry EXIF (orientation set to 1), XMP and IPTC into copies and results where the format "
                 "holds them; --keep-metadata=no-gps leaves out the GPS position. Without it only the "
                 "colour profile and resolution are kept")
        ->check(CLI::IsMember({"all", "no-gps"}))
        ->type_name("no-gps");
    app.add_flag("--keep-going", keepGoing_,
                 "a PNG picture that cannot be read is skipped with its reason and the batch goes on (exit "
                 "status 1 at its end, naming it); without it the first such picture ends the batch")
        ->disable_flag_override();
    app.add_option("--threads", threads_,
                   "threads to use, 1 to " + std::to_string(mostThreads) +
                       " (default: the cores this process may use, following taskset and CPU quotas, or " +
                       threadsVariable + ")")
        ->type_name("N");
}

outputSettings outputOptions::settings(const outputSettings& preset) const {
    outputSettings settings = preset;
    // Switches combine with the preset one way: --no-copies can only turn copies off, --recursive
    // and --keep-going can only turn theirs on.
    settings.copies = preset.copies && !noCopies_;
    // IsMember admits only five words, so the PNG fallback matters only if outputFormatNamed does
    // not know one of them.
    if (format_) settings.format = outputFormatNamed(*format_).value_or(outputFormat::png);
    // Has to follow the format: --quality 80 is accepted over a webp preset without --format, but
    // refused when the two together give PNG.
    if (quality_) settings.quality = qualityFrom(*quality_, settings.format);
    settings.recursive = preset.recursive || recursive_;
    // Without the flag neither comparison holds and the preset's choice stays.
    if (keepMetadata_ == "all") settings.metadata = metadataKeeping::all;
    if (keepMetadata_ == "no-gps") settings.metadata = metadataKeeping::noGps;
    // Replaces the preset's count even when --threads is absent; threadsFrom then gives 0.
    settings.threads = threadsFrom(threads_);
    settings.keepGoing = preset.keepGoing || keepGoing_;
    return settings;
}

}  // namespace pelmora
