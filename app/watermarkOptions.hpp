// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QString>

#include <vector>

class QSettings;

namespace pelmora {

// What the "Watermark options" dialog sets: how the watermark is placed and how results are
// written. A default-made value is the plain three-path batch.
struct watermarkOptions {
    watermarkPlacement placement;
    outputSettings output;
    bool watch = false;  // after the batch, keep watching the base directory until Stop
    // Marks laid on after the first, each over what the ones before it made.
    std::vector<markRequest> moreMarks{};
};

// The sizes a renditions text gives, as --renditions takes them ("2048, 1024x768"): each once, in
// its order; words that are no size, or out of range, are left out.
std::vector<sizeLimit> renditionsIn(const QString& text);

bool sameOptions(const watermarkOptions& a, const watermarkOptions& b);
bool isDefault(const watermarkOptions& options);

// Kept between runs. Reading falls back to the default for every value that is missing or out
// of range, so a hand-edited or older settings file never makes a batch the engine refuses.
watermarkOptions loadOptions(QSettings& settings);
void saveOptions(QSettings& settings, const watermarkOptions& options);

}  // namespace pelmora
