#include "outputSettings.hpp"

#include "pelmoraError.hpp"

#include <string>

namespace pelmora {

void checkOutputSettings(const outputSettings& output) {
    if (output.quality < lowestQuality || output.quality > highestQuality)
        throw pelmoraError("the quality " + std::to_string(output.quality) + " is not between " +
                           std::to_string(lowestQuality) + " and " + std::to_string(highestQuality));
}

}  // namespace pelmora
