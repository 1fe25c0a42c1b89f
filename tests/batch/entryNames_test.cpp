// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/entryNames.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;

// One file name with what both name rules must make of it. The copy name is the whole name plus
// ".png", so "photo.jpg" gives "photo.jpg.png" and keeps its old extension.
struct nameCase {
    const char* name;
    // True only for a name ending in lower-case ".png": "logo.PNG" and "png" fail, a bare ".png"
    // passes.
    bool pngName;
    const char* copyName;
};

TEST(entryNames, pngNameAndCopyNameRules) {
    const nameCase cases[] = {
        {"a.png", true, "a.png.png"},
        {"photo.jpg", false, "photo.jpg.png"},
        {"scan.TIFF", false, "scan.TIFF.png"},
        {"logo.PNG", false, "logo.PNG.png"},
        {"Photo.PNG", false, "Photo.PNG.png"},
        {"a.png.bak", false, "a.png.bak.png"},
        {"raw", false, "raw.png"},
        {".png", true, ".png.png"},
        {"png", false, "png.png"},
        {"a.Png", false, "a.Png.png"},
        {"caf\xe9.png", true, "caf\xe9.png.png"},  // not valid UTF-8
        {"with space .png", true, "with space .png.png"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isPngName(row.name), row.pngName);
        // Compared as native bytes, so the name that is not valid UTF-8 must come through
        // unchanged.
        EXPECT_EQ(copyNameFor(row.name).native(), row.copyName);
    }
}

TEST(entryNames, targetPathAlwaysPutsInTheSeparator) {
    EXPECT_EQ(targetPath("Marked", "b.png").native(), "Marked/b.png");
    // The separator goes in even after a trailing slash, where the path operator / would add none.
    EXPECT_EQ(targetPath("Marked/", "b.png").native(), "Marked//b.png");
    EXPECT_EQ(entryPath("Pictures", "a.jpg").native(), "Pictures/a.jpg");
}

}  // namespace
}  // namespace pelmora
