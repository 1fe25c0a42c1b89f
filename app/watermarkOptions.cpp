// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "watermarkOptions.hpp"

#include <QColor>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace pelmora {
namespace {

// Positions and formats are kept as the words the command line takes, so a reordered enum
// reads old files alike; metadata keeping in words of the same kind.
constexpr std::array<std::pair<metadataKeeping, const char*>, 3> metadataNames{{
    {metadataKeeping::off, "off"},
    {metadataKeeping::all, "all"},
    {metadataKeeping::noGps, "no-gps"},
}};

// Searches the table from front to back and gives a null QString for a value it does not list. An
// enumerator added without a table entry would therefore be saved as an empty text, and valueNamed
// would read that back as its fallback.
template <typename T, std::size_t n>
QString nameOf(const std::array<std::pair<T, const char*>, n>& names, T value) {
    for (const auto& [named, name] : names) {
        if (named == value) return QString::fromLatin1(name);
    }
    return {};
}

// The inverse of nameOf. A missing key arrives as an invalid QVariant, whose text is empty and
// equals none of the names, so it ends at the fallback just as an unknown word does. The
// comparison is case-sensitive: "All" is not "all".
template <typename T, std::size_t n>
T valueNamed(const std::array<std::pair<T, const char*>, n>& names, const QVariant& stored, T fallback) {
    for (const auto& [value, name] : names) {
        if (stored.toString() == QLatin1String(name)) return value;
    }
    return fallback;
}

// A string_view need not end in a null character, so the length goes along with the pointer.
QString fromWord(std::string_view word) { return QString::fromLatin1(word.data(), qsizetype(word.size())); }

double numberIn(const QVariant& stored, double lowest, double highest, double fallback) {
    bool isNumber = false;
    const double value = stored.toDouble(&isNumber);
    return isNumber && std::isfinite(value) && value >= lowest && value <= highest ? value : fallback;
}

// The tuple holds references into p, so it must not outlive it. sameOptions compares such tuples
// field by field; a new placement field has to join one of them, or a change to it goes unnoticed
// there and in isDefault.
auto placementFields(const watermarkPlacement& p) {
    return std::tie(p.size, p.position, p.margin, p.opacity, p.tile, p.text, p.font, p.colour, p.keepColour);
}

auto lookFields(const watermarkPlacement& p) {
    return std::tie(p.sizeBy, p.marginInPixels, p.marginY, p.marginYInPixels, p.rotation, p.tileGap, p.tileStagger,
                    p.blend);
}

// Tells "not set" from a stored 0. The lowest accepted number is 0, so the fallback of -1 cannot
// be a real value: a stored 0 comes back as 0, while -5 or a word comes back as nothing.
std::optional<double> optionalNumberIn(const QVariant& stored, double highest) {
    if (!stored.isValid()) return std::nullopt;
    const double value = numberIn(stored, 0, highest, -1);
    return value >= 0 ? std::optional<double>(value) : std::nullopt;
}

// In the placement group. The sides and the blend as the command line's words.
void loadLook(QSettings& settings, watermarkPlacement& placement) {
    const std::string by = settings.value(QStringLiteral("sizeBy")).toString().toStdString();
    placement.sizeBy = sizeByNamed(by).value_or(markSizeBy::fit);
    const std::string blend = settings.value(QStringLiteral("blend")).toString().toStdString();
    placement.blend = blendModeNamed(blend).value_or(blendMode::normal);
    // The unit is read before the margin because it chooses the upper limit the margin is checked
    // against.
    placement.marginYInPixels = settings.value(QStringLiteral("marginYInPixels"), false).toBool();
    placement.marginY = optionalNumberIn(settings.value(QStringLiteral("marginY")),
                                         placement.marginYInPixels ? largestMarginPixels : largestMarginPercent);
    // The unit means nothing without a margin of its own. Were it left true after marginY was
    // missing or refused, lookFields would differ from the default's and isDefault would say no.
    placement.marginYInPixels = placement.marginYInPixels && placement.marginY;
    // Asked of the placement as filled so far, so loadOptions has to do its own reads before
    // calling loadLook. When the answer is no, a stored rotation is ignored and the default stays.
    if (placement.sizeInEffect()) {
        placement.rotation = numberIn(settings.value(QStringLiteral("rotation")), -largestRotationDegrees,
                                      largestRotationDegrees, 0);
    }
    // loadOptions has already settled tile. A gap or stagger left in the file by an earlier tiled
    // mark is ignored when tiling is off.
    if (placement.tile) {
        placement.tileGap = optionalNumberIn(settings.value(QStringLiteral("tileGap")), largestTileGapPercent);
        placement.tileStagger = settings.value(QStringLiteral("tileStagger"), false).toBool();
    }
}

// Without a value the key is removed, not skipped; otherwise the number of an earlier save would
// stay in the file and optionalNumberIn would bring it back.
void saveOptional(QSettings& settings, const QString& key, const std::optional<double>& value) {
    if (value) {
        settings.setValue(key, *value);
    } else {
        settings.remove(key);
    }
}

// The keys are relative, so the caller must have opened the placement group. Rotation and stagger
// are written even when loadLook would pass over them; the conditions are applied on reading.
void saveLook(QSettings& settings, const watermarkPlacement& placement) {
    settings.setValue(QStringLiteral("sizeBy"), fromWord(sizeByName(placement.sizeBy)));
    settings.setValue(QStringLiteral("blend"), fromWord(blendModeName(placement.blend)));
    saveOptional(settings, QStringLiteral("marginY"), placement.marginY);
    settings.setValue(QStringLiteral("marginYInPixels"), placement.marginYInPixels);
    settings.setValue(QStringLiteral("rotation"), placement.rotation);
    saveOptional(settings, QStringLiteral("tileGap"), placement.tileGap);
    settings.setValue(QStringLiteral("tileStagger"), placement.tileStagger);
}

// Together with placementFields and lookFields this covers the placement in sameOptions.
auto textLookFields(const watermarkPlacement& p) {
    return std::tie(p.colouring, p.outline, p.shadow, p.plate, p.align, p.keepColour);
}

// These words are what the settings file holds. A file with a word that is changed here would no
// longer match and would load as fixed.
constexpr std::array<std::pair<colourChoice, const char*>, 3> colouringNames{{
    {colourChoice::fixed, "fixed"},
    {colourChoice::blackOrWhite, "black-or-white"},
    {colourChoice::givenOrComplement, "given-or-complement"},
}};

// The colour's choice, the outline, the lines, and what lies beneath a mark.
void loadTextLook(QSettings& settings, watermarkPlacement& placement) {
    // Read ahead of the text check below, since a shadow and a plate are kept for marks that are
    // not text as well.
    placement.shadow = settings.value(QStringLiteral("shadow"), false).toBool();
    placement.plate = settings.value(QStringLiteral("plate"), false).toBool();
    // Depends on what loadOptions has put into the placement before the call. For other marks the
    // colouring, outline and alignment keep their defaults, whatever the file says.
    if (!placement.isText()) return;
    placement.colouring = valueNamed(colouringNames, settings.value(QStringLiteral("colouring")), colourChoice::fixed);
    placement.outline = optionalNumberIn(settings.value(QStringLiteral("outline")), largestOutlinePercent);
    placement.align = textAlignNamed(settings.value(QStringLiteral("align")).toString().toStdString());
}

void saveTextLook(QSettings& settings, const watermarkPlacement& placement) {
    settings.setValue(QStringLiteral("shadow"), placement.shadow);
    settings.setValue(QStringLiteral("plate"), placement.plate);
    settings.setValue(QStringLiteral("colouring"), nameOf(colouringNames, placement.colouring));
    saveOptional(settings, QStringLiteral("outline"), placement.outline);
    // No alignment is stored as an empty text under a key that stays, unlike the outline above,
    // whose key is removed.
    settings.setValue(QStringLiteral("align"), placement.align ? fromWord(textAlignName(*placement.align)) : QString());
}

// The further marks as a preset's [[mark]] tables hold them; unreadable ones are left out whole.
std::vector<markRequest> loadMoreMarks(QSettings& settings) {
    const QString text = settings.value(QStringLiteral("moreMarks")).toString();
    if (text.isEmpty()) return {};
    // One table that cannot be read costs all the further marks, not just itself, because the text
    // is parsed in one go. Only pelmoraError is caught; other exceptions reach the caller of
    // loadOptions.
    try {
        return presetFromText(text.toStdString(), "pelmora.conf").moreMarks;
    } catch (const pelmoraError&) {
        return {};
    }
}

void saveMoreMarks(QSettings& settings, const std::vector<markRequest>& marks) {
    // An empty list removes the key, so that marks of an earlier save do not return; loadMoreMarks
    // takes the missing key for no marks.
    if (marks.empty()) {
        settings.remove(QStringLiteral("moreMarks"));
        return;
    }
    // The first two parts of the preset are left default-made: only the marks matter here, as
    // loadMoreMarks takes nothing but moreMarks from the parsed text.
    settings.setValue(QStringLiteral("moreMarks"), QString::fromStdString(presetText({{}, {}, marks})));
}

// Split from publishingFields only as a list: sameOptions needs both to cover the output settings.
auto outputFields(const outputSettings& o) {
    return std::tie(o.copies, o.format, o.quality, o.recursive, o.metadata, o.keepGoing);
}

auto publishingFields(const outputSettings& o) {
    return std::tie(o.maxSize, o.sharpen, o.namePattern, o.onConflict, o.renditions);
}

// Writes the form renditionsIn reads, in the same order. No sizes give an empty text, which
// renditionsIn turns back into an empty list.
QString renditionsText(const std::vector<sizeLimit>& sizes) {
    QStringList words;
    for (const sizeLimit& size : sizes) words << QString::fromStdString(sizeLimitText(size));
    return words.join(QLatin1Char(','));
}

}  // namespace

std::vector<sizeLimit> renditionsIn(const QString& text) {
    std::vector<sizeLimit> sizes;
    // Empty parts are skipped and blanks around a word trimmed, so "1024x768, ,800x600," holds two
    // words.
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<sizeLimit> size = sizeLimitIn(word.trimmed().toStdString());
        const bool fits = size && size->width >= 1 && size->height >= 1 && size->width <= largestSizeLimit &&
                          size->height <= largestSizeLimit;
        // The search keeps the first of equal sizes and drops later ones:
        // "1024x768,800x600,1024x768" gives two sizes, 1024x768 in front. It compares with every
        // size kept so far, which suits short lists.
        if (fits && std::find(sizes.begin(), sizes.end(), *size) == sizes.end()) sizes.push_back(*size);
    }
    return sizes;
}

// Numbers are compared exactly, without a tolerance. moreMarks and watch lie outside the field
// tuples and are compared on their own.
bool sameOptions(const watermarkOptions& a, const watermarkOptions& b) {
    return placementFields(a.placement) == placementFields(b.placement) &&
           lookFields(a.placement) == lookFields(b.placement) && outputFields(a.output) == outputFields(b.output) &&
           publishingFields(a.output) == publishingFields(b.output) && a.watch == b.watch &&
           textLookFields(a.placement) == textLookFields(b.placement) && a.moreMarks == b.moreMarks;
}

bool isDefault(const watermarkOptions& options) { return sameOptions(options, watermarkOptions{}); }

// Starts from default-made options and replaces what the file gives in usable form. The order of
// the reads matters: units come before the margins they limit, the size before tile, the
// placement's basics before loadLook and loadTextLook, and the size limits before sharpen.
watermarkOptions loadOptions(QSettings& settings) {
    const watermarkOptions defaults;
    watermarkOptions options;
    watermarkPlacement& placement = options.placement;
    settings.beginGroup(QStringLiteral("placement"));
    if (const QVariant size = settings.value(QStringLiteral("size")); size.isValid()) {
        // The lower limit is exclusive and the upper one inclusive: a size equal to
        // smallestSizePercent is refused, one equal to largestSizePercent is kept. A refused size
        // leaves the default in place.
        if (const double percent = numberIn(size, 0, largestSizePercent, 0); percent > smallestSizePercent) {
            placement.size = percent;
        }
    }
    const std::string position = settings.value(QStringLiteral("position")).toString().toStdString();
    placement.position = watermarkPositionNamed(position).value_or(defaults.placement.position);
    placement.marginInPixels = settings.value(QStringLiteral("marginInPixels"), false).toBool();
    placement.margin =
        numberIn(settings.value(QStringLiteral("margin")), 0,
                 placement.marginInPixels ? largestMarginPixels : largestMarginPercent, defaults.placement.margin);
    placement.opacity =
        numberIn(settings.value(QStringLiteral("opacity")), 0, largestOpacityPercent, defaults.placement.opacity);
    // Tiling needs a size, so a stored tile is dropped when the size above was missing or refused.
    placement.tile = placement.size && settings.value(QStringLiteral("tile"), false).toBool();
    placement.text = settings.value(QStringLiteral("text")).toString().toStdString();
    // A font no longer installed would make the engine refuse the batch: the default then.
    if (const std::string font = settings.value(QStringLiteral("font")).toString().toStdString();
        placement.isText() && isInstalledFont(font) && !fontNameGivesSize(font))
        placement.font = font;
    // A missing or unreadable colour makes an invalid QColor and leaves the default colour
    // untouched.
    if (const QColor colour(settings.value(QStringLiteral("colour")).toString()); colour.isValid()) {
        placement.colour = {std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())};
    }
    placement.keepColour = settings.value(QStringLiteral("keepColour"), false).toBool();
    // Both helpers look at text, size or tile as set above, and read their keys from the group
    // that is still open; they must stay between those reads and endGroup.
    loadLook(settings, placement);
    loadTextLook(settings, placement);
    options.moreMarks = loadMoreMarks(settings);
    settings.endGroup();

    outputSettings& output = options.output;
    settings.beginGroup(QStringLiteral("output"));
    output.copies = settings.value(QStringLiteral("copies"), defaults.output.copies).toBool();
    const std::string format = settings.value(QStringLiteral("format")).toString().toStdString();
    output.format = outputFormatNamed(format).value_or(defaults.output.format);
    // The range is checked on the double before the conversion, so the int can hold it. A fraction
    // is cut off, not rounded: 89.9 becomes 89.
    output.quality = int(
        numberIn(settings.value(QStringLiteral("quality")), lowestQuality, highestQuality, defaults.output.quality));
    output.recursive = settings.value(QStringLiteral("recursive"), defaults.output.recursive).toBool();
    output.keepGoing = settings.value(QStringLiteral("keepGoing"), defaults.output.keepGoing).toBool();
    output.metadata = valueNamed(metadataNames, settings.value(QStringLiteral("metadata")), output.metadata);
    output.maxSize = sizeLimitIn(settings.value(QStringLiteral("maxSize")).toString().toStdString());
    output.renditions = renditionsIn(settings.value(QStringLiteral("renditions")).toString());
    // The engine takes one or the other; the renditions, named size by size, win.
    if (!output.renditions.empty()) output.maxSize.reset();
    // Sharpening goes with resizing, so it is kept only when a maximum size or a rendition was
    // accepted; both have to be settled first.
    output.sharpen = (output.maxSize || !output.renditions.empty()) &&
                     settings.value(QStringLiteral("sharpen"), false).toBool();
    output.namePattern = settings.value(QStringLiteral("namePattern")).toString().toStdString();
    output.onConflict = conflictChoiceNamed(settings.value(QStringLiteral("onConflict")).toString().toStdString())
                            .value_or(defaults.output.onConflict);
    // Kept in the output group, although watch is a member of watermarkOptions itself; saveOptions
    // writes it there too.
    options.watch = settings.value(QStringLiteral("watch"), defaults.watch).toBool();
    settings.endGroup();
    return options;
}

// Writes the keys and groups loadOptions reads, so a key changed in one must be changed in the
// other. Each beginGroup needs its endGroup, or the output keys would land below placement.
void saveOptions(QSettings& settings, const watermarkOptions& options) {
    const watermarkPlacement& placement = options.placement;
    settings.beginGroup(QStringLiteral("placement"));
    // Removing the key keeps "no size" apart from a number; loadOptions leaves the size alone when
    // the key is missing.
    if (placement.size) {
        settings.setValue(QStringLiteral("size"), *placement.size);
    } else {
        settings.remove(QStringLiteral("size"));
    }
    settings.setValue(QStringLiteral("position"), fromWord(watermarkPositionName(placement.position)));
    settings.setValue(QStringLiteral("margin"), placement.margin);
    settings.setValue(QStringLiteral("marginInPixels"), placement.marginInPixels);
    settings.setValue(QStringLiteral("opacity"), placement.opacity);
    settings.setValue(QStringLiteral("tile"), placement.tile);
    settings.setValue(QStringLiteral("text"), QString::fromStdString(placement.text));
    settings.setValue(QStringLiteral("font"), QString::fromStdString(placement.font));
    // name() gives "#rrggbb", which the QColor constructor in loadOptions parses again: 255, 128,
    // 0 is stored as "#ff8000".
    settings.setValue(QStringLiteral("colour"),
                      QColor(placement.colour[0], placement.colour[1], placement.colour[2]).name());
    settings.setValue(QStringLiteral("keepColour"), placement.keepColour);
    saveLook(settings, placement);
    saveTextLook(settings, placement);
    saveMoreMarks(settings, options.moreMarks);
    settings.endGroup();

    const outputSettings& output = options.output;
    settings.beginGroup(QStringLiteral("output"));
    settings.setValue(QStringLiteral("copies"), output.copies);
    settings.setValue(QStringLiteral("format"), fromWord(outputFormatName(output.format)));
    settings.setValue(QStringLiteral("quality"), output.quality);
    settings.setValue(QStringLiteral("recursive"), output.recursive);
    settings.setValue(QStringLiteral("keepGoing"), output.keepGoing);
    settings.setValue(QStringLiteral("metadata"), nameOf(metadataNames, output.metadata));
    settings.setValue(QStringLiteral("maxSize"),
                      output.maxSize ? QString::fromStdString(sizeLimitText(*output.maxSize)) : QString());
    settings.setValue(QStringLiteral("sharpen"), output.sharpen);
    settings.setValue(QStringLiteral("renditions"), renditionsText(output.renditions));
    settings.setValue(QStringLiteral("namePattern"), QString::fromStdString(output.namePattern));
    settings.setValue(QStringLiteral("onConflict"), fromWord(conflictChoiceName(output.onConflict)));
    settings.setValue(QStringLiteral("watch"), options.watch);
    settings.endGroup();
}

}  // namespace pelmora
