// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/bufferedFdWriter.hpp"
#include "png/idatEncoder.hpp"
#include "pelmoraError.hpp"
#include "png/pngWriter.hpp"
#include "support/testSupport.hpp"

#include <atomic>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips8>
#include <zlib.h>

namespace fs = std::filesystem;
using pelmora::pelmoraError;
using pelmora::pngOptions;
using pelmora::writePng;

namespace {

// makePicture copies the first one or two bytes of an unsigned, and decodeWithLibpng swaps 16-bit
// samples into this order. On a big-endian host the copy would take the zero high bytes instead.
static_assert(std::endian::native == std::endian::little, "the expected pixels below are little-endian");

// One to four bands stand for grey, grey with alpha, RGB and RGBA. It is also the parameter type
// of the roundTrip suite.
struct pictureShape {
    int width;
    int height;
    int bands;
    bool sixteenBit;
};

// Gives names such as 37x23x3x16. GoogleTest uses them as test name suffixes, so they must hold
// only letters, digits and underscores and be unique within a suite.
std::string describe(const pictureShape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + "x" + std::to_string(shape.bands) +
           (shape.sixteenBit ? "x16" : "x8");
}

// Pixels with noise, smooth gradients and flat patches side by side, so that every filter wins
// somewhere. Samples are native-endian, as libvips holds them.
struct picture {
    pictureShape shape;
    // Interleaved samples packed without row padding: width * height * bands * sample size bytes.
    std::vector<std::uint8_t> bytes;

    // The VImage points at bytes without copying them, so the picture must outlive the image and
    // whatever is still computed from it. A temporary picture works only when the write ends
    // within the same full expression.
    vips::VImage image() const {
        return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), shape.width,
                                             shape.height, shape.bands,
                                             shape.sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    }
};

// The same shape and seed give the same bytes on each run, since the standard fixes the output of
// mt19937.
picture makePicture(const pictureShape& shape, unsigned seed = 1) {
    std::mt19937 random(seed);
    const unsigned maximum = shape.sixteenBit ? 65535 : 255;
    const std::size_t sampleBytes = shape.sixteenBit ? 2 : 1;
    picture result{shape, std::vector<std::uint8_t>(static_cast<std::size_t>(shape.width) * shape.height *
                                                    shape.bands * sampleBytes)};
    std::size_t at = 0;
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            // Patches are 7 pixels wide and 5 rows high and step through the four kinds both
            // rightwards and downwards: x = 14, y = 10 gives (2 + 2) % 4 = 0, a noise patch.
            const int patch = (x / 7 + y / 5) % 4;
            for (int band = 0; band < shape.bands; ++band) {
                unsigned value = 0;
                switch (patch) {
                case 0: value = random() % (maximum + 1); break;
                case 1: value = (x * 37u + band * 1000u) % (maximum + 1); break;
                case 2: value = (y * 53u + x * 3u + band * 17u) % (maximum + 1); break;
                // A flat colour: the first band holds 85 (21845 in 16 bits), the others the
                // maximum.
                default: value = band == 0 ? maximum / 3 : maximum; break;
                }
                std::memcpy(result.bytes.data() + at, &value, sampleBytes);  // little-endian low bytes
                at += sampleBytes;
            }
        }
    }
    return result;
}

// Owns one descriptor and closes it once. Deleting the copies also leaves the class without moves,
// so two objects never close the same number; a negative one from a failed open is left alone.
class fileDescriptor {
public:
    explicit fileDescriptor(int fd) : fd(fd) {}
    ~fileDescriptor() {
        if (fd >= 0) close(fd);
    }
    fileDescriptor(const fileDescriptor&) = delete;
    fileDescriptor& operator=(const fileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// O_TRUNC lets a test reuse one file name. A failed ASSERT returns only from this helper, so the
// calling test goes on after it; what writePng throws reaches the caller.
void writeFile(const vips::VImage& image, const fs::path& path, const pngOptions& options = {}) {
    fileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);
    writePng(image, fd.get(), options);
}

// A file that cannot be opened gives an empty vector rather than an exception, so callers notice
// it through their size or content checks.
std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a decoder found in a file, in the same packed layout as picture::bytes, so that the two can
// be compared byte by byte.
struct decoded {
    int width = 0;
    int height = 0;
    int bands = 0;
    bool sixteenBit = false;
    std::vector<std::uint8_t> bytes;  // native-endian samples
};

decoded decodeWithVips(const fs::path& path) {
    const vips::VImage image = vips::VImage::new_from_file(path.c_str());
    std::size_t size = 0;
    // This runs the whole decode and hands over a buffer the caller must release with g_free,
    // which happens below once the bytes are copied.
    void* memory = image.write_to_memory(&size);
    decoded result{image.width(), image.height(), image.bands(), image.format() == VIPS_FORMAT_USHORT,
                   std::vector<std::uint8_t>(static_cast<std::uint8_t*>(memory),
                                             static_cast<std::uint8_t*>(memory) + size)};
    g_free(memory);
    return result;
}

// libpng's classic reader, without any transform but the byte order of 16-bit samples.
decoded decodeWithLibpng(const fs::path& path) {
    // The deleter closes the file on the normal return and on both throws.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    decoded result;
    // libpng reports fatal errors by jumping back here with a nonzero result. The structs are
    // released first, then the failure goes on as a C++ exception, which makes the calling test
    // fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng cannot read " + path.string());
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.bands = png_get_channels(png, info);
    result.sixteenBit = png_get_bit_depth(png, info) == 16;
    // PNG stores 16-bit samples with the high byte first. The swap has to be requested before the
    // first row is read, and it leaves the row size unchanged.
    if (result.sixteenBit) png_set_swap(png);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    result.bytes.resize(rowBytes * result.height);
    // One pass over the rows is enough only for files that are not interlaced.
    for (int y = 0; y < result.height; ++y) png_read_row(png, result.bytes.data() + rowBytes * y, nullptr);
    // Reads on to the end of the file, so that damage after the last row is reported as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

// The shape checks do not stop the function, so one run shows every difference in shape. The size
// check does stop it, because std::mismatch would otherwise read past the end of a shorter result.
void expectSamePixels(const picture& expected, const decoded& actual, const std::string& decoder) {
    EXPECT_EQ(actual.width, expected.shape.width) << decoder;
    EXPECT_EQ(actual.height, expected.shape.height) << decoder;
    EXPECT_EQ(actual.bands, expected.shape.bands) << decoder;
    EXPECT_EQ(actual.sixteenBit, expected.shape.sixteenBit) << decoder;
    ASSERT_EQ(actual.bytes.size(), expected.bytes.size()) << decoder;
    const auto mismatch = std::mismatch(expected.bytes.begin(), expected.bytes.end(), actual.bytes.begin());
    EXPECT_TRUE(mismatch.first == expected.bytes.end())
        << decoder << ": first different byte at " << (mismatch.first - expected.bytes.begin());
}

// Rows in one compressed strip for a picture of this shape, so that heights can sit on its edges.
int rowsPerStrip(int width, int bands, bool sixteenBit) {
    // Counts sample bytes only, without the filter byte that PNG puts before each row: 999 pixels
    // of three 16-bit bands make 5994 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bands * (sixteenBit ? 2 : 1);
    // A row longer than stripBytes divides to 0 and is raised to 1, as a strip holds at least one
    // whole row.
    return static_cast<int>(std::max<std::size_t>(1, pelmora::idatEncoder::stripBytes / rowBytes));
}

// Round trips -------------------------------------------------------------------------------------

class roundTrip : public ::testing::TestWithParam<pictureShape> {};

// Two readers check each file, so a mistake that one of them tolerates can still show up in the
// other.
TEST_P(roundTrip, decodesToTheSamePixels) {
    const picture input = makePicture(GetParam());
    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "out.png";
    writeFile(input.image(), file);
    expectSamePixels(input, decodeWithVips(file), "libvips");
    expectSamePixels(input, decodeWithLibpng(file), "libpng");
}

// Both heights follow idatEncoder::stripBytes, so the shapes in stripEdges stay on the edges if
// that constant changes. They need strips of at least two rows, or strip8 - 1 would be an empty
// picture.
const int strip8 = rowsPerStrip(1024, 4, false);  // RGBA rows of 4 KiB
const int strip16 = rowsPerStrip(999, 3, true);   // rows that do not divide the strip size

// The eight combinations of band count and sample depth. At 37x23 there are six patches across and
// five down, enough for each kind of patch to appear.
INSTANTIATE_TEST_SUITE_P(
    everyFormat, roundTrip,
    ::testing::Values(pictureShape{37, 23, 1, false}, pictureShape{37, 23, 2, false}, pictureShape{37, 23, 3, false},
                      pictureShape{37, 23, 4, false}, pictureShape{37, 23, 1, true}, pictureShape{37, 23, 2, true},
                      pictureShape{37, 23, 3, true}, pictureShape{37, 23, 4, true}),
    [](const auto& info) { return describe(info.param); });

// Shapes where filters lack neighbours: a single pixel has nothing to its left or above, a single
// row has nothing above, and a single column has nothing to the left. The 100003-pixel row takes
// 100003 * 4 * 2 = 800024 bytes.
INSTANTIATE_TEST_SUITE_P(
    thinAndTiny, roundTrip,
    ::testing::Values(pictureShape{1, 1, 1, false}, pictureShape{1, 1, 4, true}, pictureShape{1, 1, 3, false},
                      pictureShape{2, 1, 2, false},
                      pictureShape{100003, 1, 4, true},  // one row longer than a strip
                      pictureShape{1, 3001, 3, false},   // one column
                      pictureShape{1, 600001, 1, false}  // one column over several strips
                      ),
    [](const auto& info) { return describe(info.param); });

// One row short of a strip, exactly a strip, and one row over, where the last strip is a single
// row; then several strips with a short remainder. The last shape is tied to neither strip height.
INSTANTIATE_TEST_SUITE_P(
    stripEdges, roundTrip,
    ::testing::Values(pictureShape{1024, strip8 - 1, 4, false}, pictureShape{1024, strip8, 4, false},
                      pictureShape{1024, strip8 + 1, 4, false}, pictureShape{1024, 2 * strip8 + 1, 4, false},
                      pictureShape{999, strip16 - 1, 3, true}, pictureShape{999, strip16 + 1, 3, true},
                      pictureShape{999, 3 * strip16 + 7, 3, true}, pictureShape{1023, 777, 2, false}),
    [](const auto& info) { return describe(info.param); });

TEST(pngWriter, grainyAndSmoothPicturesRoundTripOverManyStrips) {
    // Grain makes the writer keep zlib, smooth repeating shapes make it take libdeflate; both
    // pictures span many strips, so the joins between strips are read by libpng.
    picture grainy{{1200, 700, 3, false}, {}};
    // Both pictures start with empty bytes and are filled sample by sample to 1200 * 700 * 3 =
    // 2520000 bytes, matching the declared shape.
    picture smooth{{1200, 700, 3, false}, {}};
    std::mt19937 random(8);
    std::normal_distribution<double> grain(0.0, 5.0);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1200 * 3; ++x) {
            // The base rises from 100 to about 190 along a row. The clamp keeps a rare large grain
            // value inside the byte range before the cast.
            grainy.bytes.push_back(static_cast<std::uint8_t>(std::clamp(100.0 + x / 40.0 + grain(random), 0.0, 255.0)));
            // Here x counts samples, so x / 3 is the pixel. Tiles of 50 by 30 pixels alternate
            // between 200 in all bands and 40, 41, 42 across the bands; pixel 50 of row 0 gives (1
            // + 0) % 2 = 1, so 200.
            smooth.bytes.push_back(static_cast<std::uint8_t>(((x / 3) / 50 + y / 30) % 2 ? 200 : 40 + x % 3));
        }
    const pelmora::testing::tempDir dir;
    for (const picture* input : {&grainy, &smooth}) {
        const fs::path file = dir / "out.png";
        writeFile(input->image(), file);
        expectSamePixels(*input, decodeWithLibpng(file), input == &grainy ? "grainy, libpng" : "smooth, libpng");
    }
}

// The filter byte of every row, from the file's IDAT data inflated whole.
std::vector<int> filterTypesOf(const fs::path& path, std::size_t rowBytes) {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    std::vector<std::uint8_t> compressed;
    // Skips the 8-byte signature, then walks the chunks. Each has 12 bytes around its data:
    // length, type and checksum of 4 bytes each.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // Chunk lengths are big-endian: bytes 0, 0, 1, 0 mean 256. Widening to size_t first keeps
        // a high top byte from being shifted into the sign bit of an int.
        const std::size_t length = std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 |
                                   std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // The data of the IDAT chunks forms one zlib stream that may be cut anywhere, so the
        // pieces are joined before inflating.
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0)
            compressed.insert(compressed.end(), bytes.begin() + std::ptrdiff_t(at + 8),
                              bytes.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    // Upper limit for the inflated picture. If the data does not fit, uncompress fails and the
    // empty result makes the caller's row count check fail.
    std::vector<std::uint8_t> filtered(64 * 1024 * 1024);
    uLongf size = filtered.size();
    if (uncompress(filtered.data(), &size, compressed.data(), compressed.size()) != Z_OK) return {};
    std::vector<int> types;
    // Each inflated row is one filter byte followed by rowBytes of filtered samples, so the filter
    // bytes lie rowBytes + 1 apart.
    for (std::size_t at = 0; at < size; at += rowBytes + 1) types.push_back(filtered[at]);
    return types;
}

// Picks the neighbour closest to a + b - c, with ties going to a (left), then b (above), then c
// (upper left). For 100, 110, 104 the estimate is 106, the distances are 6, 4 and 2, and the
// result is 104. Plain ints let the estimate leave the byte range.
std::uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The filter that wins on the first rows of strips 1 to 5 (Up, Average, Paeth, Sub, None).
constexpr int seamWinners[] = {2, 3, 4, 1, 0};

// Grey noise whose strips each begin with a row that one filter predicts (nearly) exactly from
// the rows above it (None: near zero, Sub: a ramp, Up: the row above again, Average and Paeth:
// their own predictions), so each filter wins there and the strip must know the last row of the one before.
picture seamPicture(int width, int strip) {
    picture result{{width, 6 * strip, 1, false}, {}};
    std::mt19937 random(12);
    result.bytes.resize(std::size_t(width) * result.shape.height);
    // Everything starts as noise, so the last row of a strip cannot be guessed: a prediction from
    // it works only if the encoder really has that row.
    for (std::uint8_t& byte : result.bytes) byte = std::uint8_t(random());
    // Starts at 1 because the first strip has no strip before it. Row k * strip is the first row
    // of strip k, and above is the last row of strip k - 1.
    for (int k = 1; k <= 5; ++k) {
        std::uint8_t* row = result.bytes.data() + std::size_t(k) * strip * width;
        const std::uint8_t* above = row - width;
        for (int x = 0; x < width; ++x) {
            // Neighbours outside the picture count as 0, as in PNG filtering. The loop must run
            // left to right, since left is read from the row being built.
            const int left = x > 0 ? row[x - 1] : 0, upLeft = x > 0 ? above[x - 1] : 0;
            switch (seamWinners[k - 1]) {
            // Gives 0, 3, 0, 3 and so on: small as it stands, whereas differences from the left
            // neighbour would alternate between +3 and -3.
            case 0: row[x] = std::uint8_t(x % 2 * 3); break;
            // Wraps past 255, yet the difference from the left neighbour stays 1 modulo 256, so
            // Sub leaves 100 followed by ones.
            case 1: row[x] = std::uint8_t(100 + x); break;
            case 2: row[x] = above[x]; break;
            // Rounds down like PNG's Average filter, so that filter leaves only zeros here.
            case 3: row[x] = std::uint8_t((left + above[x]) / 2); break;
            // Now and then off its prediction, or the row would only repeat the one above.
            default: row[x] = std::uint8_t(paethPredictor(left, above[x], upLeft) + (x % 16 == 0 ? 60 : 0)); break;
            }
        }
    }
    return result;
}

// Checks the filter choice on the seams first and the pixels afterwards, since a file could decode
// correctly even if a strip ignored the row before it when choosing.
TEST(pngWriter, stripsJoinWithoutASeamWhateverFilterTheirFirstRowTakes) {
    const int width = 1000, strip = rowsPerStrip(width, 1, false);
    const picture input = seamPicture(width, strip);
    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "seams.png";
    writeFile(input.image(), file);
    // With one 8-bit band, a row's byte count equals its width.
    const std::vector<int> types = filterTypesOf(file, std::size_t(width));
    ASSERT_EQ(types.size(), std::size_t(input.shape.height));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(types[std::size_t(k * strip)], seamWinners[k - 1]) << "strip " << k << "'s first row";
    expectSamePixels(input, decodeWithLibpng(file), "libpng");
    // netpbm too: a plain grey picture's raw samples after its header.
    const fs::path pgm = dir / "seams.pgm";
    // Unlike the ImageMagick test, this one does not skip: without pngtopnm the shell returns a
    // nonzero status and the test fails. The quotes keep spaces in the temporary path from
    // splitting it.
    ASSERT_EQ(std::system(("pngtopnm '" + file.string() + "' > '" + pgm.string() + "'").c_str()), 0);
    const std::vector<std::uint8_t> pnm = fileBytes(pgm);
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(input.shape.height) + "\n255\n";
    ASSERT_GE(pnm.size(), header.size());
    EXPECT_EQ(std::string(pnm.begin(), pnm.begin() + std::ptrdiff_t(header.size())), header);
    // Passing both end iterators makes std::equal compare lengths too, so missing or extra samples
    // after the header fail.
    EXPECT_TRUE(std::equal(input.bytes.begin(), input.bytes.end(), pnm.begin() + std::ptrdiff_t(header.size()),
                           pnm.end()));
}

// Compares whole files rather than pixels: strip limits, filter choice and compressed bytes must
// not depend on the thread count or on which strip finishes first.
TEST(pngWriter, oneThreadAndManyWriteTheSameFile) {
    const picture input = makePicture({1201, 917, 3, false}, 7);
    const pelmora::testing::tempDir dir;
    std::vector<std::vector<std::uint8_t>> files;
    for (unsigned threads : {1u, 2u, 8u, 0u}) {
        const fs::path file = dir / ("threads" + std::to_string(threads) + ".png");
        pngOptions options;
        options.threads = threads;
        writeFile(input.image(), file, options);
        files.push_back(fileBytes(file));
    }
    // files[0] is the one-thread file; variants 1, 2 and 3 are thread settings 2, 8 and 0. With
    // equal bytes established, decoding one file covers them all.
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(files[i] == files[0]) << "variant " << i;
    expectSamePixels(input, decodeWithLibpng(dir / "threads1.png"), "libpng");
}

TEST(pngWriter, filesAreAsSmallAsLibpngsWithAdaptiveFilters) {
    // Smooth shapes with grain, like a photograph: a wrong filter choice or a strip deflated
    // without its dictionary shows up as a larger file than libpng's at the same level.
    const vips::VImage shapes = vips::VImage::gaussnoise(40, 30, vips::VImage::option()->set("sigma", 50.0)->set("seed", 3))
                                    .resize(40.0, vips::VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    const vips::VImage grain = vips::VImage::gaussnoise(1600, 1200, vips::VImage::option()->set("sigma", 4.0)->set("mean", 0.0)->set("seed", 4));
    // The 40x30 noise enlarged 40 times is 1600x1200; the crop pins it to exactly the size of the
    // grain.
    const vips::VImage grey = shapes.crop(0, 0, 1600, 1200) + grain;
    // The cast clips to 0 to 255. copy_memory computes the pixels once, so both encoders below
    // compress the same finished picture.
    const vips::VImage photo = vips::VImage::bandjoin({grey, grey * 0.8 + 30, 255 - grey}).cast(VIPS_FORMAT_UCHAR).copy_memory();
    const pelmora::testing::tempDir dir;
    writeFile(photo, dir / "ours.png");
    photo.pngsave((dir / "libpng.png").c_str(), vips::VImage::option()->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)->set("compression", 6));
    const double ours = static_cast<double>(fs::file_size(dir / "ours.png"));
    const double libpng = static_cast<double>(fs::file_size(dir / "libpng.png"));
    // Allows half a percent over libpng: against 1000000 bytes, ours must stay under 1005000.
    EXPECT_LT(ours, libpng * 1.005) << ours << " bytes against libpng's " << libpng;
}

TEST(pngWriter, everyCompressionLevelRoundTrips) {
    const picture input = makePicture({301, 207, 4, true}, 3);
    const pelmora::testing::tempDir dir;
    // Level 10 is refused in a later test, so 9 is the highest level that can be tried here.
    for (int level : {0, 1, 6, 9}) {
        const fs::path file = dir / ("level" + std::to_string(level) + ".png");
        pngOptions options;
        options.compression = level;
        writeFile(input.image(), file, options);
        expectSamePixels(input, decodeWithLibpng(file), "libpng, level " + std::to_string(level));
    }
}

TEST(pngWriter, lazyPipelineIsComputedWhileWriting) {
    // A libvips pipeline that exists only as operations until the writer pulls its strips.
    const vips::VImage pipeline = vips::VImage::black(2001, 1503, vips::VImage::option()->set("bands", 3))
                                      .linear({1.0, 1.0, 1.0}, {10.0, 20.0, 30.0})
                                      .add(vips::VImage::xyz(2001, 1503)[0])
                                      .cast(VIPS_FORMAT_UCHAR);
    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "lazy.png";
    // The pixels are computed during this call. The write_to_memory below runs the same operations
    // again to get the expected values: at x = 100 the bands are 110, 120 and 130, and from x =
    // 245 the first band is clipped to 255.
    writeFile(pipeline, file);
    std::size_t size = 0;
    void* memory = pipeline.write_to_memory(&size);
    picture expected{{2001, 1503, 3, false}, std::vector<std::uint8_t>(static_cast<std::uint8_t*>(memory),
                                                                       static_cast<std::uint8_t*>(memory) + size)};
    g_free(memory);
    expectSamePixels(expected, decodeWithLibpng(file), "libpng");
}

TEST(pngWriter, imageMagickReadsTheSamePixels) {
    // The shell's status decides whether convert exists. GTEST_SKIP returns from the test, so
    // nothing below runs without it.
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const picture input = makePicture({641, 479, 3, true}, 5);
    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "out.png";
    const fs::path raw = dir / "out.rgb";
    writeFile(input.image(), file);
    // The rgb: output is bare interleaved samples without a header. 16-bit depth and low byte
    // first match picture::bytes, so the files can be compared whole.
    const std::string command = "convert '" + file.string() + "' -depth 16 -endian LSB 'rgb:" + raw.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::uint8_t> pixels = fileBytes(raw);
    EXPECT_TRUE(pixels == input.bytes);
}

// Metadata ----------------------------------------------------------------------------------------

TEST(pngWriter, textsProfileAndResolutionSurvive) {
    VipsBlob* srgb = vips::VImage::profile_load("srgb");
    std::size_t profileLength = 0;
    const void* profileBytes = vips_blob_get(srgb, &profileLength);
    // Copies the profile before the blob's reference is dropped below, since profileBytes points
    // into the blob.
    const std::vector<std::uint8_t> profile(static_cast<const std::uint8_t*>(profileBytes),
                                            static_cast<const std::uint8_t*>(profileBytes) + profileLength);
    vips_area_unref(VIPS_AREA(srgb));

    const picture input = makePicture({64, 48, 3, false});
    // copy() gives an image whose metadata can be changed. libvips counts pixels per millimetre
    // and PNG whole pixels per metre, so 11.811 becomes 11811 and comes back within the tolerance
    // used below.
    vips::VImage image = input.image().copy(vips::VImage::option()->set("xres", 11.811)->set("yres", 5.0));
    // With no free function, libvips only points at the profile's bytes; the vector has to live
    // until the file is written.
    image.set(VIPS_META_ICC_NAME, nullptr, const_cast<std::uint8_t*>(profile.data()), profile.size());

    pngOptions options;
    options.texts = {{"Software", "Pelmora"}, {"Comment", "made with care, 100 %"}};
    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "meta.png";
    writeFile(image, file, options);

    const vips::VImage back = vips::VImage::new_from_file(file.c_str());
    // libvips numbers the texts in file order, so these names check the order as well as the keys.
    EXPECT_EQ(back.get_string("png-comment-0-Software"), std::string("Pelmora"));
    EXPECT_EQ(back.get_string("png-comment-1-Comment"), std::string("made with care, 100 %"));
    // A type of 0 means the field is absent. The test stops here in that case, as get_blob would
    // throw.
    ASSERT_NE(back.get_typeof(VIPS_META_ICC_NAME), 0u);
    std::size_t backLength = 0;
    const void* backProfile = back.get_blob(VIPS_META_ICC_NAME, &backLength);
    // The length is compared first, so memcmp never reads beyond the original profile.
    EXPECT_TRUE(backLength == profile.size() && std::memcmp(backProfile, profile.data(), backLength) == 0);
    EXPECT_NEAR(back.xres(), 11.811, 0.001);
    EXPECT_NEAR(back.yres(), 5.0, 0.001);
    expectSamePixels(input, decodeWithLibpng(file), "libpng");
}

TEST(pngWriter, profileOfAnotherColourSpaceIsLeftOut) {
    VipsBlob* srgb = vips::VImage::profile_load("srgb");
    std::size_t length = 0;
    const void* bytes = vips_blob_get(srgb, &length);
    // copy_memory() keeps pointing at pixels already in memory, so the picture must outlive it.
    const picture greyPixels = makePicture({20, 10, 1, false});
    vips::VImage grey = greyPixels.image().copy();
    // An RGB profile on a one-band picture. The bytes are not copied, which is why the blob is
    // released only after writing.
    grey.set(VIPS_META_ICC_NAME, nullptr, const_cast<void*>(bytes), length);

    const pelmora::testing::tempDir dir;
    const fs::path file = dir / "grey.png";
    writeFile(grey, file);
    vips_area_unref(VIPS_AREA(srgb));  // only now: the picture points into the profile's bytes
    EXPECT_EQ(vips::VImage::new_from_file(file.c_str()).get_typeof(VIPS_META_ICC_NAME), 0u);
}

// Failures ----------------------------------------------------------------------------------------

std::string messageOf(const std::function<void()>& action) {
    // Catches pelmoraError alone; another exception type, such as vips::VError, escapes and fails
    // the test. The placeholder text makes a missing exception visible in the comparison.
    try {
        action();
    } catch (const pelmoraError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(pngWriter, picturesPngCannotHoldAreRefusedBeforeAnythingIsWritten) {
    struct refusal {
        vips::VImage image;
        pngOptions options;
        // A fragment that must occur in the error message, so the test does not depend on its full
        // wording.
        std::string words;
    };
    const picture rgbPixels = makePicture({8, 8, 3, false});
    const vips::VImage rgb = rgbPixels.image();
    pngOptions badLevel;
    badLevel.compression = 10;
    pngOptions emptyKey;
    emptyKey.texts = {{"", "x"}};
    pngOptions longKey;
    // PNG keywords have 1 to 79 characters, so 80 is the first length over the limit; the empty
    // key above is the one below it.
    longKey.texts = {{std::string(80, 'k'), "x"}};
    const std::vector<refusal> refusals{
        {rgb.cast(VIPS_FORMAT_FLOAT), {}, "float"},
        {rgb.cast(VIPS_FORMAT_CHAR), {}, "char"},
        {rgb.bandjoin(rgb), {}, "6"},
        {rgb, badLevel, "compression level"},
        {rgb, emptyKey, "key"},
        {rgb, longKey, "key"},
    };
    const pelmora::testing::tempDir dir;
    for (const refusal& row : refusals) {
        const fs::path file = dir / "refused.png";
        // O_TRUNC empties what an earlier row may have left, so the size check below sees only
        // this call's output.
        fileDescriptor fd(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        const std::string message = messageOf([&] { writePng(row.image, fd.get(), row.options); });
        EXPECT_NE(message.find(row.words), std::string::npos) << message;
        // Still empty, without even the PNG signature: the checks must come before the first
        // write.
        EXPECT_EQ(fs::file_size(file), 0u) << message;
    }
}

TEST(pngWriter, writeFailuresNameTheCause) {
    const picture input = makePicture({2000, 1000, 3, false});  // owns the pixels the image points at
    const vips::VImage image = input.image();
    struct failure {
        const char* path;
        int flags;
        std::string message;
    };
    // /dev/full opens normally but fails writes with ENOSPC, which has its own wording. /dev/null
    // opened for reading fails writes with EBADF, whose system text is expected unchanged.
    for (const failure& row : {failure{"/dev/full", O_WRONLY, "no space left on the disk"},
                               failure{"/dev/null", O_RDONLY, std::strerror(EBADF)}}) {
        fileDescriptor fd(open(row.path, row.flags));
        ASSERT_GE(fd.get(), 0);
        EXPECT_EQ(messageOf([&] { writePng(image, fd.get()); }), row.message) << row.path;
    }
}

TEST(pngWriter, damagedSourceGivesLibvipsWordsApartFromWriteFailures) {
    const pelmora::testing::tempDir dir;
    const fs::path whole = dir / "whole.png";
    const fs::path damaged = dir / "damaged.png";
    writeFile(makePicture({800, 600, 3, false}).image(), whole);
    std::vector<std::uint8_t> bytes = fileBytes(whole);
    // Half the file keeps the header intact, so opening it succeeds and the damage shows only when
    // the pixels are decoded.
    bytes.resize(bytes.size() / 2);
    // The temporary stream is flushed and closed at the end of this statement, before libvips
    // opens the file.
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));

    // Sequential access delays decoding until writePng asks for pixels, and fail_on makes the
    // truncation an error instead of filling in the missing rows.
    const vips::VImage source = vips::VImage::new_from_file(
        damaged.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
    const fs::path out = dir / "out.png";
    fileDescriptor fd(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    std::string message = "(no error)";
    // Only the libvips exception is caught, so a pelmoraError here would escape and fail the test:
    // source errors and write errors must keep separate types.
    try {
        writePng(source, fd.get());
    } catch (const vips::VError& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("libpng"), std::string::npos) << message;
    // libvips ends the entries of its error buffer with a newline, so the message must arrive
    // without it.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // libvips stays usable after the failure.
    writeFile(makePicture({5, 5, 1, false}).image(), dir / "after.png");
    EXPECT_EQ(decodeWithLibpng(dir / "after.png").width, 5);
}

// Output to a pipe: no seeking, writes that block --------------------------------------------------

std::vector<std::uint8_t> drain(int fd) {
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        // An interrupted read has lost nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        // Zero means that every write end is closed. Other errors also end the loop, and the bytes
        // read so far are returned.
        if (got <= 0) return all;
        all.insert(all.end(), chunk.begin(), chunk.begin() + got);
    }
}

TEST(pngWriter, writesToAPipe) {
    const picture input = makePicture({1500, 1100, 4, false}, 11);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::vector<std::uint8_t> received;
    // The reader must run alongside the writer: a pipe holds far less than the picture's 6600000
    // raw bytes, and the writer would block for good once it is full.
    std::thread reader([&] { received = drain(ends[0]); });
    {
        // The inner block closes the write end before the join; while it stays open, drain sees no
        // end of data and the join would hang.
        fileDescriptor writeEnd(ends[1]);
        writePng(input.image(), writeEnd.get());
    }
    reader.join();
    close(ends[0]);

    const pelmora::testing::tempDir dir;
    std::ofstream(dir / "piped.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(received.data()), static_cast<std::streamsize>(received.size()));
    expectSamePixels(input, decodeWithLibpng(dir / "piped.png"), "libpng");
}

// Changed in the signal handler on the writer thread and read by the main thread, hence atomic.
std::atomic<int> signalsCaught{0};
extern "C" void countSignal(int) { signalsCaught.fetch_add(1, std::memory_order_relaxed); }

TEST(bufferedFdWriter, interruptedAndPartialWritesLoseNothing) {
    // Clears the count from an earlier run in the same process, for instance with repeated tests.
    signalsCaught = 0;
    struct sigaction counting {};
    counting.sa_handler = countSignal;
    sigemptyset(&counting.sa_mask);
    counting.sa_flags = 0;  // no SA_RESTART: blocked writes return early with EINTR or a short count
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &counting, &previous), 0);

    std::vector<std::uint8_t> data(6 * 1024 * 1024);
    std::mt19937 random(9);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::atomic<bool> writing{true};
    // An exception leaving a thread function would end the process, so it is kept here and checked
    // after the joins.
    std::exception_ptr failure;
    std::thread writer([&] {
        try {
            pelmora::bufferedFdWriter out(ends[1], nullptr, 64 * 1024);
            // 1000 does not divide 64 KiB: 65 pieces leave 536 bytes, so pieces straddle the
            // buffer's end. The last piece has 6291456 - 6291000 = 456 bytes.
            for (std::size_t at = 0; at < data.size(); at += 1000)
                out.write({data.data() + at, std::min<std::size_t>(1000, data.size() - at)});
            out.write({data.data(), 3 * 1024 * 1024});  // one piece larger than the buffer
            out.flush();
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs after a failure too, so the reading loop gets its end of data and cannot hang.
        close(ends[1]);
        writing = false;
    });
    // The signals go to the writer thread alone, so it is its write calls that get interrupted.
    std::thread interrupter([&, target = writer.native_handle()] {
        while (writing) {
            pthread_kill(target, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    // On a loaded machine the interrupter may first run after the writer is done: the pipe stays
    // full, the writer blocked in write(), until a few signals have reached it.
    for (int waited = 0; signalsCaught.load() < 10 && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::uint8_t> received;
    // Small reads free the pipe a little at a time, which keeps the writer blocking and exposed to
    // signals.
    std::vector<std::uint8_t> chunk(1500);
    for (;;) {
        const ssize_t got = read(ends[0], chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        received.insert(received.end(), chunk.begin(), chunk.begin() + got);
    }
    // Joined before the writer: the thread handle passed to pthread_kill stays valid only until
    // the writer itself is joined.
    interrupter.join();
    writer.join();
    close(ends[0]);
    // Restored only once no more signals can be sent, because the default action of SIGUSR1 ends
    // the process.
    sigaction(SIGUSR1, &previous, nullptr);

    // Checked after both joins, since returning early with a joinable thread would terminate the
    // program.
    ASSERT_FALSE(failure);
    EXPECT_GT(signalsCaught.load(), 0);
    std::vector<std::uint8_t> expected = data;
    // The 6 MiB sent in small pieces, then its first 3 MiB again from the single large write. A
    // lost, repeated or reordered byte breaks the comparison.
    expected.insert(expected.end(), data.begin(), data.begin() + 3 * 1024 * 1024);
    EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size() << " bytes";
}

}  // namespace
