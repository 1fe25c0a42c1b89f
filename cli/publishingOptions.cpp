#include "publishingOptions.hpp"

namespace pelmora {

publishingOptions::publishingOptions(CLI::App& app) {
    app.add_option("--max-size", maxSize_,
                   "shrink each result (never enlarge it, aspect kept) so that its longer side fits N pixels, "
                   "or its width and height fit WxH, before the watermark is placed; copies in BASE keep "
                   "their size")
        ->type_name("N|WxH");
    app.add_flag("--sharpen", sharpen_, "sharpen the results shrunk by --max-size a little")
        ->disable_flag_override();
    app.add_option("--on-conflict", onConflict_,
                   "where a result's name in OUTPUT is taken by a file or folder that is not Pelmora's earlier "
                   "result of the same source: replace it (the default), skip the result and say so, or write it "
                   "as unique NAME (2).EXT, NAME (3).EXT ... Results written with skip or unique carry a mark "
                   "naming their source, so a later run replaces them")
        ->check(CLI::IsMember({"replace", "skip", "unique"}));
    app.add_option("--name", namePattern_,
                   "name the results by PATTERN, with the fields of --text: {name}, {stem} and {date:FORMAT} of "
                   "the source, {ext} of the format written, {n}, {width} and {height} of the result, "
                   "{exif:TAG} ... (\"{stem}-web.{ext}\"); a / makes sub-folders of OUTPUT, a name that would "
                   "leave OUTPUT is skipped with its reason, as is a second source given the same name")
        ->type_name("PATTERN");
}

void publishingOptions::applyTo(outputSettings& settings) const {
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
            checkOutputSettings(settings);
        } catch (const pelmoraError& error) {
            throw CLI::ValidationError("--name", error.what());
        }
    }
    settings.sharpen = sharpen_;
    settings.onConflict = conflictChoiceNamed(onConflict_).value_or(conflictChoice::replace);
    if (sharpen_ && !settings.maxSize)
        throw CLI::ValidationError("--sharpen", "sharpens results shrunk by --max-size: give --max-size too");
}

}  // namespace pelmora
