#include "imageLibrary.hpp"

#include "pelmoraError.hpp"

#include <mutex>

#include <vips/vips8>

namespace pelmora {

void startImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("pelmora") != 0)
            throw pelmoraError("cannot start the image library: " + std::string(vips_error_buffer()));
        // Pictures are read once, top to bottom; a cache of operations only costs memory here.
        vips_cache_set_max(0);
    });
}

}  // namespace pelmora
