// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"
#include "standardOutput.hpp"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pelmora {

// The file --report names, open for writing while it lives ("-": standard output, kept open).
// Throws pelmoraError when it cannot be made.
class reportFile {
public:
    explicit reportFile(const std::string& name);
    ~reportFile();
    reportFile(const reportFile&) = delete;
    reportFile& operator=(const reportFile&) = delete;

    int fd() const { return fd_; }
    bool isStandardOutput() const { return owned_ == false; }

private:
    int fd_ = -1;
    bool owned_ = false;
};

// The report of --report: one JSON object a line, written whole as each entry ends, then one
// summary line. Every other call goes on to `progress`. A name that is not valid UTF-8 is written
// with each bad byte as U+FFFD, and exactly, byte for byte, in a second field "<field>_escaped"
// where each byte that is not printable ASCII, and "%", is %XX (as in a URL).
class reportWriter : public batchObserver {
public:
    // Writes to the open descriptor `fd`, which the caller keeps.
    reportWriter(batchObserver& progress, int fd);

    void conversionStarted(std::size_t entries) override { progress_.conversionStarted(entries); }
    void copyStarted(const std::filesystem::path& name) override { progress_.copyStarted(name); }
    void copyMade(const std::filesystem::path& source, const std::filesystem::path& copy) override {
        progress_.copyMade(source, copy);
    }
    void entrySkipped(const std::filesystem::path& name, const std::string& reason) override {
        progress_.entrySkipped(name, reason);
    }
    void watermarkStarted(std::size_t pictures) override { progress_.watermarkStarted(pictures); }
    void pictureStarted(const std::filesystem::path& name) override { progress_.pictureStarted(name); }
    void pictureDone(const std::filesystem::path& name) override { progress_.pictureDone(name); }
    bool stopRequested() override { return progress_.stopRequested(); }
    // Told on standard error as without a report, and kept for the entry's line ("notes").
    void entryNoted(const std::filesystem::path& name, const std::string& note) override;

    void entryEnded(const entryReport& report) override;

    // The last line: how many entries ended each way, the exit status, the signal that stopped
    // the batch ("" for none) and the failure that ended it ("" for none).
    void writeSummary(int exitStatus, const std::string& stoppedBy, const std::string& failure);

    // 0 while every line was written whole.
    int firstError() const { return out_.firstError(); }

private:
    batchObserver& progress_;
    checkedOutput out_;
    std::size_t copies_ = 0, results_ = 0, skipped_ = 0, failed_ = 0, upToDate_ = 0;
    // Notes heard of entries whose line is not written yet, by the entry's name.
    std::mutex notesGuard_;
    std::map<std::filesystem::path, std::vector<std::string>> notes_;
};

}  // namespace pelmora
