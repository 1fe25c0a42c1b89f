// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "progressReporter.hpp"

#include "pelmora.hpp"
#include "pelmoraError.hpp"

#include <algorithm>

namespace pelmora {

namespace {

// Names go to the terminal escaped: a name may hold escape sequences.
std::string shown(const std::filesystem::path& name) { return printableText(name.native()); }

// Only 1 takes the singular, so 0 gives "0 copies made".
std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

progressReporter::progressReporter(std::FILE* stream, bool interactive) : stream_(stream), interactive_(interactive) {}

// A watched base runs one batch after another: each pass counts its own entries, the summary all.
void progressReporter::conversionStarted(std::size_t entries) {
    entries_ = entries;
    looked_ = 0;
}

// Counts the entry before drawing, so the bar includes the one now being looked at; the watermark
// bar counts finished pictures only.
void progressReporter::copyStarted(const std::filesystem::path& name) {
    ++looked_;
    if (interactive_) drawBar("copying", looked_, entries_, name);
}

void progressReporter::copyMade(const std::filesystem::path& source, const std::filesystem::path& copy) {
    ++copies_;
    if (!interactive_) std::fprintf(stream_, "copied %s to %s\n", shown(source).c_str(), shown(copy).c_str());
}

void progressReporter::entrySkipped(const std::filesystem::path& /*name*/, const std::string& reason) {
    // The total takes in harmless skips too; faultySkips_ is the part of it that isHarmlessSkip
    // does not accept.
    ++skipped_;
    if (!isHarmlessSkip(reason)) ++faultySkips_;
    // Ends the bar's line first, or the message would be printed onto the end of it.
    finish();
    std::fprintf(stream_, "skipped: %s\n", printableText(reason).c_str());
}

void progressReporter::copyNotWritten(const std::filesystem::path& copy, const std::string& /*reason*/) {
    // Nothing is printed here: the name is kept for summary(), and the list's size is what
    // copiesNotWritten() returns.
    notWritten_.push_back(copy);
}

void progressReporter::watermarkStarted(std::size_t pictures) {
    // Restarts the counts of this pass only; watermarked_ runs on across passes for the summary.
    toWatermark_ = pictures;
    started_ = 0;
    passDone_ = 0;
}

void progressReporter::pictureStarted(const std::filesystem::path& name) {
    // With 3 pictures and the first refused, the plain lines still read "1 of 3" and "2 of 3",
    // while the bar stays at 0/3 until one is finished.
    ++started_;
    if (interactive_)
        drawBar("watermarking", passDone_, toWatermark_, name);
    else
        std::fprintf(stream_, "watermarking %s (%zu of %zu)\n", shown(name).c_str(), started_, toWatermark_);
}

void progressReporter::pictureDone(const std::filesystem::path& name) {
    ++watermarked_;
    ++passDone_;
    if (interactive_) drawBar("watermarking", passDone_, toWatermark_, name);
}

void progressReporter::entryNoted(const std::filesystem::path& /*name*/, const std::string& note) {
    finish();
    std::fprintf(stream_, "note: %s\n", printableText(note).c_str());
}

bool progressReporter::stopRequested() { return stopSignalReceived() != 0; }

void progressReporter::drawBar(const char* what, std::size_t done, std::size_t total,
                               const std::filesystem::path& current) {
    constexpr std::size_t width = 30;
    // 7 of 20 fills 7 * 30 / 20 = 10 of the 30 cells. A total of 0 shows a full bar instead of
    // dividing by zero, and the min keeps width - filled from wrapping below zero.
    const std::size_t filled = total ? std::min(done, total) * width / total : width;
    const std::string bar = std::string(filled, '#') + std::string(width - filled, '-');
    std::string name = shown(current);
    // A name of 50 bytes becomes "..." and its last 37, 40 in all, which keeps the file's ending
    // in view.
    if (name.size() > 40) name = "..." + name.substr(name.size() - 37);
    // \r and clear-to-end redraw the one line in place.
    std::fprintf(stream_, "\r%-12s [%s] %zu/%zu %s\033[K", what, bar.c_str(), done, total, name.c_str());
    // The bar ends in no newline, so a line-buffered stream would hold it back.
    std::fflush(stream_);
    barShowing_ = true;
}

void progressReporter::finish() {
    // Does nothing when no bar is showing, so it may be called before any message and more than
    // once.
    if (barShowing_) std::fputc('\n', stream_);
    barShowing_ = false;
}

std::string progressReporter::summary() const {
    std::string text = counted(watermarked_, "picture watermarked", "pictures watermarked") + ", " +
                       counted(copies_, "copy made", "copies made") + ", " +
                       counted(skipped_, "entry skipped", "entries skipped");
    if (notWritten_.empty()) return text;
    text += "; " + counted(notWritten_.size(), "copy", "copies") + " not written:";
    for (const std::filesystem::path& copy : notWritten_) text += " " + shown(copy);
    return text;
}

}  // namespace pelmora
