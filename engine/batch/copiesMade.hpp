#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace pelmora {

// The PNG copies the conversion pass wrote in this batch, by bare name, with the source each was
// made from. The watermark pass decodes a copy's pixels from its source again, which is quicker
// than reading the copy back and gives the same pixels.
class copiesMade {
public:
    void record(const std::filesystem::path& copy, const std::filesystem::path& source) {
        sources_.insert_or_assign(copy, source);
    }
    // The source `name` was copied from in this batch; nothing when it is not such a copy.
    std::optional<std::filesystem::path> sourceOf(const std::filesystem::path& name) const {
        const auto found = sources_.find(name);
        if (found == sources_.end()) return std::nullopt;
        return found->second;
    }

    // Every copy recorded, by name.
    std::vector<std::filesystem::path> names() const {
        std::vector<std::filesystem::path> copies;
        for (const auto& [copy, source] : sources_) copies.push_back(copy);
        return copies;
    }

private:
    std::map<std::filesystem::path, std::filesystem::path> sources_;
};

}  // namespace pelmora
