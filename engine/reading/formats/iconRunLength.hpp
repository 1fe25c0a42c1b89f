// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora {

// Expands one channel of the run-length code of Apple's older icons into `channel`, reading
// `packed` from `offset`. A header byte below 0x80 is followed by (header + 1) literal bytes; from
// 0x80 up it repeats the next byte (header - 125) times.
// Returns the offset just past the channel's runs. Throws pelmoraError with a bare cause
// (for the caller to put in context) when the runs end early or spill past the channel.
std::size_t unpackIconChannel(std::span<const std::uint8_t> packed, std::size_t offset,
                              std::span<std::uint8_t> channel);

}  // namespace pelmora
