// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixelWatch.hpp"

#include <atomic>
#include <new>

namespace pelmora {

using vips::VImage;

struct pixelWatch::watch {
    std::atomic<bool> failed{false};
    const std::atomic<bool>* abandoned = nullptr;
};

namespace {

// The region of the watched image, made ready for the rows asked for; the output points at its
// pixels, as vips_copy does.
int passOn(VipsRegion* out, void* sequence, void*, void* context, gboolean*) {
    auto* in = static_cast<VipsRegion*>(sequence);
    auto* watched = static_cast<pixelWatch::watch*>(context);
    if (watched->abandoned != nullptr && watched->abandoned->load()) return -1;
    if (vips_region_prepare(in, &out->valid) != 0) {
        watched->failed.store(true);
        return -1;
    }
    return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

}  // namespace

pixelWatch::pixelWatch(const VImage& image, const std::atomic<bool>* abandoned) {
    VipsImage* in = image.get_image();
    VipsImage* out = vips_image_new();
    // Rows are made on libvips's worker threads.
    void* room = vips_malloc(VIPS_OBJECT(out), sizeof(watch));
    auto* watched = new (room) watch;
    watched->abandoned = abandoned;
    // `out` keeps `in` alive for as long as it lives.
    g_object_ref(in);
    vips_object_local(out, in);
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0 ||
        vips_image_generate(out, vips_start_one, passOn, vips_stop_one, in, watched) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    watched_ = VImage(out);
    watch_ = watched;
}

bool pixelWatch::pixelsFailed() const { return watch_->failed.load(); }

}  // namespace pelmora
