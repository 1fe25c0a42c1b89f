// pelmora-cli BASE WATERMARK OUTPUT: the batch that the window's "Watermark!" runs.
#include "pelmora.hpp"
#include "outputOptions.hpp"
#include "progressReporter.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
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
    const pelmora::outputOptions writing(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return error.get_exit_code() == 0 ? code : 2;
    }

    pelmora::progressReporter progress(stderr, ::isatty(STDERR_FILENO) == 1);
    try {
        pelmora::directoryManager(base, watermark, output, {}, writing.settings()).runScript(&progress);
    } catch (const std::exception& error) {
        progress.finish();
        std::fprintf(stderr, "pelmora-cli: %s\n", error.what());
        std::fprintf(stderr, "%s before the failure\n", progress.summary().c_str());
        return 1;
    }
    progress.finish();
    std::fprintf(stderr, "%s\n", progress.summary().c_str());
    return 0;
}
