// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "markLookControls.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pelmora {
namespace {

// Builds a group of controls and carries a placement's settings into them and back out. setFrom
// fills the controls, applyTo writes them onto a placement whose other settings the caller has
// already made, and edits in between are announced through changed. An optional setting is held as
// a value below zero, which its box shows as words. The unit of the top and bottom margin comes
// from outside through setMarginUnit and is remembered for applyTo. These texts are indexed by the
// value of markSizeBy, so their order must follow that enum.
constexpr std::array<const char*, 5> sizeByTexts{
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Fit inside"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Shorter side"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Longer side"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Width"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Height"),
};

// Indexed by the value of blendMode: the order must follow the enum, and a mode added to
// allBlendModes needs its text here.
constexpr std::array<const char*, 4> blendTexts{
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Normal"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Multiply"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Screen"),
    QT_TRANSLATE_NOOP("pelmora::markLookControls", "Overlay"),
};

// Below its range a spin box shows its special text: the setting is left to its default.
constexpr int unset = -1;

}  // namespace

markLookControls::markLookControls(QWidget* parent) : QGroupBox(parent), grid(this) {
    setTitle(tr("Look alike on every picture"));
    sizeBy.setObjectName(QStringLiteral("size_by"));
    // Each row carries its enum value as data, and setFrom and applyTo go by that data, so the
    // rows may be reordered freely.
    for (const markSizeBy by : allSizeBys) sizeBy.addItem(tr(sizeByTexts[std::size_t(by)]), int(by));
    sizeBy.setToolTip(tr("Which side of the picture the size is a share of; the shorter or longer side gives "
                         "landscape and portrait pictures the same mark"));
    blend.setObjectName(QStringLiteral("blend"));
    for (const blendMode mode : allBlendModes) blend.addItem(tr(blendTexts[std::size_t(mode)]), int(mode));
    blend.setToolTip(tr("Multiply darkens (white leaves the picture as it is), screen lightens; a watermark "
                        "without transparency is then opaque"));
    rotation.setObjectName(QStringLiteral("rotation"));
    rotation.setRange(-int(largestRotationDegrees), int(largestRotationDegrees));
    rotation.setSuffix(QStringLiteral(" \u00b0"));
    rotation.setToolTip(tr("Degrees counter-clockwise; tiles turn as one pattern"));
    marginY.setObjectName(QStringLiteral("margin_y"));
    // The range starts at unset because a spin box shows its special text only at its minimum.
    marginY.setRange(unset, largestMarginPercent);
    marginY.setDecimals(1);
    marginY.setSpecialValueText(tr("As the sides"));
    marginY.setSuffix(tr(" %"));
    marginY.setToolTip(tr("The margin at the top and bottom, in % of the shorter side"));
    tileGap.setObjectName(QStringLiteral("tile_gap"));
    tileGap.setRange(unset, int(largestTileGapPercent));
    tileGap.setSpecialValueText(tr("One margin"));
    tileGap.setSuffix(tr(" %"));
    tileGap.setToolTip(tr("The gap between tiles in % of the watermark's width across and height down"));
    tileStagger.setObjectName(QStringLiteral("tile_stagger"));
    tileStagger.setText(tr("Stagger rows"));

    keepColour.setObjectName(QStringLiteral("keep_colour"));
    keepColour.setText(tr("Colour marks on grey pictures"));
    keepColour.setToolTip(tr("A grey or black-and-white picture becomes a colour one under a colour watermark; "
                             "otherwise the watermark turns grey on it"));

    // Each call fills two grid columns, label then field, so the pairs start at column 0 or 2.
    addRow(0, 0, tr("Size by:"), sizeBy);
    addRow(0, 2, tr("Blend:"), blend);
    addRow(1, 0, tr("Rotation:"), rotation);
    addRow(1, 2, tr("Top, bottom:"), marginY);
    addRow(2, 0, tr("Tile gap:"), tileGap);
    grid.addWidget(&tileStagger, 2, 2, 1, 2);
    grid.addWidget(&keepColour, 3, 0, 1, 4);
    grid.setColumnStretch(1, 1);
    grid.setColumnStretch(3, 1);

    for (QComboBox* box : {&sizeBy, &blend}) connect(box, &QComboBox::currentIndexChanged, this, &markLookControls::changed);
    for (QSpinBox* box : {&rotation, &tileGap}) connect(box, &QSpinBox::valueChanged, this, &markLookControls::changed);
    // An edit replaces a margin kept in the other unit, so the kept one is dropped before
    // listeners hear of the change and call applyTo.
    connect(&marginY, &QDoubleSpinBox::valueChanged, this, [this] {
        otherUnitMarginY.reset();
        emit changed();
    });
    for (QCheckBox* box : {&tileStagger, &keepColour}) connect(box, &QCheckBox::toggled, this, &markLookControls::changed);
}

void markLookControls::addRow(int row, int column, const QString& label, QWidget& field) {
    // There are five labels for the five calls in the constructor; a sixth call would make at()
    // throw until the array grows.
    QLabel& text = labels.at(labelsUsed++);
    text.setText(label);
    text.setBuddy(&field);
    grid.addWidget(&text, row, column);
    grid.addWidget(&field, row, column + 1);
}

// Changing a box here emits changed just as a user's edit does, so listeners may be called several
// times, with the group only partly filled.
void markLookControls::setFrom(const watermarkPlacement& placement) {
    sizeBy.setCurrentIndex(sizeBy.findData(int(placement.sizeBy)));
    blend.setCurrentIndex(blend.findData(int(placement.blend)));
    // The box holds whole degrees: 12.5 goes in as 13, and -12.5 as -13.
    rotation.setValue(int(std::lround(placement.rotation)));
    // The unit comes before the value, since it sets the range that the value is clamped to.
    setMarginUnit(placement.marginInPixels);
    marginY.setValue(placement.marginY ? *placement.marginY : unset);
    // Follows setValue, whose signal clears the kept margin. With the sides in percent and a top
    // margin of 40 pixels, the pair (40, true) is stored here and applyTo returns exactly that,
    // whatever the box shows.
    otherUnitMarginY.reset();
    if (placement.marginY && placement.marginYInPixels != placement.marginInPixels)
        otherUnitMarginY = std::pair{*placement.marginY, placement.marginYInPixels};
    tileGap.setValue(placement.tileGap ? int(std::lround(*placement.tileGap)) : unset);
    tileStagger.setChecked(placement.tileStagger);
    keepColour.setChecked(placement.keepColour);
}

// Expects `tile` and whatever decides sizeInEffect to be set on `placement` already. A top and
// bottom margin or tile gap left unset is not cleared, so the placement keeps what it came with.
void markLookControls::applyTo(watermarkPlacement& placement) const {
    placement.sizeBy = markSizeBy(sizeBy.currentData().toInt());
    placement.blend = blendMode(blend.currentData().toInt());
    const bool sized = placement.sizeInEffect().has_value();
    // Without a size in effect the turn is written as 0, though the greyed box keeps its number
    // for later.
    placement.rotation = sized ? rotation.value() : 0;
    if (otherUnitMarginY) {
        placement.marginY = otherUnitMarginY->first;
        placement.marginYInPixels = otherUnitMarginY->second;
    } else if (marginY.value() >= 0) {
        placement.marginY = marginY.value();
        placement.marginYInPixels = marginInPixels;
    }
    // A gap of 0 is a real setting, tiles edge to edge; only the value below zero means unset.
    if (placement.tile && tileGap.value() >= 0) placement.tileGap = tileGap.value();
    placement.tileStagger = placement.tile && tileStagger.isChecked();
    placement.keepColour = keepColour.isChecked();
}

// The number is not converted: 3 % becomes 3 px. One beyond the new range is clamped, and that
// change also clears otherUnitMarginY through the box's handler.
void markLookControls::setMarginUnit(bool inPixels) {
    marginInPixels = inPixels;
    marginY.setRange(unset, inPixels ? largestMarginPixels : largestMarginPercent);
    marginY.setSuffix(inPixels ? tr(" px") : tr(" %"));
    marginY.setToolTip(inPixels ? tr("The margin at the top and bottom, in pixels")
                                : tr("The margin at the top and bottom, in % of the shorter side"));
}

void markLookControls::updateEnabled(bool sized, bool tiled) {
    // The casts give the list one element type, which the loop needs to deduce it from three kinds
    // of widget. Blend and keepColour are not touched here, as they do not depend on a size or
    // tiles.
    for (QWidget* control : {static_cast<QWidget*>(&sizeBy), static_cast<QWidget*>(&rotation),
                             static_cast<QWidget*>(&marginY)})
        control->setEnabled(sized);
    tileGap.setEnabled(sized && tiled);
    tileStagger.setEnabled(sized && tiled);
}

}  // namespace pelmora
