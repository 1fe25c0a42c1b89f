// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batch.hpp"

#include <cstddef>

namespace pelmora {

// How many results the batch `request` would write where a file or folder already lies that this
// program did not make from the same source: what the output's onConflict decides on, counted
// before anything is written so that whoever starts the batch may ask first. Nothing is written
// and no skip line is printed; a batch that cannot start (no output folder, a base that cannot be
// listed) holds none, as its own run then says why.
std::size_t heldTargetCount(const batchRequest& request);

}  // namespace pelmora
