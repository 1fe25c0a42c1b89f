// pelmora-cli BASE WATERMARK OUTPUT: the batch that the window's "Watermark!" runs.
#include "pelmora.hpp"
#include "progressReporter.hpp"
#include "standardOutput.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Argument errors echo what was typed; it goes to the terminal escaped, like every other message.
int refuseArguments(const CLI::App& app, const CLI::ParseError& error) {
    std::ostringstream out, err;
    const int code = app.exit(error, out, err);
    std::cout << out.str() << std::flush;
    std::fputs(pelmora::printableText(err.str()).c_str(), stderr);
    return error.get_exit_code() == 0 ? code : 2;
}

// A closed standard descriptor would be taken by the next file the batch opens, and the skip lines
// written into a picture. /dev/null holds its place, read-only for stdout so that writes still fail.
void holdClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
}

void sayFailure(const std::string& what) {
    std::fprintf(stderr, "pelmora-cli: %s\n", pelmora::printableText(what).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    CLI::App app{
        "Stamps one watermark picture over every picture in a folder.\n"
        "Every non-PNG picture in BASE first gets a PNG copy beside it; then every PNG picture\n"
        "in BASE is written, watermarked, under its own name into OUTPUT (which must exist)."};
    app.set_version_flag("--version", "pelmora-cli " PELMORA_VERSION);
    // Paths pass through as the bytes given, so names that are not UTF-8 still work.
    std::string base, watermark, output;
    app.add_option("BASE", base, "folder holding the pictures")->required();
    app.add_option("WATERMARK", watermark, "the watermark picture (with transparency, or grey)")->required();
    app.add_option("OUTPUT", output, "existing folder that receives the watermarked pictures")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return refuseArguments(app, error);
    }

    pelmora::removeTemporaryFilesOnSignals();
    pelmora::checkedOutput skipLines(STDOUT_FILENO);
    std::streambuf* const plainOutput = std::cout.rdbuf(&skipLines);
    pelmora::progressReporter progress(stderr, ::isatty(STDERR_FILENO) == 1);
    int status = 0;
    try {
        pelmora::directoryManager(base, watermark, output).runScript(&progress);
        progress.finish();
    } catch (const std::exception& error) {
        progress.finish();
        sayFailure(error.what());
        status = 1;
    }
    std::cout.flush();
    std::cout.rdbuf(plainOutput);
    // The skip lines are the batch's answer on stdout: losing them is a failure too.
    if (skipLines.firstError() != 0) {
        sayFailure("cannot write the skip lines to standard output: " + pelmora::describeErrno(skipLines.firstError()));
        status = 1;
    }
    std::fprintf(stderr, status == 0 ? "%s\n" : "%s before the failure\n", progress.summary().c_str());
    return status;
}
