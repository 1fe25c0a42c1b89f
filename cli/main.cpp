// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// pelmora-cli [OPTIONS] BASE WATERMARK OUTPUT, or [OPTIONS] --text TEXT BASE OUTPUT: the batch
// that the window's "Watermark!" runs.
#include "helpFormatter.hpp"
#include "markOptions.hpp"
#include "outputOptions.hpp"
#include "pelmora.hpp"
#include "placementOptions.hpp"
#include "presetOption.hpp"
#include "plainFlags.hpp"
#include "progressReporter.hpp"
#include "publishingOptions.hpp"
#include "reportWriter.hpp"
#include "scopeOptions.hpp"
#include "standardOutput.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct jobPaths {
    std::string base, watermark, output;
};

// With --text the second path is the output folder.
jobPaths pathsFor(const std::vector<std::string>& given, bool text) {
    const std::size_t wanted = text ? 2 : 3;
    static const char* const names[] = {"BASE", "WATERMARK", "OUTPUT"};
    if (given.size() < wanted) throw CLI::RequiredError(given.empty() ? "BASE" : text ? "OUTPUT" : names[given.size()]);
    if (given.size() > wanted && text)
        throw CLI::ValidationError(
            "--text", "takes the place of WATERMARK: give BASE and OUTPUT only, not also \"" + given[wanted] + "\"");
    if (given.size() > wanted)
        throw CLI::ExtrasError(std::vector<std::string>(given.begin() + static_cast<long>(wanted), given.end()));
    if (text) return {given[0], "", given[1]};
    return {given[0], given[1], given[2]};
}

// Argument errors echo what was typed; it goes to the terminal escaped, like every other message,
// while the message's own line end stays one.
int refuseArguments(const CLI::App& app, const CLI::ParseError& error) {
    if (error.get_exit_code() != 0) {
        std::fprintf(stderr, "%s\nRun with --help for more information.\n",
                     pelmora::printableText(error.what()).c_str());
        return 2;
    }
    std::ostringstream out, err;
    const int code = app.exit(error, out, err);
    std::cout << out.str() << std::flush;
    std::fputs(pelmora::printableText(err.str()).c_str(), stderr);
    return code;
}

// A closed standard descriptor would be taken by the next file the batch opens, and the skip lines
// written into a picture. /dev/null holds its place, read-only for stdout so that writes still fail.
void holdClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
}

// The signals that stop a batch, by the names a user sends them with.
std::string signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

void sayFailure(std::string what) {
    // libvips ends its messages with a line end, which would show escaped after the cause.
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
    std::fprintf(stderr, "pelmora-cli: %s\n", pelmora::printableText(what).c_str());
}

// A word on stderr that does not fail the run; nothing for "".
void sayWarning(const std::string& warning) {
    if (!warning.empty()) sayFailure("warning: " + warning);
}

// --strict: the batch ran, but skipped entries that are pictures or meant to be (damaged, unreadable,
// refused), which a script should hear of apart from a failure (1) and bad arguments (2).
constexpr int strictStatus = 3;

// Paths pass through as the bytes given, so names that are not UTF-8 still work.
void addPathsOption(CLI::App& app, std::vector<std::string>& paths) {
    app.add_option("PATHS", paths,
                   "BASE: the folder of pictures; WATERMARK: the watermark picture; OUTPUT: the existing folder "
                   "that receives the results")
        ->option_text("BASE WATERMARK OUTPUT");
}

void addStrictFlag(CLI::App& app, bool& strict) {
    app.add_flag("--strict", strict,
                 "exit with status 3 when an entry was skipped for any other cause than not being a picture "
                 "(damaged, unreadable, refused)")
        ->disable_flag_override();
}

// The closing summary, and the exit status: 128 + the signal where one asked the batch to stop,
// even where it failed as well, since the user asked it to end.
int sayHowItEnded(const pelmora::progressReporter& progress, int status) {
    const int stopSignal = pelmora::stopSignalReceived();
    const std::string stopped = stopSignal != 0 ? "stopped by " + signalName(stopSignal) + ": " : "";
    // --strict's status follows a batch that ran to its end: there was no failure to be before.
    const bool ranToItsEnd = status == 0 || status == strictStatus;
    std::fprintf(stderr, ranToItsEnd ? "%s%s\n" : "%s%s before the failure\n", stopped.c_str(),
                 progress.summary().c_str());
    if (status == strictStatus)
        sayFailure("--strict: " + std::to_string(progress.faultySkips()) +
                   (progress.faultySkips() == 1 ? " entry was" : " entries were") +
                   " skipped as damaged, unreadable or refused");
    // Copies that could not be written leave the batch unfinished even where it ran to its end.
    if (ranToItsEnd && progress.copiesNotWritten() != 0) status = 1;
    return stopSignal != 0 ? 128 + stopSignal : status;
}

// The report's summary line; a report that lost a line fails the run, as lost skip lines do.
int finishReport(pelmora::reportWriter& report, int status, const std::string& failure) {
    const int stopSignal = pelmora::stopSignalReceived();
    const int exitStatus = stopSignal != 0 ? 128 + stopSignal : status;
    report.writeSummary(exitStatus, stopSignal != 0 ? signalName(stopSignal) : "", failure);
    if (report.firstError() == 0) return status;
    sayFailure("cannot write the report: " + pelmora::describeErrno(report.firstError()));
    return 1;
}

// Runs the batch, with its report where --report asks for one; the exit status before signals.
int runReported(pelmora::directoryManager batch, const pelmora::scopeOptions& sharing,
                pelmora::progressReporter& progress, bool strict) {
    std::unique_ptr<pelmora::reportFile> reportTo;
    std::unique_ptr<pelmora::reportWriter> report;
    std::string failure;
    int status = 0;
    try {
        if (sharing.report()) reportTo = std::make_unique<pelmora::reportFile>(*sharing.report());
        if (reportTo) report = std::make_unique<pelmora::reportWriter>(progress, reportTo->fd());
        // The report on standard output takes the skip lines' place there: each is in the report.
        if (reportTo && reportTo->isStandardOutput()) std::cout.rdbuf(nullptr);
        batch.setScope(sharing.scope());
        batch.runScript(report ? static_cast<pelmora::batchObserver*>(report.get()) : &progress);
        progress.finish();
        if (strict && progress.faultySkips() != 0) status = strictStatus;
    } catch (const std::exception& error) {
        progress.finish();
        sayFailure(error.what());
        failure = error.what();
        status = 1;
    }
    return report ? finishReport(*report, status, failure) : status;
}

// The batch's own arguments parsed into `app`, then each further mark's; their paths join `paths`.
std::vector<pelmora::markRequest> parseWithMarks(CLI::App& app, int argc, const char* const* argv,
                                                 std::vector<std::string>& paths) {
    const pelmora::markArguments split = pelmora::splitAtMarks(argc, argv);
    const int batchArgc = static_cast<int>(split.batch.size());
    pelmora::refuseRepeatsAndFlagValues(app, batchArgc, split.batch.data());
    app.parse(batchArgc, split.batch.data());
    std::vector<pelmora::markRequest> marks;
    for (std::size_t i = 0; i < split.marks.size(); ++i)
        marks.push_back(pelmora::parseMark(split.marks[i], i + 2, paths));
    return marks;
}

// Every mark's text, first and further, with characters no font has.
void warnOfUncoveredText(const pelmora::watermarkPlacement& placement,
                         const std::vector<pelmora::markRequest>& moreMarks) {
    sayWarning(pelmora::uncoveredTextWarning(placement));
    for (const auto& mark : moreMarks) sayWarning(pelmora::uncoveredTextWarning(mark.placement));
}

pelmora::directoryManager batchOf(const jobPaths& job, const pelmora::watermarkPlacement& placement,
                                  const pelmora::outputSettings& settings, std::vector<pelmora::markRequest> moreMarks) {
    pelmora::directoryManager batch(job.base, job.watermark, job.output, placement, settings);
    batch.setMoreMarks(std::move(moreMarks));
    return batch;
}

}  // namespace

// What can still escape is the argument parser's own set-up failing or memory running out; the
// default end of the program is the right answer to both.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    holdClosedStandardDescriptors();
    CLI::App app{
        "Stamps one watermark picture, or a line of text, over every picture in a folder.\n"
        "Every non-PNG picture in BASE first gets a PNG copy beside it; then every PNG picture\n"
        "in BASE is written, watermarked, under its own name into OUTPUT (which must exist).\n"
        "WATERMARK is a picture with transparency, or grey. By default it is stretched over the\n"
        "whole picture; --size keeps its aspect ratio and places it.\n"
        "Ctrl+C, SIGTERM or SIGHUP stop the batch: every picture finished by then is kept under its\n"
        "name, pictures in progress leave nothing behind, and the exit status is 128 + the signal."};
    app.formatter(std::make_shared<pelmora::helpFormatter>());
    app.set_version_flag("--version", "pelmora-cli " PELMORA_VERSION);
    std::vector<std::string> paths;
    addPathsOption(app, paths);
    pelmora::placementOptions options;
    pelmora::addPlacementOptions(app, options);
    const pelmora::outputOptions writing(app);
    const pelmora::publishingOptions publishing(app);
    const pelmora::presetOption preset(app);
    const pelmora::scopeOptions sharing(app);
    bool strict = false;
    addStrictFlag(app, strict);
    jobPaths job;
    pelmora::watermarkPlacement placement;
    pelmora::outputSettings settings;
    std::vector<pelmora::markRequest> moreMarks;
    try {
        moreMarks = parseWithMarks(app, argc, argv, paths);
        const std::optional<pelmora::presetOptions> given = preset.read();
        placement = pelmora::placementFrom(options, given ? std::optional(given->placement) : std::nullopt);
        // Marks typed replace a preset's whole.
        if (moreMarks.empty() && given) moreMarks = given->moreMarks;
        const pelmora::outputSettings presetOutput = given ? given->output : pelmora::outputSettings{};
        settings = writing.settings(presetOutput);
        publishing.applyTo(settings, presetOutput);
        job = pathsFor(paths, placement.isText());
        sharing.check();
    } catch (const CLI::ParseError& error) {
        return refuseArguments(app, error);
    }

    warnOfUncoveredText(placement, moreMarks);
    pelmora::stopBatchesOnSignals();
    pelmora::checkedOutput skipLines(STDOUT_FILENO);
    std::streambuf* const plainOutput = std::cout.rdbuf(&skipLines);
    pelmora::progressReporter progress(stderr, ::isatty(STDERR_FILENO) == 1);
    int status = runReported(batchOf(job, placement, settings, std::move(moreMarks)), sharing, progress, strict);
    std::cout.flush();
    std::cout.rdbuf(plainOutput);
    // The skip lines are the batch's answer on stdout: losing them is a failure too.
    if (const int error = skipLines.firstError(); error != 0) {
        const std::string why = error == EBADF ? "it is closed or not open for writing" : pelmora::describeErrno(error);
        sayFailure("cannot write the skip lines to standard output: " + why);
        status = 1;
    }
    const int code = sayHowItEnded(progress, status);
    // Standard error lost its lines (a closed pipe): the run cannot claim it went well.
    return code == 0 && std::ferror(stderr) != 0 ? 1 : code;
}
