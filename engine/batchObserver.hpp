// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pelmora {

// What one entry of a batch came to, told once as it ends (for a report programs read).
struct entryReport {
    enum class kind { copy, result, skipped };  // skipped: neither, e.g. not a picture
    enum class outcome { done, skipped, failed, upToDate };
    std::filesystem::path source;  // relative to the base, as the observer hears it elsewhere
    kind what = kind::skipped;
    std::filesystem::path target{};  // relative to the folder written into; empty where none
    outcome end = outcome::skipped;
    std::string message{};           // why it was skipped or failed
    std::uintmax_t bytes = 0;        // written under the target's name
    std::uint64_t milliseconds = 0;  // from the start of its making to its name
};

// Optional listener for a batch: progress for a window or terminal, and a way to stop between
// entries. Every call comes from the thread that runs the batch.
class batchObserver {
public:
    virtual ~batchObserver() = default;

    // The conversion pass is about to look at this many entries that are not PNG-named.
    virtual void conversionStarted(std::size_t /*entries*/) {}
    // The conversion pass starts on an entry that is not PNG-named.
    virtual void copyStarted(const std::filesystem::path& /*name*/) {}
    // A PNG copy `copy` (a bare name) was written for the entry `source`.
    virtual void copyMade(const std::filesystem::path& /*source*/, const std::filesystem::path& /*copy*/) {}
    // The entry was passed over with a skip line; `reason` says why in words.
    virtual void entrySkipped(const std::filesystem::path& /*name*/, const std::string& /*reason*/) {}
    // The copy `copy` (relative to the base) could not be written (a full disk), so its entry was
    // passed over as well (entrySkipped): the batch goes on, but has not done all it should.
    virtual void copyNotWritten(const std::filesystem::path& /*copy*/, const std::string& /*reason*/) {}
    // The watermark pass is about to watermark this many PNG-named entries.
    virtual void watermarkStarted(std::size_t /*pictures*/) {}
    // Work on one PNG-named entry begins.
    virtual void pictureStarted(const std::filesystem::path& /*name*/) {}
    // One PNG-named entry was watermarked and written.
    virtual void pictureDone(const std::filesystem::path& /*name*/) {}
    // A note on an entry that was still watermarked: a field its text names that it lacks.
    virtual void entryNoted(const std::filesystem::path& /*name*/, const std::string& /*note*/) {}
    // An entry ended: made, skipped, failed or found already done.
    virtual void entryEnded(const entryReport& /*report*/) {}
    // Asked between entries; true stops the batch there, leaving finished files in place.
    virtual bool stopRequested() { return false; }
};

}  // namespace pelmora
