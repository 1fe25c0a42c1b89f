// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"
#include "batchScope.hpp"
#include "outputSettings.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>
#include <vector>

namespace pelmora {

// What the user asked of one batch: the three paths exactly as given, how the watermark is placed
// and how files are written.
struct batchRequest {
    std::filesystem::path dir;
    std::filesystem::path watermarkdir;
    std::filesystem::path outputdir;
    watermarkPlacement placement;
    outputSettings output;
    batchScope scope{};
    // Marks laid on after the first, each over what the ones before it made.
    std::vector<markRequest> moreMarks{};
};

// One whole batch: open the watermark, make the PNG copies, watermark every PNG picture of `dir`
// into `outputdir`, the watermark placed and the files written as the request says. Throws
// pelmoraError on the first failure that ends it.
void runBatch(const batchRequest& request, batchObserver& observer);

}  // namespace pelmora
