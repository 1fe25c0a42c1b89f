// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "imageLibrary.hpp"

#include <cstdio>
#include <cstdlib>

#include <glib.h>
#include <vips/vips8>

namespace pelmora::fuzzing {

// libvips as the program starts it, but on one thread (several fuzzers share the machine) and
// without its warnings, which damaged input produces by the thousand.
inline void startQuietImageLibrary() {
    startImageLibrary();
    vips_concurrency_set(1);
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const char*, GLogLevelFlags, const char*, void*) {}, nullptr);
}

// A fuzzer stops on abort(); a message first says what was wrong, on standard error, which abort()
// does not leave in a buffer.
[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}

}  // namespace pelmora::fuzzing
