#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pelmora {

// PNG stores every number big-endian, most significant byte first.
inline std::array<std::uint8_t, 4> bigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline void appendBigEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    const std::array<std::uint8_t, 4> field = bigEndian32(value);
    bytes.insert(bytes.end(), field.begin(), field.end());
}

}  // namespace pelmora
