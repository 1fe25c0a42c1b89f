#include "batch/skipLine.hpp"

#include <iostream>

namespace pelmora {

void writeSkipLine() { std::cout << skipLine << std::endl; }

}  // namespace pelmora
