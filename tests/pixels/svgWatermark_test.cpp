// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// SVG watermarks: drawn by librsvg at each mark's own size, and never reaching outside the drawing.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// The second test runs this program as a separate process under strace; the first calls
// directoryManager inside the test process.
const std::string cli = PELMORA_CLI_PATH;

// Shapes with soft edges and half-transparent parts, 300 x 100, no text (no font to differ).
const std::string logo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\" viewBox=\"0 0 300 100\">"
    "<rect width=\"300\" height=\"100\" fill=\"#ffffff\" fill-opacity=\"0.4\"/>"
    "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#e02020\"/>"
    "<path d=\"M120 85 L160 15 L200 85 Z\" fill=\"#2040e0\" fill-opacity=\"0.8\"/>"
    "<ellipse cx=\"250\" cy=\"50\" rx=\"35\" ry=\"20\" fill=\"none\" stroke=\"#10a010\" stroke-width=\"7\"/>"
    "</svg>";

// The drawing as librsvg's own rsvg-convert draws it at width x height, mixed over black: each
// channel times its alpha.
VImage referenceOverBlack(const fs::path& svg, int width, int height, const fs::path& scratch) {
    // The name carries only the width, so a second call with the same width and another height
    // would overwrite the first reference.
    const fs::path png = scratch / ("reference-" + std::to_string(width) + ".png");
    const commandResult run = runCommand({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height),
                                          "-o", png.native(), svg.native()});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const VImage rgba = load(png);
    // Needs four bands, with alpha in band 3. The white rectangle at opacity 0.4 has alpha 102, so
    // it becomes 255 * 102 / 255 = 102; the opaque red circle keeps its 224. The division gives
    // float pixels, so fractions are kept.
    return (rgba.extract_band(0, VImage::option()->set("n", 3)) * rgba[3] / 255.0);
}

TEST(svgWatermarks, areDrawnAtEachMarksSizeAsLibrsvgDrawsThem) {
    if (runCommand({"rsvg-convert", "--version"}).exitCode != 0) GTEST_SKIP() << "rsvg-convert is not installed";
    tempDir dir;
    writeBytes(dir / "logo.svg", logo);
    // 30 % of the width: 15 x 5, 120 x 40 and 450 x 150, the drawing's own shape each time.
    for (const int pictureWidth : {50, 400, 1500}) {
        SCOPED_TRACE(pictureWidth);
        const fs::path base = dir.folder("base" + std::to_string(pictureWidth));
        const fs::path out = dir.folder("out" + std::to_string(pictureWidth));
        // A black base makes the expected result simple: blending a mark over 0 leaves each
        // channel times its alpha, which is what referenceOverBlack computes.
        save(solid(pictureWidth, pictureWidth / 2, {0, 0, 0}), base / "p.png");
        watermarkPlacement placement;
        placement.size = 30;
        placement.sizeBy = markSizeBy::width;
        // Top left with no margin puts the mark's corner at (0, 0), which the fixed offsets of the
        // areas extracted below rely on.
        placement.position = watermarkPosition::topLeft;
        placement.margin = 0;
        directoryManager(base, dir / "logo.svg", out, placement).runScript();
        const VImage result = load(out / "p.png");
        // Multiplying before dividing keeps the integers exact: 50 * 3 / 10 = 15 and 15 / 3 = 5. A
        // new picture width should be a multiple of 100 or otherwise divide evenly, or rounding
        // enters the expected size.
        const int width = pictureWidth * 3 / 10, height = width / 3;
        const VImage expected = referenceOverBlack(dir / "logo.svg", width, height, dir.path());
        const VImage difference = (result.extract_area(0, 0, width, height).cast(VIPS_FORMAT_FLOAT) - expected).abs();
        // The two limits catch different faults: the maximum lets a single channel be off by 2
        // levels of rounding, while the average fails when small differences are spread over much
        // of the mark.
        EXPECT_LE(difference.max(), 2.0);
        EXPECT_LT(difference.avg(), 0.2);
        // Nothing beyond the mark.
        EXPECT_EQ(result.extract_area(width, 0, pictureWidth - width, pictureWidth / 2).max(), 0.0);
        EXPECT_EQ(result.extract_area(0, height, width, pictureWidth / 2 - height).max(), 0.0);
    }
}

// A socket that would answer a request for the URL, to tell whether one was made.
class listeningSocket {
public:
    // Non-blocking, so that accept() in wasCalled() returns at once when nobody has connected
    // instead of hanging the test.
    listeningSocket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0 from the braces above, so the kernel picks a free one and parallel runs
        // do not collide; getsockname() then reads back which one it was.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: the port is known only after bind(). Once listen() has succeeded the
        // kernel completes connections by itself and queues them, so wasCalled() can be asked long
        // after the attempt.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~listeningSocket() { ::close(fd_); }
    listeningSocket(const listeningSocket&) = delete;
    listeningSocket& operator=(const listeningSocket&) = delete;

    int port() const { return port_; }
    // Takes one connection off the queue, so each call answers for the next waiting connection and
    // not for the same one again.
    bool wasCalled() const {
        const int accepted = ::accept(fd_, nullptr, nullptr);
        if (accepted >= 0) ::close(accepted);
        return accepted >= 0;
    }

private:
    int fd_;
    int port_ = 0;
};

// The prologue goes before the root element, where XML requires its declaration and document type.
// The blue rectangle is drawn first and half transparent, so anything red that `inside` managed to
// load would show on top of it.
std::string drawingWith(const std::string& inside, const std::string& prologue = "") {
    return prologue +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"60\" height=\"40\"><rect width=\"60\" height=\"40\" fill=\"#2040e0\" fill-opacity=\"0.5\"/>" +
           inside + "</svg>";
}

// Every way an SVG can name something outside itself: a picture or a drawing beside it, one
// elsewhere by an absolute path, a URL, an external entity, a style sheet. Each draws exactly as
// the drawing without it, and the trace shows none of them opened or connected to.
TEST(svgWatermarks, referencesOutsideTheDrawingAreNeverLoaded) {
    if (runCommand({"strace", "-V"}).exitCode != 0) GTEST_SKIP() << "strace is not installed";
    tempDir dir;
    const fs::path base = dir.folder("base"), elsewhere = dir.folder("elsewhere");
    save(solid(60, 40, {0, 0, 0}), base / "p.png");
    // The same four files lie beside the drawings, where a relative name would find them, and in a
    // separate folder reached by absolute path. A reference that was followed would therefore find
    // a real file and change the result.
    for (const fs::path& folder : {dir.path(), elsewhere}) {
        save(solid(60, 40, {255, 0, 0, 255}), folder / "red.png");
        writeBytes(folder / "shape.svg", drawingWith("<rect id=\"r\" width=\"60\" height=\"40\" fill=\"red\"/>"));
        writeBytes(folder / "secret.txt", "SECRET");
        writeBytes(folder / "look.css", "rect { fill: red; }");
    }
    const listeningSocket server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/red.png";
    const std::string far = (elsewhere / "red.png").native();
    struct row {
        const char* name;
        std::string drawing;
        bool refused = false;  // librsvg refuses the drawing instead: one line naming it
    };
    const std::string whole = "width=\"60\" height=\"40\"";
    const row rows[] = {
        {"picture beside it", drawingWith("<image href=\"red.png\" " + whole + "/>")},
        {"xlink picture beside it", drawingWith("<image xlink:href=\"red.png\" " + whole + "/>")},
        {"picture elsewhere", drawingWith("<image href=\"file://" + far + "\" " + whole + "/>")},
        {"picture by URL", drawingWith("<image href=\"" + url + "\" " + whole + "/>")},
        {"drawing beside it", drawingWith("<use href=\"shape.svg#r\"/>")},
        {"drawing elsewhere", drawingWith("<use href=\"file://" + (elsewhere / "shape.svg").native() + "#r\"/>")},
        {"external entity", drawingWith("<text x=\"2\" y=\"30\" font-size=\"30\">&x;</text>",
                                        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" +
                                            (elsewhere / "secret.txt").native() + "\">]>"),
         true},
        {"style sheet", drawingWith("", "<?xml version=\"1.0\"?><?xml-stylesheet href=\"look.css\" type=\"text/css\"?>")},
        {"style import", drawingWith("<style>@import url(\"file://" + (elsewhere / "look.css").native() + "\");</style>")},
    };
    struct drawn {
        limitedCommandResult run;
        fs::path svg, out;
        std::string trace;
    };
    // Each name gets its own drawing, output folder and trace, so no run sees what another left
    // behind. The trace is read only after the command has ended.
    const auto draw = [&](const std::string& drawing, const std::string& name) {
        const fs::path svg = dir / (name + ".svg"), out = dir.folder("out-" + name), trace = dir / (name + ".trace");
        writeBytes(svg, drawing);
        // -f follows the program's threads and children too, and -o keeps the trace out of the
        // error output that the refused row examines. Leak detection is off because LeakSanitizer
        // cannot work under a tracer.
        const limitedCommandResult run = runCommandWithin(
            {"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", trace.native(), "-e",
             "trace=open,openat,openat2,connect,execve", cli, base.native(), svg.native(), out.native()},
            std::chrono::seconds(60));
        return drawn{run, svg, out, readBytes(trace)};
    };
    // The baseline for the rows that are not refused, hence ASSERT: without it their comparisons
    // would mean nothing.
    const drawn bare = draw(drawingWith(""), "bare");
    ASSERT_EQ(bare.run.exitCode, 0) << bare.run.err;
    const VImage bareResult = load(bare.out / "p.png");
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Names such as case6, for the external entity, contain none of the file names searched
        // for below, so the program opening its own drawing cannot match.
        const drawn result = draw(rows[i].drawing, "case" + std::to_string(i));
        const std::string& trace = result.trace;
        if (rows[i].refused) {
            EXPECT_EQ(result.run.exitCode, 1);
            // The text stops at the opening parenthesis, leaving the parser's own wording of the
            // detail free to vary.
            EXPECT_NE(result.run.err.find("pelmora-cli: cannot read " + result.svg.native() + ": not a picture or damaged ("),
                      std::string::npos)
                << result.run.err;
            EXPECT_TRUE(fs::is_empty(result.out));
        } else {
            EXPECT_EQ(result.run.exitCode, 0) << result.run.err;
            const VImage marked = load(result.out / "p.png");
            // No tolerance here: both results come from the same base picture, so a reference that
            // was ignored must leave every pixel identical.
            EXPECT_EQ((marked.cast(VIPS_FORMAT_INT) - bareResult.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
        }
        for (const char* name : {"red.png", "shape.svg", "secret.txt", "look.css"})
            EXPECT_EQ(trace.find(name), std::string::npos) << name << " was opened";
        // An attempt shows here even if the connection failed. The parentheses make the whole
        // number match, so port 4321 is not found in 43210.
        EXPECT_EQ(trace.find("sin_port=htons(" + std::to_string(server.port()) + ")"), std::string::npos);
    }
    // A second check, from the receiving end. Connections wait in the queue, so asking once after
    // the loop covers all the rows.
    EXPECT_FALSE(server.wasCalled());
}

}  // namespace
}  // namespace pelmora
