/*
 * Prints the skip line, flushed at once by std::endl, before the observer hears the reason.
 */
#include "batch/skipLine.hpp"

#include <iostream>

namespace pelmora {

void writeSkipLine() { std::cout << skipLine << std::endl; }

void skipEntry(batchObserver& observer, const std::filesystem::path& name, const std::string& why) {
    writeSkipLine();
    observer.entrySkipped(name, why);
}

}  // namespace pelmora
