// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Under ctest each test runs through support/runInItsOwnFolder.sh, which gives it a temporary
// folder and a home of its own and fails it when it writes anywhere else; this says that it does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool isBelow(const fs::path& inner, const fs::path& outer) {
    const std::string a = fs::weakly_canonical(inner).native(), b = fs::weakly_canonical(outer).native() + "/";
    return a.starts_with(b);
}

TEST(testFolders, eachTestRunsWithATemporaryFolderAndHomeOfItsOwn) {
    if (std::getenv("PELMORA_UNDER_CTEST") == nullptr) GTEST_SKIP() << "run by hand, not by ctest";
    const char* own = std::getenv("PELMORA_TEST_FOLDER");
    ASSERT_NE(own, nullptr) << "ctest ran the test without its launcher: CROSSCOMPILING_EMULATOR was not used";
    EXPECT_TRUE(isBelow(fs::temp_directory_path(), own)) << fs::temp_directory_path();
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_TRUE(isBelow(std::getenv("HOME"), own)) << std::getenv("HOME");
}

}  // namespace
