// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/fileState.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace pelmora {

// The PNG copies the conversion pass wrote in this batch, by bare name, with the source each was
// made from and the state that source was in when it was read. The watermark pass decodes a
// copy's pixels from its source again, which is quicker than reading the copy back and gives the
// same pixels, as long as the source is still in that state.
class copiesMade {
public:
    void record(const std::filesystem::path& copy, const std::filesystem::path& source,
                const std::optional<fileState>& sourceRead) {
        sources_.insert_or_assign(copy, source);
        states_.insert_or_assign(copy, sourceRead);
    }
    // The source `name` was copied from in this batch; nothing when it is not such a copy.
    std::optional<std::filesystem::path> sourceOf(const std::filesystem::path& name) const {
        const auto found = sources_.find(name);
        if (found == sources_.end()) return std::nullopt;
        return found->second;
    }

    // The state the source of the copy `name` was in when the copy was made.
    std::optional<fileState> sourceStateOf(const std::filesystem::path& name) const {
        const auto found = states_.find(name);
        return found == states_.end() ? std::nullopt : found->second;
    }

    // Every copy recorded, by name.
    std::vector<std::filesystem::path> names() const {
        std::vector<std::filesystem::path> copies;
        for (const auto& [copy, source] : sources_) copies.push_back(copy);
        return copies;
    }

private:
    std::map<std::filesystem::path, std::filesystem::path> sources_;
    std::map<std::filesystem::path, std::optional<fileState>> states_;
};

}  // namespace pelmora
