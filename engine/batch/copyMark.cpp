#include "batch/copyMark.hpp"

#include "reading/fileBytes.hpp"
#include "pelmoraError.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelmora {

std::string copyMarkFor(const std::filesystem::path& sourceName) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char c : sourceName.native()) {
        if (c >= 0x20 && c < 0x7F && c != '%') {
            text += char(c);
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    return text;
}

std::optional<std::string> readCopyMark(const std::filesystem::path& file) {
    std::string bytes;
    try {
        // Text chunks come before the pixel data; the head of the file is enough.
        bytes = readFileHead(file, 1 << 16);
    } catch (const pelmoraError&) {
        return std::nullopt;
    }
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (std::string_view(bytes).substr(0, 8) != signature) return std::nullopt;
    const std::string_view key(copyMarkKey);
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::uint32_t length =
            std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        const std::string_view type(bytes.data() + at + 4, 4);
        if (type == "IDAT" || length > bytes.size() - at - 12) break;
        const std::string_view data(bytes.data() + at + 8, length);
        if (type == "tEXt" && data.size() > key.size() && data.substr(0, key.size()) == key && data[key.size()] == '\0')
            return std::string(data.substr(key.size() + 1));
        at += 12 + std::size_t(length);
    }
    return std::nullopt;
}

}  // namespace pelmora
