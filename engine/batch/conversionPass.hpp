// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/copiesMade.hpp"

namespace pelmora {

// Writes a PNG copy, beside it, of every entry of the job's folders whose name is not a PNG name
// and that opens as a picture, except over the watermark, keeping the metadata the job's output
// says. Absorbs every failure: each gives one skip line and the pass goes on. Stops, keeping the
// copies made, when the observer asks.
copiesMade runConversionPass(const batchJob& job);

}  // namespace pelmora
