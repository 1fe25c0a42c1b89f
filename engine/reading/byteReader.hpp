// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmoraError.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace pelmora {

// Numbers out of a file's bytes, big- or little-endian, read at an offset or in order from a
// cursor. Every read is checked against the end: reading past it throws pelmoraError "the file
// ends before its picture does", so a header that lies about its lengths cannot read astray.
class byteReader {
public:
    explicit byteReader(std::string_view bytes, std::uint64_t at = 0) : bytes_(bytes), at_(at) {}
    explicit byteReader(std::span<const std::uint8_t> bytes, std::uint64_t at = 0)
        : byteReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), at) {}

    std::uint64_t size() const { return bytes_.size(); }
    // True when `count` bytes from `offset` lie inside; never overflows, whatever the numbers.
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::uint32_t byte(std::uint64_t offset) const { return static_cast<unsigned char>(bytesAt(offset, 1)[0]); }
    std::uint64_t bigEndian(std::uint64_t offset, int width) const {
        const std::string_view field = bytesAt(offset, std::uint64_t(width));
        std::uint64_t value = 0;
        for (const char c : field) value = value << 8 | static_cast<unsigned char>(c);
        return value;
    }
    std::uint64_t littleEndian(std::uint64_t offset, int width) const {
        const std::string_view field = bytesAt(offset, std::uint64_t(width));
        std::uint64_t value = 0;
        for (auto c = field.rbegin(); c != field.rend(); ++c) value = value << 8 | static_cast<unsigned char>(*c);
        return value;
    }
    std::string_view bytesAt(std::uint64_t offset, std::uint64_t count) const {
        if (!has(offset, count)) throw pelmoraError("the file ends before its picture does");
        return bytes_.substr(offset, count);
    }

    // The cursor: where the next read in order begins.
    std::uint64_t at() const { return at_; }
    bool hasNext(std::uint64_t count) const { return has(at_, count); }
    void need(std::uint64_t count) const { (void)bytesAt(at_, count); }
    std::uint64_t nextBigEndian(int width) {
        const std::uint64_t value = bigEndian(at_, width);
        at_ += std::uint64_t(width);
        return value;
    }
    std::string_view take(std::uint64_t count) {
        const std::string_view part = bytesAt(at_, count);
        at_ += count;
        return part;
    }
    void skip(std::uint64_t count) { take(count); }

private:
    std::string_view bytes_;
    std::uint64_t at_;
};

}  // namespace pelmora
