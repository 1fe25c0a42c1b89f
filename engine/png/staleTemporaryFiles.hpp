// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace pelmora {

// Removes from `folder` the named temporary files of ours (".pelmora-AbC123.tmp") that a batch
// killed outright (SIGKILL, a crash, power lost) left behind: those this user owns that no live
// process holds its lock on (atomicFile holds one while it writes) and that have not changed for
// a while, since a file only just made is locked a moment later. Anything else stays; a folder that
// cannot be listed is passed over.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace pelmora
