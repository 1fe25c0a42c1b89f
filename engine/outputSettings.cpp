// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "outputSettings.hpp"

#include "pelmoraError.hpp"
#include "textTemplate.hpp"

#include <charconv>
#include <string>

namespace pelmora {

// Turns typed words into settings and refuses settings a batch cannot run. The parsers answer bad
// text with nothing and leave the wording to their caller, while checkOutputSettings throws at the
// first rule broken, so settings that break two rules report only the earlier one. The conflict
// words are spelled in one function and read back through it.
std::optional<unsigned> threadCountIn(std::string_view text) {
    unsigned count = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    // "8x" stops before the end and a number too large for unsigned sets the error, so both give
    // nothing, as do "0" and "1025".
    if (text.empty() || error != std::errc() || stop != end || count < 1 || count > mostThreads) return std::nullopt;
    return count;
}

std::string_view conflictChoiceName(conflictChoice choice) {
    switch (choice) {
        case conflictChoice::skip:
            return "skip";
        case conflictChoice::unique:
            return "unique";
        case conflictChoice::replace:
            break;
    }
    return "replace";
}

std::optional<conflictChoice> conflictChoiceNamed(std::string_view name) {
    // A choice missing from this list would still have a name to print, but that name could not be
    // read back.
    for (const conflictChoice choice : {conflictChoice::replace, conflictChoice::skip, conflictChoice::unique})
        if (conflictChoiceName(choice) == name) return choice;
    return std::nullopt;
}

void checkOutputSettings(const outputSettings& output) {
    if (output.quality < lowestQuality || output.quality > highestQuality)
        throw pelmoraError("the quality " + std::to_string(output.quality) + " is not between " +
                           std::to_string(lowestQuality) + " and " + std::to_string(highestQuality));
    // Only the upper end is checked: 0 is valid and leaves the number to the system.
    if (output.threads > mostThreads)
        throw pelmoraError("the number of threads " + std::to_string(output.threads) + " is more than " +
                           std::to_string(mostThreads));
    if (output.maxSize && (output.maxSize->width < 1 || output.maxSize->height < 1 ||
                           output.maxSize->width > largestSizeLimit || output.maxSize->height > largestSizeLimit))
        throw pelmoraError("the size limit " + sizeLimitText(*output.maxSize) + " is not between 1 and " +
                           std::to_string(largestSizeLimit) + " pixels a side");
    // Either kind of shrinking is enough here; having both is refused further down.
    if (output.sharpen && !output.maxSize && output.renditions.empty())
        throw pelmoraError("sharpening needs a size limit or renditions to shrink into");
    for (std::size_t i = 0; i < output.renditions.size(); ++i) {
        const sizeLimit& size = output.renditions[i];
        if (size.width < 1 || size.height < 1 || size.width > largestSizeLimit || size.height > largestSizeLimit)
            throw pelmoraError("the rendition " + sizeLimitText(size) + " is not between 1 and " +
                               std::to_string(largestSizeLimit) + " pixels a side");
        // Each size is compared with the ones before it: for 2048, 1024, 2048 the third meets the
        // first at j = 0 and is refused.
        for (std::size_t j = 0; j < i; ++j)
            if (output.renditions[j] == size) throw pelmoraError("the rendition " + sizeLimitText(size) + " is given twice");
    }
    if (!output.renditions.empty() && output.maxSize)
        throw pelmoraError("renditions give each result its sizes: a size limit besides them means nothing");
    if (!output.namePattern.empty()) {
        try {
            checkTextTemplate(output.namePattern);
        } catch (const pelmoraError& error) {
            // The template's own message is kept behind a prefix, so the user learns which setting
            // it is about.
            throw pelmoraError(std::string("the name pattern: ") + error.what());
        }
    }
}

}  // namespace pelmora
