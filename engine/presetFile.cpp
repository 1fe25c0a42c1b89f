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

constexpr std::string_view presetExtension = ".toml";

constexpr std::array<std::string_view, 19> placementKeys{
    "size",   "position", "margin",       "opacity", "tile",        "text",   "font",  "colour",  "size-by", "margin-y",
    "rotate", "tile-gap", "tile-stagger", "blend",   "keep-colour", "shadow", "plate", "outline", "align"};
// A further mark's keys: a placement's, and its picture.
constexpr std::array<std::string_view, 20> markKeys{
    "size",   "position", "margin",       "opacity", "tile",        "text",   "font",  "colour",  "size-by", "margin-y",
    "rotate", "tile-gap", "tile-stagger", "blend",   "keep-colour", "shadow", "plate", "outline", "align",   "logo"};
constexpr std::array<std::string_view, 10> outputKeys{"copies",   "format",  "quality", "recursive",   "metadata",
                                                      "max-size", "sharpen", "name",    "on-conflict", "renditions"};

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

std::string colourText(const std::array<std::uint8_t, 3>& colour) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text.data();
}

// Reads one table's keys, each error naming the file and the key.
class presetReader {
public:
    presetReader(const fs::path& file, const toml::table& table, std::string_view section)
        : file_(file), section_(section), table_(table[section].as_table()) {}
    // One table of a list, named as `section` ("mark[1]").
    presetReader(const fs::path& file, const toml::table* table, std::string section)
        : file_(file), section_(std::move(section)), table_(table) {}

    [[noreturn]] void refuse(std::string_view key, const std::string& why) const {
        throw cannotRead(file_, "preset key " + std::string(section_) + "." + std::string(key) + ": " + why);
    }

    void checkKnown(const auto& known) const {
        if (!table_) return;
        for (const auto& [key, value] : *table_)
            if (std::find(known.begin(), known.end(), key.str()) == known.end())
                refuse(key.str(), "unknown key (a typing error?)");
    }

    const toml::node* find(std::string_view key) const { return table_ ? table_->get(key) : nullptr; }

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
        if (!node->is_boolean()) refuse(key, "expects true or false");
        return node->as_boolean()->get();
    }

    std::optional<std::string> text(std::string_view key) const {
        const toml::node* node = find(key);
        if (!node) return std::nullopt;
        if (!node->is_string()) refuse(key, "expects a text in quotes");
        return node->as_string()->get();
    }

private:
    static std::string shortNumber(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    const fs::path& file_;
    std::string section_;
    const toml::table* table_;
};

template <typename T>
T wordIn(const presetReader& reader, std::string_view key, T fallback, std::optional<T> (*named)(std::string_view),
         const char* accepts) {
    const std::optional<std::string> word = reader.text(key);
    if (!word) return fallback;
    const std::optional<T> value = named(*word);
    if (!value) reader.refuse(key, std::string("expects one of ") + accepts + ", not \"" + *word + "\"");
    return *value;
}

std::optional<watermarkPosition> positionNamed(std::string_view name) { return watermarkPositionNamed(name); }
std::optional<outputFormat> formatNamed(std::string_view name) { return outputFormatNamed(name); }
std::optional<metadataKeeping> metadataNamed(std::string_view name) {
    for (const metadataKeeping keeping : {metadataKeeping::off, metadataKeeping::all, metadataKeeping::noGps})
        if (metadataWord(keeping) == name) return keeping;
    return std::nullopt;
}

std::array<std::uint8_t, 3> colourFrom(const presetReader& reader, const std::string& text) {
    unsigned long value = 0;
    char* end = nullptr;
    if (text.size() == 6) value = std::strtoul(text.c_str(), &end, 16);
    if (text.size() != 6 || end != text.c_str() + 6)
        reader.refuse("colour", "expects RRGGBB in hex digits, auto, or auto:RRGGBB");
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
    const bool given = text->starts_with("auto:");
    if (given) placement.colouring = colourChoice::givenOrComplement;
    placement.colour = colourFrom(reader, given ? text->substr(5) : *text);
}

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

// A margin as a number (percent) or "40px".
struct marginValue {
    double value;
    bool pixels;
};

std::optional<marginValue> marginIn(const presetReader& reader, std::string_view key) {
    const toml::node* node = reader.find(key);
    if (!node) return std::nullopt;
    if (const std::optional<double> percent = node->value<double>()) {
        if (*percent < 0 || *percent > largestMarginPercent) reader.refuse(key, "expects a number from 0 to 50");
        return marginValue{*percent, false};
    }
    const std::optional<std::string> text = node->value<std::string>();
    double pixels = -1;
    if (text && text->ends_with("px")) {
        char* end = nullptr;
        const std::string digits = text->substr(0, text->size() - 2);
        pixels = std::strtod(digits.c_str(), &end);
        if (digits.empty() || end != digits.c_str() + digits.size()) pixels = -1;
    }
    if (pixels < 0 || pixels > largestMarginPixels)
        reader.refuse(key, "expects a percentage from 0 to 50, or pixels from 0 to 100000 as \"40px\"");
    return marginValue{pixels, true};
}

std::optional<markSizeBy> sizeByWord(std::string_view name) { return sizeByNamed(name); }
std::optional<blendMode> blendWord(std::string_view name) { return blendModeNamed(name); }
std::optional<textAlign> alignWord(std::string_view name) { return textAlignNamed(name); }

// The settings that make a mark alike on every picture and readable on any.
void lookIn(const presetReader& reader, watermarkPlacement& placement) {
    const watermarkPlacement defaults;
    placement.sizeBy = wordIn(reader, "size-by", defaults.sizeBy, sizeByWord, "fit, shorter, longer, width, height");
    if (const auto y = marginIn(reader, "margin-y")) {
        placement.marginY = y->value;
        placement.marginYInPixels = y->pixels;
    }
    placement.rotation = reader.number("rotate", -largestRotationDegrees, largestRotationDegrees, 0);
    if (reader.find("tile-gap")) placement.tileGap = reader.number("tile-gap", 0, largestTileGapPercent, 0);
    placement.tileStagger = reader.flag("tile-stagger", false);
    placement.blend = wordIn(reader, "blend", defaults.blend, blendWord, "normal, multiply, screen, overlay");
    placement.keepColour = reader.flag("keep-colour", false);
    placement.shadow = reader.flag("shadow", false);
    placement.plate = reader.flag("plate", false);
    if (reader.find("outline")) placement.outline = reader.number("outline", 0, largestOutlinePercent, 0);
    if (reader.find("align")) placement.align = wordIn(reader, "align", textAlign::center, alignWord, "left, center, right");
}

watermarkPlacement placementIn(const presetReader& reader, bool further = false) {
    const watermarkPlacement defaults;
    watermarkPlacement placement;
    if (further)
        reader.checkKnown(markKeys);
    else
        reader.checkKnown(placementKeys);
    if (reader.find("size")) placement.size = reader.number("size", 0.001, largestSizePercent, 0);
    placement.position = wordIn(reader, "position", defaults.position, positionNamed,
                                "top-left, top, top-right, left, center, right, bottom-left, bottom, bottom-right, auto");
    if (const auto margin = marginIn(reader, "margin")) {
        placement.margin = margin->value;
        placement.marginInPixels = margin->pixels;
    }
    placement.opacity = reader.number("opacity", 0, largestOpacityPercent, defaults.opacity);
    placement.tile = reader.flag("tile", defaults.tile);
    placement.text = reader.text("text").value_or("");
    placement.font = reader.text("font").value_or("");
    colourIn(reader, placement);
    lookIn(reader, placement);
    return placement;
}

std::vector<sizeLimit> renditionsIn(const presetReader& reader) {
    const toml::node* node = reader.find("renditions");
    if (!node) return {};
    const toml::array* sizes = node->as_array();
    if (!sizes) reader.refuse("renditions", "expects a list of sizes, [\"2048\", \"1024\"]");
    std::vector<sizeLimit> renditions;
    for (const toml::node& size : *sizes) {
        const std::optional<std::string> text = size.value<std::string>();
        const std::optional<sizeLimit> limit = text ? sizeLimitIn(*text) : std::nullopt;
        if (!limit) reader.refuse("renditions", "expects sizes \"N\" or \"WxH\" in pixels");
        renditions.push_back(*limit);
    }
    return renditions;
}

outputSettings outputIn(const presetReader& reader) {
    const outputSettings defaults;
    outputSettings output;
    reader.checkKnown(outputKeys);
    output.copies = reader.flag("copies", defaults.copies);
    output.format = wordIn(reader, "format", defaults.format, formatNamed, "png, jpeg, webp, avif, same");
    output.quality = int(reader.number("quality", lowestQuality, highestQuality, defaults.quality));
    output.recursive = reader.flag("recursive", defaults.recursive);
    output.metadata = wordIn(reader, "metadata", defaults.metadata, metadataNamed, "off, all, no-gps");
    if (const auto limit = reader.text("max-size")) {
        output.maxSize = sizeLimitIn(*limit);
        if (!output.maxSize) reader.refuse("max-size", "expects \"N\" or \"WxH\" in pixels, not \"" + *limit + "\"");
    }
    output.renditions = renditionsIn(reader);
    output.sharpen = reader.flag("sharpen", defaults.sharpen);
    output.namePattern = reader.text("name").value_or("");
    output.onConflict = wordIn(reader, "on-conflict", defaults.onConflict, conflictChoiceNamed, "replace, skip, unique");
    return output;
}

// A margin as a preset holds it: a number of percent, or "40px".
void insertMargin(toml::table& table, std::string_view key, double value, bool pixels) {
    if (!pixels) {
        table.insert(key, value);
        return;
    }
    std::ostringstream text;
    text << value << "px";
    table.insert(key, text.str());
}

toml::table placementTable(const watermarkPlacement& p) {
    const watermarkPlacement plain;
    toml::table placement{{"position", std::string(watermarkPositionName(p.position))},
                          {"opacity", p.opacity},
                          {"tile", p.tile},
                          {"text", p.text},
                          {"font", p.font},
                          {"colour", colourWord(p)}};
    insertMargin(placement, "margin", p.margin, p.marginInPixels);
    if (p.size) placement.insert("size", *p.size);
    // The settings beyond the first ones only where set, so a plain preset reads as it did.
    if (p.sizeBy != plain.sizeBy) placement.insert("size-by", std::string(sizeByName(p.sizeBy)));
    if (p.marginY) insertMargin(placement, "margin-y", *p.marginY, p.marginYInPixels);
    if (p.rotation != 0) placement.insert("rotate", p.rotation);
    if (p.tileGap) placement.insert("tile-gap", *p.tileGap);
    if (p.tileStagger) placement.insert("tile-stagger", true);
    if (p.blend != plain.blend) placement.insert("blend", std::string(blendModeName(p.blend)));
    if (p.keepColour) placement.insert("keep-colour", true);
    if (p.shadow) placement.insert("shadow", true);
    if (p.plate) placement.insert("plate", true);
    if (p.outline) placement.insert("outline", *p.outline);
    if (p.align) placement.insert("align", std::string(textAlignName(*p.align)));
    return placement;
}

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
                       {"on-conflict", std::string(conflictChoiceName(o.onConflict))}};
    if (o.maxSize) output.insert("max-size", sizeLimitText(*o.maxSize));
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
    if (!list || !list->is_array_of_tables())
        throw cannotRead(file, "preset key mark: expects [[mark]] tables, one for each further mark");
    std::vector<markRequest> marks;
    for (const toml::node& each : *list) {
        const presetReader reader(file, each.as_table(), "mark[" + std::to_string(marks.size() + 1) + "]");
        markRequest mark{reader.text("logo").value_or(""), placementIn(reader, true)};
        if (mark.placement.isText() == !mark.watermarkdir.empty())
            reader.refuse(mark.placement.isText() ? "logo" : "text", "a mark has a text or a logo, one of them");
        marks.push_back(std::move(mark));
    }
    return marks;
}

}  // namespace

presetOptions presetFromText(const std::string& text, const fs::path& file) {
    toml::table table;
    try {
        table = toml::parse(text, file.string());
    } catch (const toml::parse_error& error) {
        const auto line = error.source().begin.line;
        throw cannotRead(file, "preset line " + std::to_string(line) + ": " + std::string(error.description()));
    }
    for (const auto& [key, value] : table)
        if (key.str() != "placement" && key.str() != "output" && key.str() != "mark")
            throw cannotRead(file, "preset key " + std::string(key.str()) + ": unknown (the sections are "
                                                                            "[placement], [output] and [[mark]])");
    presetOptions preset{placementIn(presetReader(file, table, "placement")),
                         outputIn(presetReader(file, table, "output")), marksIn(file, table)};
    try {
        checkPlacement(preset.placement);
        for (const markRequest& mark : preset.moreMarks) checkPlacement(mark.placement);
        checkOutputSettings(preset.output);
    } catch (const pelmoraError& error) {
        throw cannotRead(file, std::string("preset: ") + error.what());
    }
    return preset;
}

presetOptions readPreset(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw cannotRead(file, describeErrno(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw cannotRead(file, describeErrno(errno));
    return presetFromText(text.str(), file);
}

std::string presetText(const presetOptions& preset) {
    std::ostringstream text;
    text << tableOf(preset) << '\n';
    return text.str();
}

void writePreset(const fs::path& file, const presetOptions& preset) {
    std::ostringstream text;
    text << "# A Pelmora preset: the options of a batch, read by the window and by pelmora-cli --preset.\n"
         << presetText(preset);
    const fs::path temporary = fs::path(file.native() + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw cannotWrite(file, "the preset could not be written");
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        throw cannotWrite(file, describeErrno(error.value()));
    }
}

fs::path presetFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return fs::path(config) / "pelmora" / "presets";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".config" / "pelmora" / "presets";
}

fs::path presetFileFor(const std::string& nameOrFile) {
    if (nameOrFile.empty()) throw pelmoraError("no preset named");
    const bool isFile = nameOrFile.find('/') != std::string::npos ||
                        (nameOrFile.size() > presetExtension.size() && nameOrFile.ends_with(presetExtension));
    if (isFile) return nameOrFile;
    return presetFolder() / (nameOrFile + std::string(presetExtension));
}

std::vector<std::string> presetNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(presetFolder(), error)) {
        const fs::path& path = entry.path();
        if (path.extension() == presetExtension && entry.is_regular_file(error)) names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pelmora
