// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "presetFile.hpp"

#include "pelmoraError.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// presetFileFor appends this and presetNames filters by it.
constexpr std::string_view presetExtension = ".toml";

// checkKnown refuses a key that is not listed, so a new placement key goes here and in markKeys,
// and is read in placementIn and written in placementTable. The array's size must grow with it: a
// size too large would leave empty entries.
constexpr std::array<std::string_view, 21> placementKeys{
    "size",   "position",         "margin",         "margin-in-pixels", "margin-y", "margin-y-in-pixels",
    "opacity", "tile",            "tile-gap",       "tile-stagger",     "size-by",  "rotation",
    "blend",  "text",             "font",           "colour",           "keep-colour", "shadow",
    "plate",  "outline",          "align"};
// A further mark's keys: a placement's, and its picture.
constexpr std::array<std::string_view, 22> markKeys{
    "size",   "position",         "margin",         "margin-in-pixels", "margin-y", "margin-y-in-pixels",
    "opacity", "tile",            "tile-gap",       "tile-stagger",     "size-by",  "rotation",
    "blend",  "text",             "font",           "colour",           "keep-colour", "shadow",
    "plate",  "outline",          "align",          "logo"};
// The keys outputIn reads and tableOf writes under [output].
constexpr std::array<std::string_view, 11> outputKeys{"copies",     "format",      "quality",    "recursive",
                                                      "metadata",   "max-size",    "sharpen",    "name",
                                                      "on-conflict", "renditions", "keep-going"};

// Serves both writing and, through metadataNamed, reading, so the two cannot come to spell a word
// differently.
std::string_view metadataWord(metadataKeeping keeping) {
    switch (keeping) {
        case metadataKeeping::all:
            return "all";
        case metadataKeeping::noGps:
            return "no-gps";
        case metadataKeeping::off:
            break;
    }
    return "off";
}

// Six digits and the closing zero fit in the eight characters: {255, 128, 0} becomes "ff8000", the
// form colourFrom reads back.
std::string colourText(const std::array<std::uint8_t, 3>& colour) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text.data();
}

// Reads one table's keys, each error naming the file and the key.
class presetReader {
public:
    // A missing section leaves table_ null, so each lookup finds nothing and the fallbacks apply.
    // The reader keeps a reference to `file` and a pointer into `table`; both must outlive it.
    presetReader(const fs::path& file, const toml::table& table, std::string_view section)
        : file_(file), section_(section), table_(table[section].as_table()) {}
    // One table of a list, named as `section` ("mark[1]").
    presetReader(const fs::path& file, const toml::table* table, std::string section)
        : file_(file), section_(std::move(section)), table_(table) {}

    // Never returns, which lets callers use a value right after testing it. A bad logo in the
    // second further mark is reported as "preset key mark[2].logo: ...".
    [[noreturn]] void refuse(std::string_view key, const std::string& why) const {
        throw cannotRead(file_, "preset key " + std::string(section_) + "." + std::string(key) + ": " + why);
    }

    // Takes the list as `auto` because the key arrays differ in length, and so in type. Run before
    // values are read, so a misspelt key is reported instead of quietly leaving its default.
    void checkKnown(const auto& known) const {
        if (!table_) return;
        for (const auto& [key, value] : *table_)
            if (std::find(known.begin(), known.end(), key.str()) == known.end())
                refuse(key.str(), "unknown key (a typing error?)");
    }

    const toml::node* find(std::string_view key) const { return table_ ? table_->get(key) : nullptr; }

    // Both limits are allowed values. A whole number such as 5 is accepted too, as toml++ converts
    // it to 5.0. The fallback is returned unchecked and is for an absent key only: a value of the
    // wrong type is refused, not replaced.
    double number(std::string_view key, double lowest, double highest, double fallback) const {
        const toml::node* node = find(key);
        if (!node) return fallback;
        const std::optional<double> value = node->value<double>();
        if (!value || *value < lowest || *value > highest)
            refuse(key, "expects a number from " + shortNumber(lowest) + " to " + shortNumber(highest));
        return *value;
    }

    bool flag(std::string_view key, bool fallback) const {
        const toml::node* node = find(key);
        if (!node) return fallback;
        // Testing the type first refuses `tile = 1`, which a converting read would accept as true.
        if (!node->is_boolean()) refuse(key, "expects true or false");
        return node->as_boolean()->get();
    }

    // An absent key gives nullopt and an empty text gives "", so callers can tell the two apart;
    // those that need not do so use value_or.
    std::optional<std::string> text(std::string_view key) const {
        const toml::node* node = find(key);
        if (!node) return std::nullopt;
        if (!node->is_string()) refuse(key, "expects a text in quotes");
        return node->as_string()->get();
    }

private:
    // Stream output drops trailing zeros: 100 reads "100" in a message, where std::to_string would
    // write "100.000000".
    static std::string shortNumber(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    const fs::path& file_;
    std::string section_;
    const toml::table* table_;
};

// Shared by the keys that take one word of a fixed set. `named` turns the word into its value or
// nullopt. `accepts` is used only in the message, so it must be kept in step with the words
// `named` knows.
template <typename T>
T wordIn(const presetReader& reader, std::string_view key, T fallback, std::optional<T> (*named)(std::string_view),
         const char* accepts) {
    const std::optional<std::string> word = reader.text(key);
    if (!word) return fallback;
    const std::optional<T> value = named(*word);
    if (!value) reader.refuse(key, std::string("expects one of ") + accepts + ", not \"" + *word + "\"");
    return *value;
}

// This and the small functions after it have the one signature wordIn takes a pointer to.
std::optional<watermarkPosition> positionNamed(std::string_view name) { return watermarkPositionNamed(name); }
std::optional<markSizeBy> sizeByWord(std::string_view name) { return sizeByNamed(name); }
std::optional<blendMode> blendWord(std::string_view name) { return blendModeNamed(name); }
std::optional<outputFormat> formatNamed(std::string_view name) { return outputFormatNamed(name); }
// The inverse of metadataWord: it compares the name with the word of each value, so a new value
// must be added to this list to be readable.
std::optional<metadataKeeping> metadataNamed(std::string_view name) {
    for (const metadataKeeping keeping : {metadataKeeping::off, metadataKeeping::all, metadataKeeping::noGps})
        if (metadataWord(keeping) == name) return keeping;
    return std::nullopt;
}

std::array<std::uint8_t, 3> colourFrom(const presetReader& reader, const std::string& text) {
    unsigned long value = 0;
    char* end = nullptr;
    // The length is tested first, and parsing must then reach the sixth character: "12345g" stops
    // at the fifth and is refused.
    if (text.size() == 6) value = std::strtoul(text.c_str(), &end, 16);
    if (text.size() != 6 || end != text.c_str() + 6)
        reader.refuse("colour", "expects RRGGBB in hex digits, auto, or auto:RRGGBB");
    // Each cast keeps the low eight bits: 0xff8000 gives 0xff, 0x80 and 0x00, so red is 255, green
    // 128 and blue 0.
    return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

// "rrggbb", "auto" (white or black) or "auto:rrggbb" (that colour or its complement).
void colourIn(const presetReader& reader, watermarkPlacement& placement) {
    const std::optional<std::string> text = reader.text("colour");
    if (!text) return;
    if (*text == "auto") {
        placement.colouring = colourChoice::blackOrWhite;
        return;
    }
    // For "auto:ff8000" the five characters of the prefix are cut off and "ff8000" is parsed. A
    // plain colour leaves `colouring` at its default.
    const bool given = text->starts_with("auto:");
    if (given) placement.colouring = colourChoice::givenOrComplement;
    placement.colour = colourFrom(reader, given ? text->substr(5) : *text);
}

// The inverse of colourIn. For blackOrWhite the stored colour is not written, since "auto" has no
// place for one.
std::string colourWord(const watermarkPlacement& placement) {
    switch (placement.colouring) {
        case colourChoice::blackOrWhite:
            return "auto";
        case colourChoice::givenOrComplement:
            return "auto:" + colourText(placement.colour);
        case colourChoice::fixed:
            break;
    }
    return colourText(placement.colour);
}

std::optional<textAlign> alignWord(std::string_view name) { return textAlignNamed(name); }

// What makes a mark readable on any picture: its outline and lines, and what lies beneath it.
void readableIn(const presetReader& reader, watermarkPlacement& placement) {
    placement.shadow = reader.flag("shadow", false);
    placement.plate = reader.flag("plate", false);
    // Looked up first so that an absent key leaves the outline unset, while `outline = 0` sets it
    // to 0. The fallback passed to number is therefore never used.
    if (reader.find("outline")) placement.outline = reader.number("outline", 0, largestOutlinePercent, 0);
    if (reader.find("align")) placement.align = wordIn(reader, "align", textAlign::center, alignWord, "left, center, right");
}

// The margins, each in percent of the shorter side or, where its flag says so, in pixels.
void marginsIn(const presetReader& reader, watermarkPlacement& placement) {
    // Read before the margin itself, because the flag decides whether the upper limit is the one
    // in pixels or the one in percent.
    placement.marginInPixels = reader.flag("margin-in-pixels", false);
    placement.margin = reader.number("margin", 0, placement.marginInPixels ? largestMarginPixels : largestMarginPercent,
                                     watermarkPlacement{}.margin);
    placement.marginYInPixels = reader.flag("margin-y-in-pixels", false);
    // Without the key marginY stays unset, which is different from a margin of 0. The flag alone
    // is refused when true, as it would have no number to apply to; when false it passes.
    if (reader.find("margin-y"))
        placement.marginY = reader.number(
            "margin-y", 0, placement.marginYInPixels ? largestMarginPixels : largestMarginPercent, 0);
    else if (placement.marginYInPixels)
        reader.refuse("margin-y-in-pixels", "needs margin-y, the margin at the top and bottom");
}

// How the mark looks beyond its size and place: the side it is sized by, its turn, the tiles'
// gaps and rows, how its colours meet the picture's.
void lookIn(const presetReader& reader, watermarkPlacement& placement) {
    placement.sizeBy = wordIn(reader, "size-by", markSizeBy::fit, sizeByWord, "fit, shorter, longer, width, height");
    placement.rotation = reader.number("rotation", -largestRotationDegrees, largestRotationDegrees, 0);
    // Left unset when absent, so that refuseUnused can tell a gap that was asked for from none.
    if (reader.find("tile-gap")) placement.tileGap = reader.number("tile-gap", 0, largestTileGapPercent, 0);
    placement.tileStagger = reader.flag("tile-stagger", false);
    placement.blend = wordIn(reader, "blend", blendMode::normal, blendWord, "normal, multiply, screen, overlay");
}

// A value the batch would pass over in silence is refused, as on the command line.
void refuseUnused(const presetReader& reader, const watermarkPlacement& placement) {
    if (placement.rotation != 0 && !placement.sizeInEffect())
        reader.refuse("rotation", "needs size, the size of the turned watermark");
    // tileGap counts as given even when it is 0, so `tile-gap = 0` without tiles is refused too.
    // With both keys present the message names tile-gap.
    if ((placement.tileGap || placement.tileStagger) && !placement.tile)
        reader.refuse(placement.tileGap ? "tile-gap" : "tile-stagger", "is only for tiles (tile = true)");
}

// Reads one table into a placement: unknown keys are refused first, then each key is read with its
// range, and refuseUnused comes last because it compares values read by the steps before it.
// `further` admits the key "logo" as well, which marksIn reads itself.
watermarkPlacement placementIn(const presetReader& reader, bool further = false) {
    const watermarkPlacement defaults;
    watermarkPlacement placement;
    if (further)
        reader.checkKnown(markKeys);
    else
        reader.checkKnown(placementKeys);
    // The smallest size is above 0, so 0 cannot stand for "no size"; leaving the key out does
    // that.
    if (reader.find("size")) placement.size = reader.number("size", 0.001, largestSizePercent, 0);
    placement.position = wordIn(reader, "position", defaults.position, positionNamed,
                                "top-left, top, top-right, left, center, right, bottom-left, bottom, bottom-right, auto");
    marginsIn(reader, placement);
    placement.opacity = reader.number("opacity", 0, largestOpacityPercent, defaults.opacity);
    placement.tile = reader.flag("tile", defaults.tile);
    placement.text = reader.text("text").value_or("");
    placement.font = reader.text("font").value_or("");
    colourIn(reader, placement);
    placement.keepColour = reader.flag("keep-colour", defaults.keepColour);
    lookIn(reader, placement);
    readableIn(reader, placement);
    refuseUnused(reader, placement);
    return placement;
}

// An absent key gives an empty list. The order of the file is kept, and one bad entry refuses the
// whole preset.
std::vector<sizeLimit> renditionsIn(const presetReader& reader) {
    const toml::node* node = reader.find("renditions");
    if (!node) return {};
    const toml::array* sizes = node->as_array();
    if (!sizes) reader.refuse("renditions", "expects a list of sizes, [\"2048\", \"1024\"]");
    std::vector<sizeLimit> renditions;
    for (const toml::node& size : *sizes) {
        // An entry that is not a text, such as 2048 without quotes, gives nullopt here and is
        // refused below with the same message as a malformed size.
        const std::optional<std::string> text = size.value<std::string>();
        const std::optional<sizeLimit> limit = text ? sizeLimitIn(*text) : std::nullopt;
        if (!limit) reader.refuse("renditions", "expects sizes \"N\" or \"WxH\" in pixels");
        renditions.push_back(*limit);
    }
    return renditions;
}

// Keys left out take the values of a default outputSettings, so a preset need only name what it
// changes.
outputSettings outputIn(const presetReader& reader) {
    const outputSettings defaults;
    outputSettings output;
    reader.checkKnown(outputKeys);
    output.copies = reader.flag("copies", defaults.copies);
    output.format = wordIn(reader, "format", defaults.format, formatNamed, "png, jpeg, webp, avif, same");
    // The range is checked before the cast, which then drops any fraction: 82.5 becomes 82.
    output.quality = int(reader.number("quality", lowestQuality, highestQuality, defaults.quality));
    output.recursive = reader.flag("recursive", defaults.recursive);
    output.metadata = wordIn(reader, "metadata", defaults.metadata, metadataNamed, "off, all, no-gps");
    if (const auto limit = reader.text("max-size")) {
        output.maxSize = sizeLimitIn(*limit);
        // The key was present, so an unset limit here can only mean that its text did not parse.
        if (!output.maxSize) reader.refuse("max-size", "expects \"N\" or \"WxH\" in pixels, not \"" + *limit + "\"");
    }
    output.renditions = renditionsIn(reader);
    output.sharpen = reader.flag("sharpen", defaults.sharpen);
    output.namePattern = reader.text("name").value_or("");
    output.onConflict = wordIn(reader, "on-conflict", defaults.onConflict, conflictChoiceNamed, "replace, skip, unique");
    output.keepGoing = reader.flag("keep-going", defaults.keepGoing);
    return output;
}

// The inverse of placementIn: the keys and words written here must be ones it accepts. Plain
// values are written even when they equal the defaults, so a saved preset keeps its meaning for
// them if a default changes.
toml::table placementTable(const watermarkPlacement& p) {
    toml::table placement{{"position", std::string(watermarkPositionName(p.position))},
                          {"margin", p.margin},
                          {"opacity", p.opacity},
                          {"tile", p.tile},
                          {"text", p.text},
                          {"font", p.font},
                          {"colour", colourWord(p)},
                          {"keep-colour", p.keepColour},
                          {"margin-in-pixels", p.marginInPixels},
                          {"size-by", std::string(sizeByName(p.sizeBy))},
                          {"rotation", p.rotation},
                          {"tile-stagger", p.tileStagger},
                          {"blend", std::string(blendModeName(p.blend))}};
    // An unset size has no number to stand for it, so the key is left out.
    if (p.size) placement.insert("size", *p.size);
    // The flag is written only along with its margin: marginsIn refuses `margin-y-in-pixels =
    // true` on its own, so writing it alone could make a preset that cannot be read back.
    if (p.marginY) {
        placement.insert("margin-y", *p.marginY);
        placement.insert("margin-y-in-pixels", p.marginYInPixels);
    }
    if (p.tileGap) placement.insert("tile-gap", *p.tileGap);
    // Only where set, so a preset without them reads as it did.
    if (p.shadow) placement.insert("shadow", true);
    if (p.plate) placement.insert("plate", true);
    if (p.outline) placement.insert("outline", *p.outline);
    if (p.align) placement.insert("align", std::string(textAlignName(*p.align)));
    return placement;
}

// Builds the document that presetFromText takes apart: [placement], [output] and, if there are
// further marks, a [[mark]] list in their order.
toml::table tableOf(const presetOptions& preset) {
    const toml::table placement = placementTable(preset.placement);
    const outputSettings& o = preset.output;
    toml::table output{{"copies", o.copies},
                       {"format", std::string(outputFormatName(o.format))},
                       {"quality", o.quality},
                       {"recursive", o.recursive},
                       {"metadata", std::string(metadataWord(o.metadata))},
                       {"sharpen", o.sharpen},
                       {"name", o.namePattern},
                       {"on-conflict", std::string(conflictChoiceName(o.onConflict))},
                       {"keep-going", o.keepGoing}};
    if (o.maxSize) output.insert("max-size", sizeLimitText(*o.maxSize));
    // Left out when empty; renditionsIn reads the missing key as an empty list.
    if (!o.renditions.empty()) {
        toml::array sizes;
        for (const sizeLimit& size : o.renditions) sizes.push_back(sizeLimitText(size));
        output.insert("renditions", sizes);
    }
    toml::table whole{{"placement", placement}, {"output", output}};
    if (!preset.moreMarks.empty()) {
        toml::array marks;
        for (const markRequest& mark : preset.moreMarks) {
            toml::table table = placementTable(mark.placement);
            // A text mark gets no logo, because marksIn refuses a mark with both.
            if (!mark.placement.isText()) table.insert("logo", mark.watermarkdir.string());
            marks.push_back(std::move(table));
        }
        whole.insert("mark", std::move(marks));
    }
    return whole;
}

// The further marks, [[mark]] tables each with a text or a logo.
std::vector<markRequest> marksIn(const fs::path& file, const toml::table& table) {
    const toml::node* node = table.get("mark");
    if (!node) return {};
    const toml::array* list = node->as_array();
    // Checked for the whole list at once, so as_table below cannot give null.
    if (!list || !list->is_array_of_tables())
        throw cannotRead(file, "preset key mark: expects [[mark]] tables, one for each further mark");
    std::vector<markRequest> marks;
    for (const toml::node& each : *list) {
        // Numbered from 1 for the messages: while the first table is read `marks` is still empty,
        // so it is called mark[1].
        const presetReader reader(file, each.as_table(), "mark[" + std::to_string(marks.size() + 1) + "]");
        markRequest mark{reader.text("logo").value_or(""), placementIn(reader, true)};
        // The two sides are equal in just the two wrong cases: a text with a logo (true and true)
        // and neither of them (false and false). The message names the logo in the first case and
        // the text in the second.
        if (mark.placement.isText() == !mark.watermarkdir.empty())
            reader.refuse(mark.placement.isText() ? "logo" : "text", "a mark has a text or a logo, one of them");
        marks.push_back(std::move(mark));
    }
    return marks;
}

}  // namespace

// `file` only names the source in messages and is not opened here. The checks go from coarse to
// fine: syntax, section names, keys and values of each section, and last the rules for whole
// placements and settings.
presetOptions presetFromText(const std::string& text, const fs::path& file) {
    toml::table table;
    try {
        table = toml::parse(text, file.string());
    } catch (const toml::parse_error& error) {
        const auto line = error.source().begin.line;
        throw cannotRead(file, "preset line " + std::to_string(line) + ": " + std::string(error.description()));
    }
    // Sections are checked here because a presetReader sees only the keys inside its own table; a
    // misspelt [ouput] would otherwise leave the defaults in force without a word.
    for (const auto& [key, value] : table)
        if (key.str() != "placement" && key.str() != "output" && key.str() != "mark")
            throw cannotRead(file, "preset key " + std::string(key.str()) + ": unknown (the sections are "
                                                                            "[placement], [output] and [[mark]])");
    // Braces evaluate in order, so with several mistakes the one in [placement] is reported before
    // one in [output], and marks come last.
    presetOptions preset{placementIn(presetReader(file, table, "placement")),
                         outputIn(presetReader(file, table, "output")), marksIn(file, table)};
    // These checks are not told the file, so their message is wrapped to name it. The readers
    // above already name it and stay outside the try, or it would appear twice.
    try {
        checkPlacement(preset.placement);
        for (const markRequest& mark : preset.moreMarks) checkPlacement(mark.placement);
        checkOutputSettings(preset.output);
    } catch (const pelmoraError& error) {
        throw cannotRead(file, std::string("preset: ") + error.what());
    }
    return preset;
}

// An empty file is not a read error: it goes on as an empty text, a preset with no keys.
presetOptions readPreset(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // errno is read at once, before another call can change it.
    if (!in) throw cannotRead(file, describeErrno(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw cannotRead(file, describeErrno(errno));
    return presetFromText(text.str(), file);
}

// The TOML alone, without the heading comment that writePreset puts before it.
std::string presetText(const presetOptions& preset) {
    std::ostringstream text;
    text << tableOf(preset) << '\n';
    return text.str();
}

void writePreset(const fs::path& file, const presetOptions& preset) {
    std::ostringstream text;
    text << "# A Pelmora preset: the options of a batch, read by the window and by pelmora-cli --preset.\n"
         << presetText(preset);
    // Appended to the full name, so "a.toml" is written as "a.toml.new" in the same folder. That
    // keeps both on one file system, which rename needs to replace the old preset in one step;
    // until then the old one stays as it was.
    const fs::path temporary = fs::path(file.native() + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Pushes out buffered bytes, so that a full disk shows in the stream's state before the
        // test below.
        out.flush();
        if (!out) {
            std::error_code ignored;
            // A failed removal is ignored, so that the write failure is the one reported.
            fs::remove(temporary, ignored);
            throw cannotWrite(file, "the preset could not be written");
        }
    }
    std::error_code error;
    // The stream was closed at the end of the block above, so the file is complete before it takes
    // the final name.
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        throw cannotWrite(file, describeErrno(error.value()));
    }
}

fs::path presetFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts, as the XDG base directory rules ask; an empty or relative
    // value falls through to HOME.
    if (config && *config == '/') return fs::path(config) / "pelmora" / "presets";
    const char* home = std::getenv("HOME");
    // Without HOME the folder lies under the current directory.
    return fs::path(home ? home : ".") / ".config" / "pelmora" / "presets";
}

fs::path presetFileFor(const std::string& nameOrFile) {
    if (nameOrFile.empty()) throw pelmoraError("no preset named");
    // A slash or the extension marks a file: "summer" becomes summer.toml in the preset folder,
    // while "summer.toml" and "./summer" are taken as paths as they stand. The length test makes a
    // bare ".toml" a name, not a file.
    const bool isFile = nameOrFile.find('/') != std::string::npos ||
                        (nameOrFile.size() > presetExtension.size() && nameOrFile.ends_with(presetExtension));
    if (isFile) return nameOrFile;
    return presetFolder() / (nameOrFile + std::string(presetExtension));
}

std::vector<std::string> presetNames() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed, a preset folder that does not exist yet gives an empty list
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(presetFolder(), error)) {
        const fs::path& path = entry.path();
        // The stem drops the extension: summer.toml is listed as "summer", the form presetFileFor
        // turns back into the path.
        if (path.extension() == presetExtension && entry.is_regular_file(error)) names.push_back(path.stem().string());
    }
    // Directory order is unspecified, so sorting keeps the list steady from call to call; the
    // comparison is by bytes, which puts capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pelmora
