// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <vector>

namespace pelmora {

// The bare names of all entries of `dir` (hidden ones too), in byte order, except our own
// temporary files. Throws pelmoraError when the directory cannot be listed.
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& dir);

}  // namespace pelmora
