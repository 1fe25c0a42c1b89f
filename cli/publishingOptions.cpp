// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "publishingOptions.hpp"

#include <algorithm>

namespace pelmora {

namespace {

// At most this many sizes: each is a whole batch's worth of files.
constexpr std::size_t mostRenditions = 16;

// Cuts the text at its commas and parses each word in the order typed. "2048,800x600" gives "2048"
// (comma at 4, next start 5), then "800x600", where no further comma ends the loop. An empty text
// or a trailing comma still hands an empty word to sizeLimitIn.
std::vector<sizeLimit> renditionsIn(const std::string& text) {
    std::vector<sizeLimit> sizes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<sizeLimit> size = sizeLimitIn(word);
        if (!size)
            throw CLI::ValidationError("--renditions", "expects sizes N or WxH parted by commas, not \"" + word + "\"");
        // Compares the parsed sizes, not the words, so two spellings of one size would count as a
        // repeat.
        if (std::find(sizes.begin(), sizes.end(), *size) != sizes.end())
            throw CLI::ValidationError("--renditions", "gives " + word + " twice");
        sizes.push_back(*size);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Tested once the whole list is read: 16 sizes pass and 17 are refused, but a malformed or
    // repeated word is reported first.
    if (sizes.size() > mostRenditions)
        throw CLI::ValidationError("--renditions", "takes at most " + std::to_string(mostRenditions) + " sizes");
    return sizes;
}

}  // namespace

// CLI11 keeps references to the members bound here and fills them while parsing, so this object
// must stay in place until then. The optionals stay empty unless typed, which is how applyTo tells
// a typed option from one left to the preset.
publishingOptions::publishingOptions(CLI::App& app) {
    app.add_option("--max-size", maxSize_,
                   "shrink each result (never enlarge it, aspect kept) so that its longer side fits N pixels, "
                   "or its width and height fit WxH, before the watermark is placed; copies in BASE keep "
                   "their size")
        ->type_name("N|WxH");
    app.add_flag("--sharpen", sharpen_, "sharpen the results shrunk by --max-size or --renditions a little")
        ->disable_flag_override();
    app.add_option("--renditions", renditions_,
                   "write each result at each of these sizes (N or WxH, as --max-size takes them), into "
                   "sub-folders of OUTPUT named after them (2048/photo.jpg), all from one decode of the source, "
                   "each with its own watermark sized against it")
        ->type_name("SIZE,SIZE,...");
    app.add_option("--on-conflict", onConflict_,
                   "where a result's name in OUTPUT is taken by a file or folder that is not Pelmora's earlier "
                   "result of the same source: replace it (the default), skip the result and say so, or write it "
                   "as unique NAME (2).EXT, NAME (3).EXT ... Results written with skip or unique carry a mark "
                   "naming their source, so a later run replaces them")
        ->check(CLI::IsMember({"replace", "skip", "unique"}))
        ->type_name("ACTION");
    app.add_option("--name", namePattern_,
                   "name the results by PATTERN, with the fields of --text: {name}, {stem} and {date:FORMAT} of "
                   "the source, {ext} of the format written, {n}, {width} and {height} of the result, "
                   "{exif:TAG} ... (\"{stem}-web.{ext}\"); a / makes sub-folders of OUTPUT, a name that would "
                   "leave OUTPUT is skipped with its reason, as is a second source given the same name")
        ->type_name("PATTERN");
}

// Lays the preset's values down first, then the typed ones over them, and checks the combination
// last. A throw can leave settings partly changed.
void publishingOptions::applyTo(outputSettings& settings, const outputSettings& preset) const {
    // Each typed size option clears the other one's preset value. With a preset limit of 2048 and
    // --renditions 800 typed, maxSize is emptied here, so the clash test further down does not
    // blame the user for the preset's limit.
    settings.maxSize = renditions_ ? std::nullopt : preset.maxSize;
    settings.renditions = maxSize_ ? std::vector<sizeLimit>{} : preset.renditions;
    settings.sharpen = preset.sharpen;
    settings.namePattern = preset.namePattern;
    settings.onConflict = preset.onConflict;
    if (maxSize_) {
        settings.maxSize = sizeLimitIn(*maxSize_);
        if (!settings.maxSize)
            throw CLI::ValidationError("--max-size", "expects N or WxH, whole numbers of pixels from 1 to " +
                                                         std::to_string(largestSizeLimit) + ", not \"" +
                                                         *maxSize_ + "\"");
    }
    if (namePattern_) {
        if (namePattern_->empty()) throw CLI::ValidationError("--name", "expects a pattern, not an empty text");
        settings.namePattern = *namePattern_;
        try {
            // The pattern has to be in settings before this check can see it; the error is
            // rethrown so that the message names --name.
            checkOutputSettings(settings);
        } catch (const pelmoraError& error) {
            throw CLI::ValidationError("--name", error.what());
        }
    }
    if (renditions_) settings.renditions = renditionsIn(*renditions_);
    // Reached with both set when both were typed, or when a preset holds both and neither was
    // typed.
    if (!settings.renditions.empty() && settings.maxSize)
        throw CLI::ValidationError("--renditions", "give each result its sizes: leave out --max-size");
    // The flag can only switch sharpening on; a preset that sharpens cannot be overruled from
    // here.
    settings.sharpen = settings.sharpen || sharpen_;
    // IsMember already limits the word to the three choices at parsing, so the fallback only
    // covers a word conflictChoiceNamed does not know.
    if (onConflict_) settings.onConflict = conflictChoiceNamed(*onConflict_).value_or(conflictChoice::replace);
    // Tests the typed flag, not settings.sharpen: a preset that sharpens without a size limit
    // passes. A limit from the preset is enough for a typed --sharpen.
    if (sharpen_ && !settings.maxSize && settings.renditions.empty())
        throw CLI::ValidationError("--sharpen",
                                   "sharpens results shrunk by --max-size or --renditions: give one of them too");
}

}  // namespace pelmora
