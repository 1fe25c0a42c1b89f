// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/skipLine.hpp"

#include <iostream>

namespace pelmora {

// Reports a passed-over entry, first on standard output, then to the observer as skipped and
// ended.
void writeSkipLine() { std::cout << skipLine << std::endl; }

void skipEntry(batchObserver& observer, const std::filesystem::path& name, const std::string& why) {
    skipEntry(observer, {.source = name, .message = why});
}

void skipEntry(batchObserver& observer, const entryReport& report) {
    // The cast goes by run-time type, so classes derived from lookAheadObserver stay silent too.
    if (dynamic_cast<const lookAheadObserver*>(&observer) == nullptr) writeSkipLine();
    observer.entrySkipped(report.source, report.message);
    observer.entryEnded(report);
}

}  // namespace pelmora
