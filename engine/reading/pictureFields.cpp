// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pictureFields.hpp"

#include <exiv2/exiv2.hpp>

#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <sys/stat.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

std::mutex xmpToolkit;

void lockXmp(void* /*data*/, bool lock) {
    if (lock)
        xmpToolkit.lock();
    else
        xmpToolkit.unlock();
}

// Once per process: exiv2 is quiet (a damaged tag is a missing field, not a warning), and its XMP
// toolkit is shared by lanes reading beside each other.
void startExiv2() {
    static std::once_flag started;
    std::call_once(started, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

std::string withoutTrailingNuls(std::string text) {
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

// Text tags as stored; numbers as exiv2 prints them for people ("F2.8", "1/250 s").
std::string exifValue(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& all) {
    if (datum.typeId() == Exiv2::asciiString) return withoutTrailingNuls(datum.toString());
    return datum.print(&all);
}

// A list (dc.creator) joined with commas; a text in several languages (dc.rights) in its default one.
std::string xmpValue(const Exiv2::Xmpdatum& datum) {
    if (datum.typeId() == Exiv2::langAlt) return datum.value().toString(0);
    if (datum.typeId() != Exiv2::xmpBag && datum.typeId() != Exiv2::xmpSeq && datum.typeId() != Exiv2::xmpAlt)
        return datum.toString();
    std::string joined;
    for (long i = 0; i < datum.count(); ++i) joined += (i ? ", " : "") + datum.value().toString(i);
    return joined;
}

using metadataMap = std::map<std::string, std::string, std::less<>>;

void addValue(metadataMap& values, const std::string& key, const std::string& value) {
    // A repeated IPTC dataset (Keywords) is a list.
    auto [at, added] = values.try_emplace(key, value);
    if (!added && key.starts_with("Iptc.")) at->second += ", " + value;
}

metadataMap readMetadataOf(const fs::path& file) {
    startExiv2();
    metadataMap values;
    try {
        const auto image = Exiv2::ImageFactory::open(file.native());
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const Exiv2::Exifdatum& datum : exif) values.try_emplace(datum.key(), exifValue(datum, exif));
        for (const Exiv2::Xmpdatum& datum : image->xmpData()) values.try_emplace(datum.key(), xmpValue(datum));
        for (const Exiv2::Iptcdatum& datum : image->iptcData()) addValue(values, datum.key(), datum.toString());
    } catch (const std::exception&) {
        // exiv2 does not know the format, or the file is damaged: the picture has no such fields.
    }
    return values;
}

// EXIF's "2024:05:06 14:03:22".
std::optional<std::tm> exifTime(const std::string& text) {
    std::tm time{};
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                    &time.tm_hour, &time.tm_min, &time.tm_sec) != 6)
        return std::nullopt;
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    time.tm_isdst = -1;
    std::mktime(&time);  // fills in the day of the week and of the year
    return time;
}

std::optional<std::tm> modificationTime(const fs::path& file) {
    struct stat facts {};
    std::tm time{};
    if (::stat(file.c_str(), &facts) != 0 || !::localtime_r(&facts.st_mtime, &time)) return std::nullopt;
    return time;
}

// The folder's own name, also for "." and paths ending in a separator.
std::string folderName(const fs::path& file) {
    fs::path folder = fs::absolute(file).parent_path().lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    return folder.filename().string();
}

}  // namespace

pictureFields::pictureFields(pictureFacts facts, bool readMetadata) : facts_(std::move(facts)) {
    if (readMetadata) metadata_ = readMetadataOf(facts_.file);
}

std::optional<std::string> pictureFields::operator()(const templateField& field) const {
    if (field.name == "date") return dateValue(field.argument.empty() ? "%Y-%m-%d" : field.argument);
    if (!field.readsMetadata()) return plainValue(field);
    for (const std::string& key : metadataKeysOf(field))
        if (const auto found = metadata_.find(key); found != metadata_.end()) return found->second;
    return std::nullopt;
}

std::optional<std::string> pictureFields::plainValue(const templateField& field) const {
    const fs::path name = facts_.file.filename();
    if (field.name == "name") return name.string();
    if (field.name == "stem") return name.stem().string();
    if (field.name == "ext") {
        const std::string extension = name.extension().string();
        return extension.empty() ? extension : extension.substr(1);
    }
    if (field.name == "folder") return folderName(facts_.file);
    if (field.name == "n") return std::to_string(facts_.position);
    if (field.name == "width") return std::to_string(facts_.width);
    if (field.name == "height") return std::to_string(facts_.height);
    return std::nullopt;
}

std::string pictureFields::dateValue(const std::string& format) const {
    const auto taken = metadata_.find("Exif.Photo.DateTimeOriginal");
    std::optional<std::tm> time = taken != metadata_.end() ? exifTime(taken->second) : std::nullopt;
    if (!time) time = modificationTime(facts_.file);
    if (!time) return "";
    std::array<char, 512> text{};
    return {text.data(), std::strftime(text.data(), text.size(), format.c_str(), &*time)};
}

}  // namespace pelmora
