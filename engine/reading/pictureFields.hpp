// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "textTemplate.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pelmora {

// What a template's fields are filled from for one picture, besides its file's metadata.
struct pictureFacts {
    std::filesystem::path file;  // the picture's source file
    std::size_t position = 0;    // in the batch's listing, from 1
    int width = 0;
    int height = 0;
};

// The values of a template's fields for one picture (textTemplate::fill takes it as its
// fieldValues). The file's EXIF, XMP and IPTC are read once, by exiv2, when `readMetadata` says
// so; a file exiv2 cannot read has none. Values are the bytes as stored: they need not be UTF-8.
class pictureFields {
public:
    pictureFields(pictureFacts facts, bool readMetadata);

    std::optional<std::string> operator()(const templateField& field) const;

private:
    std::optional<std::string> plainValue(const templateField& field) const;
    std::string dateValue(const std::string& format) const;

    pictureFacts facts_;
    std::map<std::string, std::string, std::less<>> metadata_;  // by exiv2's key, first of each
};

}  // namespace pelmora
