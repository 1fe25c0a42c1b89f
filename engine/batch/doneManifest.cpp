// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/doneManifest.hpp"

#include "pelmoraError.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Remembers which files were made from which source bytes and settings, so that a later run can
// leave them alone. The constructor loads the manifests of the folder into one map and then opens
// this run's own for appending. isDone compares a file on disk with its entry in that map, while
// record adds to both the map and the manifest. Both take the source's key from their caller, and
// the settings key is fixed at construction. The file must already be in place when record is
// called, because its size and time are read from disk.
constexpr std::string_view manifestName = ".pelmora-done";

std::string escaped(const std::string& text) { return escapedBytes(text, "%", "%"); }

// Undoes the %XX escapes, and keeps a % that two hex digits don't follow as it stands: "%41%2"
// gives "A%2", as the second % has only one character after it.
std::string unescaped(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        unsigned value = 0;
        if (text[at] == '%' && at + 2 < text.size() &&
            std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16).ptr == text.data() + at + 3) {
            bytes += char(value);
            at += 2;
        } else {
            bytes += text[at];
        }
    }
    return bytes;
}

// Splits at every tab and keeps empty fields, so a field's position stays meaningful: "a", tab,
// tab, "b" gives three fields, and an empty line gives one empty field. The views point into
// `line` and last only as long as its text is unchanged.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// The whole text must be the number: "12x", an empty field or a value too large for the type gives
// nothing rather than a partial result.
template <typename number>
std::optional<number> numberIn(std::string_view text) {
    number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct fileState {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
};

// lstat doesn't follow links, so a symlink put in a result's place has no state and counts as not
// done. The time is one count of nanoseconds: 5 s and 7 ns become 5000000007.
std::optional<fileState> stateOf(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return fileState{std::uintmax_t(status.st_size),
                     std::int64_t(status.st_mtim.tv_sec) * 1000000000 + std::int64_t(status.st_mtim.tv_nsec)};
}

// Shard 2 of 4 gets ".pelmora-done-2-of-4"; isDoneManifestName must keep accepting whatever form
// is built here.
fs::path manifestOf(const fs::path& outputdir, const std::optional<batchShard>& shard) {
    std::string name(manifestName);
    if (shard) name += "-" + std::to_string(shard->index) + "-of-" + std::to_string(shard->count);
    return outputdir / name;
}

// What the placement sets beyond the first settings of the key, each only where it is not the
// default, so that the key of a batch without them stays what it was.
std::string lookKey(const watermarkPlacement& placement) {
    const watermarkPlacement plain;
    std::ostringstream key;
    if (placement.sizeBy != plain.sizeBy) key << "/by " << sizeByName(placement.sizeBy);
    if (placement.marginInPixels) key << "/px";
    // Presence is what counts, not the value: a vertical margin given as 0 still adds "/y 0", and
    // 12 in pixels adds "/y 12px".
    if (placement.marginY) key << "/y " << *placement.marginY << (placement.marginYInPixels ? "px" : "");
    if (placement.rotation != 0) key << "/turn " << placement.rotation;
    if (placement.tileGap) key << "/gap " << *placement.tileGap;
    if (placement.tileStagger) key << "/stagger";
    if (placement.blend != plain.blend) key << "/blend " << blendModeName(placement.blend);
    if (placement.keepColour) key << "/keep-colour";
    if (placement.colouring != plain.colouring) key << "/colouring " << int(placement.colouring);
    if (placement.outline) key << "/outline " << *placement.outline;
    if (placement.shadow) key << "/shadow";
    if (placement.plate) key << "/plate";
    if (placement.align) key << "/align " << textAlignName(*placement.align);
    return key.str();
}

}  // namespace

doneManifest::doneManifest(const fs::path& outputdir, const std::optional<batchShard>& shard, std::string settingsKey)
    : settings_(std::move(settingsKey)) {
    // A folder that can't be listed only ends the scan here; the constructor throws only if
    // opening its own manifest below fails.
    std::error_code error;
    for (fs::directory_iterator it(outputdir, error), end; !error && it != end; it.increment(error))
        if (isDoneManifestName(it->path().filename())) readManifest(it->path());
    const fs::path mine = manifestOf(outputdir, shard);
    // O_APPEND keeps the entries of earlier runs and puts each write at the file's current end.
    out_.reset(::open(mine.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!out_) throw cannotWrite(mine, describeErrno(errno));
}

// A line cut short by a killed batch, or one of another version, is passed over.
void doneManifest::readManifest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string_view> fields = fieldsOf(line);
        // A line cut inside its last number still has six fields, but the shortened time doesn't
        // match the file's, so that file is simply made again.
        if (fields.size() != 6) continue;
        const auto size = numberIn<std::uintmax_t>(fields[4]);
        const auto modified = numberIn<std::int64_t>(fields[5]);
        if (!size || !modified) continue;
        // A target recorded again replaces its earlier entry, so within one manifest the last line
        // counts.
        made_[unescaped(fields[0])] = {unescaped(fields[1]), std::string(fields[2]), std::string(fields[3]), *size,
                                       *modified};
    }
}

bool doneManifest::isDone(const std::string& target, const fs::path& written, const fs::path& source,
                          const std::string& key) const {
    // The disk is asked before the lock is taken, so lanes don't wait for each other's file
    // access.
    const std::optional<fileState> now = stateOf(written);
    if (!now) return false;
    const std::lock_guard lock(mutex_);
    const auto found = made_.find(target);
    if (found == made_.end()) return false;
    const made& was = found->second;
    // Times are compared for equality, not order: a file restored with an older time is made again
    // too.
    return was.source == source.native() && was.key == key && was.settings == settings_ && was.size == now->size &&
           was.modified == now->modified;
}

void doneManifest::record(const std::string& target, const fs::path& written, const fs::path& source,
                          const std::string& key) {
    const std::optional<fileState> now = stateOf(written);
    if (!now) return;
    // Names are escaped so that a tab or line break in one can't split the line. The two keys go
    // in as they are, being made of digits, hex letters and dashes. readManifest expects these six
    // fields in this order.
    const std::string line = escaped(target) + '\t' + escaped(source.native()) + '\t' + key + '\t' + settings_ + '\t' +
                             std::to_string(now->size) + '\t' + std::to_string(now->modified) + '\n';
    const std::lock_guard lock(mutex_);
    made_[target] = {source.native(), key, settings_, now->size, now->modified};
    // One write: appended whole, whatever else appends.
    if (::write(out_.get(), line.data(), line.size()) != ssize_t(line.size()))
        throw cannotWrite("the skip-done manifest", describeErrno(errno));
}

bool isDoneManifestName(const fs::path& name) {
    std::string_view text = name.native();
    if (!text.starts_with(manifestName)) return false;
    text.remove_prefix(manifestName.size());
    if (text.empty()) return true;
    // "-K-of-N"
    const std::size_t of = text.find("-of-");
    // For "-3-of-8" the text before "-of-" gives "3" and the text after it "8", so shardNamed is
    // asked about "3/8" and decides whether they name a shard.
    if (!text.starts_with('-') || of == std::string_view::npos) return false;
    return shardNamed(std::string(text.substr(1, of - 1)) + "/" + std::string(text.substr(of + 4))).has_value();
}

// Reads in blocks of 65536 bytes, so memory use doesn't grow with the file. An empty file gives
// "0-0-1", since CRC-32 starts at 0 and Adler-32 at 1.
std::string bytesKey(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw cannotRead(file, describeErrno(errno));
    std::array<char, 1 << 16> buffer{};
    uLong crc = crc32(0, nullptr, 0);
    uLong adler = adler32(0, nullptr, 0);
    std::uintmax_t size = 0;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read usually falls short and sets the stream's fail state, yet its bytes still
        // count: a file of 70000 bytes comes as 65536 and then 4464.
        const auto count = static_cast<uInt>(in.gcount());
        if (count == 0) break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), count);
        adler = adler32(adler, reinterpret_cast<const Bytef*>(buffer.data()), count);
        size += count;
    }
    if (in.bad()) throw cannotRead(file, describeErrno(errno));
    std::ostringstream key;
    // The size is written in decimal and both checksums in hex, as std::hex stays in force for
    // what follows it.
    key << size << '-' << std::hex << crc << '-' << adler;
    return key.str();
}

std::string settingsKey(const watermarkPlacement& placement, const outputSettings& output,
                        const fs::path& watermarkFile, const std::vector<markRequest>& moreMarks) {
    std::ostringstream key;
    // Any change to the order, separators or wording here changes the hash, and then every file
    // recorded earlier is made again. A text mark has no file, so bytesKey is called only for a
    // picture.
    key << (placement.size ? std::to_string(*placement.size) : "stretched") << '/'
        << watermarkPositionName(placement.position) << '/' << placement.margin << '/' << placement.opacity << '/'
        << placement.tile << '/' << escaped(placement.text) << '/' << escaped(placement.font) << '/'
        << int(placement.colour[0]) << ',' << int(placement.colour[1]) << ',' << int(placement.colour[2]) << '/'
        << outputFormatName(output.format) << '/' << output.quality << '/' << int(output.metadata) << '/'
        << output.copies << '/' << (placement.isText() ? "text" : bytesKey(watermarkFile));
    key << lookKey(placement);
    // The further marks enter in their given order, so swapping two different ones gives another
    // key.
    for (const markRequest& more : moreMarks) {
        const watermarkPlacement& p = more.placement;
        key << "/mark " << (p.size ? std::to_string(*p.size) : "stretched") << ' ' << watermarkPositionName(p.position)
            << ' ' << p.margin << ' ' << p.opacity << ' ' << p.tile << ' ' << escaped(p.text) << ' ' << escaped(p.font)
            << ' ' << int(p.colour[0]) << ',' << int(p.colour[1]) << ',' << int(p.colour[2]) << ' '
            << (p.isText() ? "text" : bytesKey(more.watermarkdir)) << lookKey(p);
    }
    // Publishing settings only where given, so that the plain batch's key stays what it was.
    if (output.maxSize) key << "/max " << sizeLimitText(*output.maxSize);
    for (const sizeLimit& size : output.renditions) key << "/rendition " << sizeLimitText(size);
    if (output.sharpen) key << "/sharpened";
    if (!output.namePattern.empty()) key << "/named " << escaped(output.namePattern);
    if (output.onConflict != conflictChoice::replace) key << "/marked";
    // The manifest holds the key's hash: the settings' words stay out of it.
    return std::to_string(shardHash(key.str()));
}

// The prefixes keep a copy and a result of the same relative name apart in the one map.
std::string copyTarget(const fs::path& name) { return "copy:" + name.native(); }
std::string resultTarget(const fs::path& name) { return "result:" + name.native(); }

}  // namespace pelmora
