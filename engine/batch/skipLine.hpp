// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"

#include <filesystem>
#include <string>

namespace pelmora {

// The line written to standard output for every entry a pass passes over.
inline constexpr const char* skipLine = "This is not an image, but a folder, ignore this.";

// Hears a batch that is only planned, never run (to count what it would meet): the plan's passes
// over entries then write no skip line, which the batch itself writes when it runs.
class lookAheadObserver : public batchObserver {};

// Writes the skip line to standard output.
void writeSkipLine();

// Passes an entry over: the skip line, then the observer hears why.
void skipEntry(batchObserver& observer, const std::filesystem::path& name, const std::string& why);

// The same for a copy or result refused or failed at its turn: `report` says which, and why.
void skipEntry(batchObserver& observer, const entryReport& report);

}  // namespace pelmora
