// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/copiesMade.hpp"

namespace pelmora {

// Watermarks every PNG-named picture of the job's folders and writes it under the same name at
// the same place under the output folder, the `copies` just made read from their sources. A
// picture whose result would be the watermark, or another's, gets a skip line instead. The first
// failure ends the pass with pelmoraError; pictures already named stay. Stops, keeping the
// pictures made, when the observer asks.
void runWatermarkPass(const batchJob& job, const copiesMade& copies);

// The batch without copies: every picture of the job's folders, whatever its format, is
// watermarked straight into the output folder under the name and in the format the job's output
// gives it. Entries that cannot be read as pictures give the skip line and the pass goes on; any
// other failure, a result that cannot be written above all, ends it with pelmoraError, and so
// does any failure of a PNG-named entry, as in the pass above.
void runDirectPass(const batchJob& job);

}  // namespace pelmora
