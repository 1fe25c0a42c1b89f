// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/patternedNames.hpp"

#include "pelmoraError.hpp"
#include "reading/pictureFields.hpp"
#include "reading/pictureReader.hpp"
#include "resultSize.hpp"
#include "textTemplate.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The size the result will have: the header's, turned upright, shrunk as the output asks.
pictureDimensions resultSizeOf(const fs::path& source, const std::optional<sizeLimit>& limit) {
    try {
        const vips::VImage header = openPicture(source).image;
        const int orientation = header.get_typeof(VIPS_META_ORIENTATION) ? header.get_int(VIPS_META_ORIENTATION) : 1;
        // Orientations 5 to 8 include a quarter turn, so the sides are swapped before the limit is
        // applied: a header of 4000 by 3000 with orientation 6 counts as 3000 by 4000. A picture
        // without the field is taken as upright.
        pictureDimensions size{header.width(), header.height()};
        if (orientation >= 5 && orientation <= 8) std::swap(size.width, size.height);
        return limit ? fittedInto(size, *limit) : size;
    } catch (const pelmoraError&) {
        return {};  // the picture fails at its turn, with its own reason
    }
}

// A field's value as part of one file name: its separators and NULs cannot make folders.
std::optional<std::string> asNamePart(std::optional<std::string> value) {
    // A value "a/b" becomes "a_b". Only field values pass through here, so a "/" written in the
    // pattern itself still makes a folder.
    if (value) std::replace_if(value->begin(), value->end(), [](char c) { return c == '/' || c == '\0'; }, '_');
    return value;
}

// The parts are checked as written, without normalizing, so "a/../b.png" is refused although it
// would end up inside. A name ending in "/" has no file name and is refused as well.
std::optional<std::string> leavesOutput(const fs::path& name) {
    if (name.empty() || name.filename().empty()) return "the name pattern gives it no file name";
    if (name.is_absolute()) return "the name pattern gives the absolute path " + displayPath(name);
    for (const fs::path& part : name)
        if (part == ".." || part == ".")
            return "the name pattern gives " + displayPath(name) + ", which would leave its folder in the output";
    return std::nullopt;
}

}  // namespace

// Of `wanted` only the format is used; its name is replaced entirely. The filled pattern is
// checked before it is joined to the entry's folder, and a refusal returns the reason with no
// file.
patternedName namedByPattern(const batchJob& job, const patternSubject& subject, const resultFile& wanted) {
    const textTemplate pattern(job.output.namePattern);
    const pictureDimensions size = resultSizeOf(subject.source, subject.limit);
    const pictureFields fields(
        {.file = subject.source, .position = subject.position, .width = size.width, .height = size.height},
        pattern.readsMetadata());
    const std::string extension(extensionOf(wanted.format).substr(1));
    const std::string filled = pattern
                                   .fill([&](const templateField& field) {
                                       // Answered before `fields` is asked, because the extension
                                       // must follow the format being written and not the
                                       // source's.
                                       if (field.name == "ext") return std::optional<std::string>(extension);
                                       return asNamePart(fields(field));
                                   })
                                   .text;
    const fs::path name(filled);
    if (auto refusal = leavesOutput(name))
        return {std::nullopt, "not watermarked: " + displayPath(subject.entry) + ": " + *refusal};
    // For the entry "trip/a.jpg" and the name "small/a.png" this gives "trip/small/a.png". An
    // absolute name would replace the folder in this join, which is why leavesOutput has to run
    // first.
    return {resultFile{subject.entry.parent_path() / name, wanted.format}};
}

}  // namespace pelmora
