// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace pelmora {

// Shows a batch's progress on stderr: a one-line bar on a terminal, plain lines otherwise,
// then a closing summary. stdout stays reserved for the skip lines.
class progressReporter : public batchObserver {
public:
    progressReporter(std::FILE* stream, bool interactive);

    void conversionStarted(std::size_t entries) override;
    void copyStarted(const std::filesystem::path& name) override;
    void copyMade(const std::filesystem::path& source, const std::filesystem::path& copy) override;
    void entrySkipped(const std::filesystem::path& name, const std::string& reason) override;
    void copyNotWritten(const std::filesystem::path& copy, const std::string& reason) override;
    void watermarkStarted(std::size_t pictures) override;
    void pictureStarted(const std::filesystem::path& name) override;
    void pictureDone(const std::filesystem::path& name) override;
    void entryNoted(const std::filesystem::path& name, const std::string& note) override;
    // True once SIGINT, SIGTERM or SIGHUP came (see stopBatchesOnSignals).
    bool stopRequested() override;

    // "3 pictures watermarked, 1 copy made, 2 entries skipped", and the copies that could not be
    // written: "; 1 copy not written: a.jpg.png"
    std::string summary() const;
    // Copies that could not be written: the batch went on, but failed.
    std::size_t copiesNotWritten() const { return notWritten_.size(); }
    // Entries skipped for a fault of theirs (damaged, unreadable, refused), not as no picture.
    std::size_t faultySkips() const { return faultySkips_; }
    // Ends the bar's line, if one is showing.
    void finish();

private:
    void drawBar(const char* what, std::size_t done, std::size_t total, const std::filesystem::path& current);

    std::FILE* stream_;
    bool interactive_;
    bool barShowing_ = false;
    std::size_t entries_ = 0;
    std::size_t looked_ = 0;
    std::size_t toWatermark_ = 0;
    std::size_t started_ = 0;  // pictures announced, refused ones too: each takes its own number
    std::size_t passDone_ = 0;  // pictures of this pass finished
    std::size_t watermarked_ = 0;
    std::size_t copies_ = 0;
    std::size_t skipped_ = 0;
    std::size_t faultySkips_ = 0;
    std::vector<std::filesystem::path> notWritten_;
};

}  // namespace pelmora
