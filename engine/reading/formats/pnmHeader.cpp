// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/pnmHeader.hpp"

#include <cctype>
#include <vector>

namespace pelmora {

namespace {

struct pnmHeader {
    std::vector<std::string_view> fields;  // the magic number, then width, height (and maximum)
    std::size_t end = 0;                   // where the pixels start
    bool comments = false;
    bool complete = false;
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// When the bytes run out early, complete stays false but a comment already met stays recorded, so
// a short head is enough for pnmHeaderHasComments.
pnmHeader parsed(std::string_view bytes) {
    pnmHeader header;
    if (bytes.size() < 2 || bytes[0] != 'P') return header;
    header.fields.push_back(bytes.substr(0, 2));
    // P1 and P4 (bitmaps) have no maximum; the others have one (PFM a scale).
    const std::size_t wanted = (bytes[1] == '1' || bytes[1] == '4') ? 3 : 4;
    std::size_t at = 2;
    while (header.fields.size() < wanted) {
        while (at < bytes.size() && (isSpace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                header.comments = true;
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
            } else {
                ++at;
            }
        }
        const std::size_t start = at;
        while (at < bytes.size() && !isSpace(bytes[at]) && bytes[at] != '#') ++at;
        // A field counts only when another byte follows it, since a number touching the end may be
        // cut off, as 32 from 320.
        if (at == start || at >= bytes.size()) return header;
        header.fields.push_back(bytes.substr(start, at - start));
    }
    // One white-space character ends the header.
    header.end = at + 1;
    header.complete = true;
    return header;
}

}  // namespace

bool pnmHeaderHasComments(std::string_view head) { return parsed(head).comments; }

std::optional<std::string> pnmWithoutComments(std::string_view file) {
    const pnmHeader header = parsed(file);
    if (!header.comments || !header.complete) return std::nullopt;
    std::string out(header.fields[0]);
    // P5, a comment, 320 200 and 255 become P5 on one line and 320 200 255 on the next.
    for (std::size_t i = 1; i < header.fields.size(); ++i) out += (i == 1 ? "\n" : " ") + std::string(header.fields[i]);
    out += '\n';
    out.append(file.substr(header.end));
    return out;
}

}  // namespace pelmora
