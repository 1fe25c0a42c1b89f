// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Times our PNG writer (level 6, and level 4 for comparison) against libvips's own pngsave (libpng)
// on the same pictures, in one run.
// Usage: pngwrite_bench [--repeats N] [PICTURE...]
// Without pictures it makes a photo-like 3840x2160 RGB one. Each picture is decoded into memory
// first, so only the writing is timed; the median of N runs is printed with the file size.
#include "png/pngWriter.hpp"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using vips::VImage;
namespace fs = std::filesystem;

namespace {

struct measurement {
    double seconds;
    long long bytes;
};

// A missing file makes file_size throw, which ends the run through main's catch. The cast matches
// the %lld of the result table.
long long fileSize(const fs::path& path) { return static_cast<long long>(fs::file_size(path)); }

// Runs `write` the given number of times, each run overwriting `output`, and pairs the median time
// with the size the last run left. `repeats` must be at least 1, or there is no time to pick; main
// sees to that.
measurement measure(int repeats, const fs::path& output, const std::function<void()>& write) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        write();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 3 runs index 1 is the middle one; with 4, index 2 is the slower of the two middle ones.
    return {times[times.size() / 2], fileSize(output)};
}

// The opening and closing of the file fall inside the timed work, as they do for pngsave, which is
// given a path. A thread count of 0 stands for all cores in main's rows.
void writeWithPelmora(const VImage& image, const fs::path& output, unsigned threads, int level = 6) {
    // O_TRUNC empties what the previous run left, so a shorter PNG cannot keep the tail of a
    // longer one and report its size.
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + output.string());
    pelmora::pngOptions options;
    options.threads = threads;
    options.compression = level;
    pelmora::writePng(image, fd, options);
    close(fd);
}

// Coarse noise enlarged 40 times gives soft areas, and fine noise on top gives grain, so the rows
// are neither flat nor pure noise.
VImage photoLike(int width, int height) {
    // The division rounds down, so one is added to cover the whole width before the crop: 3840 /
    // 40 + 1 = 97, enlarged to 3880 and cut to 3840.
    const VImage blobs = VImage::gaussnoise(width / 40 + 1, height / 40 + 1, VImage::option()->set("sigma", 55.0))
                             .resize(40.0, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC))
                             .crop(0, 0, width, height);
    // The mean is set to 0 because gaussnoise centres on 128 by default, which would brighten the
    // whole picture.
    const VImage grain = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
    const VImage grey = blobs + grain;
    // The bands follow one another as in a photo: a grey of 128 becomes 128, 122.4 and 116.8
    // before the cast, which clips to 0..255.
    return VImage::bandjoin({grey, grey * 0.8 + 20, grey * 0.6 + 40}).cast(VIPS_FORMAT_UCHAR);
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    int repeats = 3;
    std::vector<std::string> pictures;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // atoi gives 0 for a word that is no number, and max turns that into one run.
        if (argument == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else
            pictures.push_back(argument);
    }

    // The process id keeps two benchmarks running at once from writing over each other's out.png.
    const fs::path scratch = fs::temp_directory_path() / ("pngwrite_bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::printf("%-24s %-28s %9s %12s %8s %8s\n", "picture", "writer", "seconds", "bytes", "time", "size");
    try {
        std::vector<std::pair<std::string, VImage>> images;
        // libvips computes lazily: without copy_memory, each timed write would make the noise and
        // enlarge it again.
        if (pictures.empty()) images.emplace_back("photo-like 3840x2160", photoLike(3840, 2160).copy_memory());
        for (const std::string& picture : pictures)
            images.emplace_back(fs::path(picture).filename().string(),
                                VImage::new_from_file(picture.c_str()).copy_memory());

        for (const auto& [name, image] : images) {
            const fs::path out = scratch / "out.png";
            struct row {
                std::string writer;
                std::function<void()> write;
            };
            // The order matters: results[3] below is the filter=all row, so a row added before it
            // moves that index.
            const std::vector<row> rows{
                {"pelmora, all cores", [&] { writeWithPelmora(image, out, 0); }},
                {"pelmora, 1 thread", [&] { writeWithPelmora(image, out, 1); }},
                {"pelmora, all cores, level 4", [&] { writeWithPelmora(image, out, 0, 4); }},
                {"vips pngsave filter=all",
                 [&] { image.pngsave(out.c_str(), VImage::option()->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)); }},
                {"vips pngsave (default)", [&] { image.pngsave(out.c_str()); }},
            };
            std::vector<measurement> results;
            for (const row& each : rows) results.push_back(measure(repeats, out, each.write));
            // Ratios are to libpng with adaptive filters, the file size that users know.
            const measurement& reference = results[3];
            // Time is the reference divided by the row, size the row divided by the reference.
            // Against 2.0 s and 10,000,000 bytes, a row of 0.5 s and 9,000,000 bytes prints 4.00x
            // and 0.900x: higher is faster, lower is smaller.
            for (std::size_t i = 0; i < rows.size(); ++i)
                std::printf("%-24s %-28s %9.3f %12lld %7.2fx %7.3fx\n", name.c_str(), rows[i].writer.c_str(),
                            results[i].seconds, results[i].bytes, reference.seconds / results[i].seconds,
                            static_cast<double>(results[i].bytes) / reference.bytes);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pngwrite_bench: %s\n", error.what());
        // The return below skips the removal at the end, so the scratch folder goes here too.
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);
    std::printf("(time: speed-up over vips pngsave filter=all; size: bytes relative to it)\n");
    return 0;
}
