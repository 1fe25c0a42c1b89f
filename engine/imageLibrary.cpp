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
        // Decoders' warnings about damaged files would reach the user's terminal as noise; every
        // failure that matters comes back as an error with its own message.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

}  // namespace pelmora
