// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reportWriter.hpp"

#include "pelmoraError.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace pelmora {

namespace {

using json = nlohmann::ordered_json;

// These words are written into the report, so changing one changes what its readers must match.
// The return after the switch serves a value outside the enumerators; with no default case,
// compilers can warn when a new kind is left out.
const char* kindName(entryReport::kind kind) {
    switch (kind) {
        case entryReport::kind::copy:
            return "copy";
        case entryReport::kind::result:
            return "result";
        case entryReport::kind::skipped:
            return "skipped";
    }
    return "skipped";
}

// The word here is "up-to-date", while the summary's key for the same outcome is "up_to_date".
const char* outcomeName(entryReport::outcome outcome) {
    switch (outcome) {
        case entryReport::outcome::done:
            return "done";
        case entryReport::outcome::skipped:
            return "skipped";
        case entryReport::outcome::failed:
            return "failed";
        case entryReport::outcome::upToDate:
            return "up-to-date";
    }
    return "failed";
}

// A plain dump() is strict and throws type_error on bytes that are not UTF-8, so the JSON library
// itself is the test.
bool isUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// libvips ends its messages with a line end, which is no part of the reason.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void putName(json& line, const char* field, const std::filesystem::path& name) {
    // The raw bytes go in as they are; this works only because the line is later dumped with the
    // replace handler, as a strict dump would throw on them.
    line[field] = name.native();
    if (!isUtf8(name.native())) line[std::string(field) + "_escaped"] = escapedBytes(name.native(), "%", "%");
}

}  // namespace

reportFile::reportFile(const std::string& name) {
    if (name == "-") {
        // owned_ stays false, so the destructor leaves standard output open and isStandardOutput()
        // returns true.
        fd_ = STDOUT_FILENO;
        return;
    }
    // O_TRUNC empties a report left by an earlier run, and O_CLOEXEC keeps the descriptor out of
    // programs this process executes.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw cannotWrite(name, describeErrno(errno));
    owned_ = true;
}

reportFile::~reportFile() {
    if (owned_) ::close(fd_);
}

// Holds progress by reference, so the observer must outlive this writer.
reportWriter::reportWriter(batchObserver& progress, int fd) : progress_(progress), out_(fd) {}

// Passes the note on before taking the lock, so the lock covers only the map.
void reportWriter::entryNoted(const std::filesystem::path& name, const std::string& note) {
    progress_.entryNoted(name, note);
    const std::lock_guard<std::mutex> lock(notesGuard_);
    notes_[name].push_back(note);
}

// Writes the entry's one line, joining to it the notes heard earlier under the same source path.
// Notes must therefore come before the entry's end; a later one waits for another entry with that
// name.
void reportWriter::entryEnded(const entryReport& report) {
    progress_.entryEnded(report);
    std::vector<std::string> notes;
    {
        const std::lock_guard<std::mutex> lock(notesGuard_);
        if (const auto found = notes_.find(report.source); found != notes_.end()) {
            notes = std::move(found->second);
            // Erased once taken, so the map holds only entries still open and a file handled again
            // does not repeat old notes.
            notes_.erase(found);
        }
    }
    // Copies and results count only when done; the other three outcomes count whatever the kind.
    const bool done = report.end == entryReport::outcome::done;
    if (done && report.what == entryReport::kind::copy) ++copies_;
    if (done && report.what == entryReport::kind::result) ++results_;
    if (report.end == entryReport::outcome::skipped) ++skipped_;
    if (report.end == entryReport::outcome::failed) ++failed_;
    if (report.end == entryReport::outcome::upToDate) ++upToDate_;
    json line = json::object();
    putName(line, "source", report.source);
    line["kind"] = kindName(report.what);
    putName(line, "target", report.target);
    line["outcome"] = outcomeName(report.end);
    line["message"] = trimmed(report.message);
    line["bytes"] = report.bytes;
    line["milliseconds"] = report.milliseconds;
    // Only where there are some, so the lines of a batch without them read as they did.
    if (!notes.empty()) line["notes"] = notes;
    // One write for the whole line: a stop (or the second signal's end) never leaves half of one.
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    // A failed write is not thrown: out_ keeps the error for firstError().
    out_.sputn(text.data(), std::streamsize(text.size()));
}

void reportWriter::writeSummary(int exitStatus, const std::string& stoppedBy, const std::string& failure) {
    // stopped_by and failure start as null and are filled only when there is something to say, so
    // both keys are present in each summary.
    json summary = {{"copies", copies_},     {"results", results_},     {"skipped", skipped_},
                    {"failed", failed_},     {"up_to_date", upToDate_}, {"exit_status", exitStatus},
                    {"stopped_by", nullptr}, {"failure", nullptr}};
    if (!stoppedBy.empty()) summary["stopped_by"] = stoppedBy;
    if (!failure.empty()) summary["failure"] = trimmed(failure);
    const std::string text = json{{"summary", summary}}.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    out_.sputn(text.data(), std::streamsize(text.size()));
}

}  // namespace pelmora
