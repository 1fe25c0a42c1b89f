// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <type_traits>

#include <vips/vips8>

namespace pelmora {

// Starts libvips once per process; every engine entry point calls it, so callers need not.
void startImageLibrary();

// `text` on one line: repeated lines kept once, trailing line ends and spaces dropped, the lines
// between joined by "; ".
// libvips stacks one line per failing operation; a message reads better on one.
std::string oneLine(std::string text);

// A libvips failure that came from running out of memory (or of the threads it needs), which
// deserves "not enough memory" rather than the log's own lines.
bool isOutOfMemory(const std::string& message);

// While one lives, this thread computes a picture beside others, and libvips's error log, which
// is the whole process's, holds their errors too: it is neither cleared here nor read as a sign of
// failure. A failure is then known from return codes and failed rows alone, and whoever runs the
// picture makes it again alone to learn the cause.
class sharedImageLibraryLog {
public:
    sharedImageLibraryLog();
    ~sharedImageLibraryLog();
    sharedImageLibraryLog(const sharedImageLibraryLog&) = delete;
    sharedImageLibraryLog& operator=(const sharedImageLibraryLog&) = delete;

    static bool here();

private:
    bool previous;
};

// libvips's error log on one line, and the log cleared (unless it is shared); empty when it held
// nothing.
std::string takeImageLibraryError();

// Clears libvips's error log, unless it is shared.
void clearImageLibraryError();

// Runs `work` and throws vips::VError when libvips logged an error meanwhile, even if `work`
// reported success; where the log is shared, only runs `work`. libvips 8.14 can lose a decoder's
// failure among its threads and hand back black rows (a truncated PNG, a JPEG 2000 tile openjpeg
// gave up on); the error the decoder logged is then the only trace.
template <typename work>
auto checkingTheLog(work&& run) -> decltype(run()) {
    if (sharedImageLibraryLog::here()) return run();
    vips_error_clear();
    if constexpr (std::is_void_v<decltype(run())>) {
        run();
        if (*vips_error_buffer() != '\0') throw vips::VError(takeImageLibraryError());
    } else {
        auto result = run();
        if (*vips_error_buffer() != '\0') throw vips::VError(takeImageLibraryError());
        return result;
    }
}

// `image` decoded into memory now, through checkingTheLog, and refused where any of its rows
// failed to decode.
vips::VImage decodeNow(const vips::VImage& image);

}  // namespace pelmora
