// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Messages name the real cause, once, and show names as they are, not reordered.
#include "support/testSupport.hpp"

#include "pelmoraError.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Checks the wording of what the program prints: the real cause of a skip or failure exactly once,
// and names with bidirectional controls made visible. The first test runs the program as an
// unprivileged user, because root would read the closed folder, so the folders and the program are
// opened to that user first. The second calls printableText directly, then looks for the same
// escape in the stderr of a real run.
const std::string cli = PELMORA_CLI_PATH;

// The search resumes one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa".
std::size_t timesIn(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// In the child: as a user who cannot read a folder made unreadable (root reads every folder).
bool asNobody() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

TEST(causeMessages, nameTheRealCauseOnce) {
    const tempDir dir;
    // The child may run under another user id and has to pass through this folder to reach
    // everything below it.
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path base = dir.folder("Pictures"), out = dir.folder("Marked"), mark = dir / "logo.png";
    fs::permissions(out, fs::perms::all);
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(quadrants(16, 16), base / "a.png");
    const fs::path closed = dir.folder("Pictures/b/closed");
    save(quadrants(16, 16), closed / "c.png");
    // Closed only after c.png is in it, since a test runner other than root could no longer write
    // there.
    fs::permissions(closed, fs::perms::none);
    const fs::path inside = dir.folder("Pictures/marked");
    fs::permissions(inside, fs::perms::all);
    const fs::path runnable = runnableByAnyone(cli, dir.path());
    struct row {
        const char* what;
        std::vector<std::string> arguments;
        std::string once;   // in stderr exactly once
        std::string never;  // nowhere in stderr
    };
    const row rows[] = {
        {"an unreadable sub-folder", {"--recursive", base, mark, out},
         "skipped: cannot read the folder " + (base / "b/closed").native() + ": permission denied\n", "it is a folder"},
        {"the output folder inside the base", {"--recursive", base, mark, inside},
         "skipped: not walked: " + inside.native() + " is the output folder\n", "it is a folder"},
        {"an empty base", {"", mark, out}, "no base directory given", "skipped:"},
        {"a missing base", {dir / "nowhere", mark, out}, "it does not exist", "skipped:"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> command{runnable};
        command.insert(command.end(), row.arguments.begin(), row.arguments.end());
        const limitedCommandResult run = runCommandWithin(command, std::chrono::seconds(60), asNobody);
        // A child that could not change its user has an exit code of its own, so that case is not
        // mistaken for a wrong message.
        ASSERT_NE(run.exitCode, childSetupFailed) << "cannot run as nobody";
        EXPECT_EQ(timesIn(run.err, row.once), 1U) << run.err;
        EXPECT_EQ(run.err.find(row.never), std::string::npos) << run.err;
    }
    // Without owner rights a user other than root could not list this folder or delete c.png from
    // it.
    fs::permissions(closed, fs::perms::owner_all);
}

TEST(causeMessages, bidirectionalControlsAreEscaped) {
    struct row {
        std::string text, shown;
    };
    // The last row holds close neighbours that must stay: U+200D sits just before the mark U+200E,
    // and U+2028 two places before U+202A.
    const row rows[] = {
        {"photo\u202Egpj.exe", "photo\\u202egpj.exe"},  // right-to-left override
        {"a\u202Ab\u202Bc\u202Cd\u202De", "a\\u202ab\\u202bc\\u202cd\\u202de"},
        {"\u2066x\u2067y\u2068z\u2069", "\\u2066x\\u2067y\\u2068z\\u2069"},  // isolates
        {"m\u200Em\u200Fm\u061C", "m\\u200em\\u200fm\\u061c"},                // marks
        {"\u05E9\u05DC\u05D5\u05DD \u0627", "\u05E9\u05DC\u05D5\u05DD \u0627"},  // right-to-left letters stay
        {"\u2028 \u200D \u20AC", "\u2028 \u200D \u20AC"},
    };
    for (const row& row : rows) EXPECT_EQ(printableText(row.text), row.shown) << row.text;

    // As a name reaches the terminal, in a skip line's reason.
    const tempDir dir;
    const fs::path base = dir.folder("Pictures"), out = dir.folder("Marked"), mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    writeBytes(base / "notes\u202Etxt.jpg", "not a picture");
    const commandResult run = runCommand({cli, base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("notes\\u202etxt.jpg"), std::string::npos) << run.err;
    // The raw character must be gone, not merely joined by its escaped form.
    EXPECT_EQ(run.err.find("\u202E"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pelmora
