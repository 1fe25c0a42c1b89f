// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batchScope.hpp"

#include <charconv>

namespace pelmora {

// Settles which of several cooperating runs takes an entry: shardNamed turns text such as "2/4"
// into a checked index and count, and owns reduces the path's shardHash by that count, so each
// path falls to exactly one index.
std::uint64_t shardHash(const std::filesystem::path& entry) {
    constexpr std::uint64_t offsetBasis = 14695981039346656037ULL;
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t hash = offsetBasis;
    for (const char byte : entry.native()) {
        // Plain char may be signed; without the cast, bytes above 127 would flip the hash's upper
        // bits on some machines and not on others.
        hash ^= static_cast<unsigned char>(byte);
        hash *= prime;
    }
    return hash;
}

bool batchShard::owns(const std::filesystem::path& entry) const { return shardHash(entry) % count == index; }

namespace {

std::optional<std::uint64_t> plainNumber(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<batchShard> shardNamed(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto index = plainNumber(text.substr(0, slash));
    const auto count = plainNumber(text.substr(slash + 1));
    // "3/4" passes and "4/4" does not; a zero count would make owns divide by zero.
    if (!index || !count || *count == 0 || *index >= *count) return std::nullopt;
    return batchShard{*index, *count};
}

}  // namespace pelmora
