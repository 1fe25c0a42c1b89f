// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/xmpOrientation.hpp"

#include <regex>
#include <set>

namespace pelmora {

namespace {

// The prefixes the packet binds to the TIFF namespace; "tiff" as well, as writers assume it.
std::set<std::string> tiffPrefixes(const std::string& xmp) {
    std::set<std::string> prefixes{"tiff"};
    static const std::regex binding(R"(xmlns:([A-Za-z_][\w.-]*)\s*=\s*["']http://ns\.adobe\.com/tiff/1\.0/["'])");
    for (auto match = std::sregex_iterator(xmp.begin(), xmp.end(), binding); match != std::sregex_iterator(); ++match)
        prefixes.insert((*match)[1]);
    return prefixes;
}

// The digit of each `PREFIX:Orientation="d"` and `<PREFIX:Orientation>d<`, set to `digit`.
void setDigits(std::string& xmp, const std::string& prefix, char digit) {
    const std::regex field("(" + prefix + R"(:Orientation\s*=\s*["']\s*|<)" + prefix + R"(:Orientation>\s*)[1-8])");
    std::string::size_type from = 0;
    std::smatch match;
    while (std::regex_search(xmp.cbegin() + static_cast<long>(from), xmp.cend(), match, field)) {
        const auto at = from + static_cast<std::string::size_type>(match.position(0) + match.length(0)) - 1;
        xmp[at] = digit;
        from = at + 1;
    }
}

}  // namespace

std::string withXmpOrientation(std::string xmp, int orientation) {
    if (orientation < 1 || orientation > 8 || xmp.find("Orientation") == std::string::npos) return xmp;
    for (const std::string& prefix : tiffPrefixes(xmp)) setDigits(xmp, prefix, char('0' + orientation));
    return xmp;
}

}  // namespace pelmora
