// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batch.hpp"

namespace pelmora {

// The batch, then every file that arrives complete in its base folder (closed after writing, or
// moved in), handled as the batch would handle it, until the observer asks to stop. Files the
// batches write there themselves (copies, results in the base) are not taken again. A failure of
// the first batch is thrown (pelmoraError); one of a file that arrived is told as its skip and the
// watch goes on.
void runWatchedBatch(const batchRequest& request, batchObserver& observer);

}  // namespace pelmora
