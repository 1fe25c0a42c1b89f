// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Defaults for the sanitizer runtimes, linked into every program of a sanitizer or fuzzing build so
// that they hold however the program is started (ctest, test discovery, a fuzzer, by hand).

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Process-wide caches of system libraries, kept until exit by design: libheif's HEVC encoder keeps a
// buffer, and fontconfig its configuration and font patterns (the text watermark's fonts, through
// Pango). ImageMagick, which libvips hands the formats it has no loader of its own for, leaks an
// image-info block on some damaged icons. glibc keeps the text of a failed dlopen (Qt trying its
// plugins) in a buffer of the thread that asked, seen as lost where that thread is still ending at
// exit. Our own code's leaks stay reported.
const char* __lsan_default_suppressions() {
    return "leak:libx265.so\nleak:libfontconfig.so\nleak:libMagickCore-6.Q16.so\nleak:_dlerror_run\n";
}
}
