// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pelmora {

// Up to `count` bytes from the start of `file`. Throws pelmoraError "cannot read <file>: <why>".
std::string readFileHead(const std::filesystem::path& file, std::size_t count);

// Up to `count` bytes from the end of `file`. Throws as readFileHead.
std::string readFileTail(const std::filesystem::path& file, std::size_t count);

// The whole of `file`; refuses files larger than `limit` bytes.
std::string readWholeFile(const std::filesystem::path& file, std::size_t limit = std::size_t{1} << 30);

}  // namespace pelmora
