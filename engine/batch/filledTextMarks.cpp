// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/filledTextMarks.hpp"

#include "pixels/compositing.hpp"
#include "pixels/contrastColour.hpp"
#include "pixels/textWatermark.hpp"

#include <glib.h>

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// Pictures drawn lately whose texts are kept: enough for the lanes of one batch sharing a credit
// line, few enough that texts differing by picture ({name}) hold little memory.
constexpr std::size_t keptDrawings = 8;

// A field's bytes as text that can be drawn: Pango takes UTF-8 only, and a control character
// would be refused by its markup parser even when escaped.
std::string drawable(const std::string& value) {
    const std::unique_ptr<gchar, decltype(&g_free)> valid(
        g_utf8_make_valid(value.data(), static_cast<gssize>(value.size())), &g_free);
    std::string out;
    for (const char* at = valid.get(); *at; at = g_utf8_next_char(at)) {
        const char* next = g_utf8_next_char(at);
        if (g_unichar_iscntrl(g_utf8_get_char(at)))
            out += "\xEF\xBF\xBD";
        else
            out.append(at, static_cast<std::size_t>(next - at));
    }
    return out;
}

bool showsSomething(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !g_ascii_isspace(c) && !g_ascii_iscntrl(c); });
}

std::vector<std::string> notesOn(const pictureFacts& facts, const textTemplate::filled& text) {
    std::vector<std::string> notes;
    const std::string name = fs::path(facts.file).filename().string();
    for (const std::string& field : text.missing) notes.push_back(name + " has no " + (field + ": left empty"));
    if (!showsSomething(text.text)) notes.push_back(name + ": the text came out empty, so it has no text mark");
    return notes;
}

}  // namespace

std::string literalText(const watermarkPlacement& placement) {
    return textTemplate(placement.text).fill([](const templateField&) { return std::nullopt; }).text;
}

watermarkImage emptyMark() {
    const VImage clear = VImage::black(1, 1, VImage::option()->set("bands", 3))
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return watermarkImage::fromColourAndMask(clear, VImage::black(1, 1).cast(VIPS_FORMAT_FLOAT));
}

std::shared_ptr<const filledTextMarks> filledTextMarksFor(const watermarkPlacement& placement) {
    if (!placement.isText()) return nullptr;
    if (!placement.colourFollowsPicture() && !textTemplate(placement.text).hasFields()) return nullptr;
    return std::make_shared<const filledTextMarks>(placement);
}

filledTextMarks::filledTextMarks(const watermarkPlacement& placement)
    : placement_(placement), template_(placement.text) {}

textTemplate::filled filledTextMarks::textFor(const pictureFacts& facts) const {
    const pictureFields fields(facts, template_.readsMetadata());
    return template_.fill([&fields](const templateField& field) -> std::optional<std::string> {
        std::optional<std::string> value = fields(field);
        if (value) value = drawable(*value);
        return value;
    });
}

filledTextMarks::chosen filledTextMarks::markFor(const VImage& picture, const pictureFacts& facts) const {
    const textTemplate::filled text = textFor(facts);
    chosen out{nullptr, placement_, notesOn(facts, text)};
    if (!showsSomething(text.text)) return out;
    out.placement.text = text.text;
    out.image = drawn(out.placement);
    if (!placement_.colourFollowsPicture()) return out;
    // Every colour draws the same shape: the first drawing says where the mark lands.
    const double background = luminanceUnder(picture, coveredRects(picture, *out.image, out.placement));
    out.placement.colour = colourStandingOut(placement_, background);
    out.placement.colouring = colourChoice::fixed;
    out.image = drawn(out.placement);
    return out;
}

filledTextMarks::marked filledTextMarks::apply(const VImage& picture, const pictureFacts& facts) const {
    // Choosing the colour reads the picture before the mix does, so it must be at hand twice.
    const VImage held = placement_.colourFollowsPicture() ? picture.copy_memory() : picture;
    chosen mark = markFor(held, facts);
    marked out{held, std::move(mark.notes)};
    if (mark.image) out.image = applyWatermark(held, *mark.image, mark.placement);
    return out;
}

std::shared_ptr<const watermarkImage> filledTextMarks::drawn(const watermarkPlacement& placement) const {
    {
        const std::lock_guard<std::mutex> lock(guard_);
        for (const drawing& kept : kept_)
            if (kept.text == placement.text && kept.colour == placement.colour) return kept.image;
    }
    // Drawn outside the lock: lanes with drawings already kept need not wait for this one.
    auto mark = std::make_shared<const watermarkImage>(renderTextWatermark(placement));
    const std::lock_guard<std::mutex> lock(guard_);
    kept_.push_front({placement.text, placement.colour, mark});
    if (kept_.size() > keptDrawings) kept_.pop_back();
    return mark;
}

}  // namespace pelmora
