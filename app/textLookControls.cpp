// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "textLookControls.hpp"

#include <array>

namespace pelmora {
namespace {

// Indexed by the numeric value of colourChoice, so the order here must follow that enum; a new
// choice needs a text here and a place in the constructor's loop.
constexpr std::array<const char*, 3> colouringTexts{
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "As chosen"),
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "White or black, by each picture"),
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "The colour or its complement, by each picture"),
};

// Indexed by the numeric value of textAlign, in the same way.
constexpr std::array<const char*, 3> alignTexts{
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "Left"),
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "Centre"),
    QT_TRANSLATE_NOOP("pelmora::textLookControls", "Right"),
};

// Below its range the outline's box shows its special text: the thin outline of before.
constexpr double thinOutline = -0.5;
// Item data for "no alignment set". It must not equal any textAlign value, since both are stored
// in the same box.
constexpr int alignAfterPosition = -1;

}  // namespace

// Fills the fields first and connects them last, so `changed` is not emitted while the group is
// being built.
textLookControls::textLookControls(QWidget* parent) : QGroupBox(parent), form(this) {
    setTitle(tr("Readable on any picture"));
    colouring.setObjectName(QStringLiteral("colouring"));
    for (const colourChoice choice : {colourChoice::fixed, colourChoice::blackOrWhite, colourChoice::givenOrComplement})
        colouring.addItem(tr(colouringTexts[std::size_t(choice)]), int(choice));
    colouring.setToolTip(
        tr("Chosen for each picture so that the text stands out from what lies under it "
           "(a contrast of at least 3:1)"));
    outline.setObjectName(QStringLiteral("outline"));
    // The minimum lies one step below 0, so stepping down from 0 (no outline) reaches -0.5, which
    // is shown as "Thin".
    outline.setRange(thinOutline, largestOutlinePercent);
    outline.setSingleStep(0.5);
    outline.setDecimals(1);
    outline.setSpecialValueText(tr("Thin"));
    outline.setSuffix(tr(" % of a line"));
    outline.setToolTip(tr("The width of the outline around the glyphs; 0 for none"));
    align.setObjectName(QStringLiteral("align"));
    align.addItem(tr("After the position"), alignAfterPosition);
    for (const textAlign side : allTextAligns) align.addItem(tr(alignTexts[std::size_t(side)]), int(side));
    align.setToolTip(tr("How the lines of a text of several lines line up"));
    shadow.setObjectName(QStringLiteral("shadow"));
    shadow.setText(tr("Shadow"));
    plate.setObjectName(QStringLiteral("plate"));
    plate.setText(tr("Plate behind"));
    beneath.addWidget(&shadow);
    beneath.addWidget(&plate);
    beneath.addStretch(1);
    form.addRow(tr("Colour:"), &colouring);
    form.addRow(tr("Outline:"), &outline);
    form.addRow(tr("Lines:"), &align);
    form.addRow(QString(), &beneath);

    for (QComboBox* box : {&colouring, &align})
        connect(box, &QComboBox::currentIndexChanged, this, &textLookControls::changed);
    connect(&outline, &QDoubleSpinBox::valueChanged, this, &textLookControls::changed);
    for (QCheckBox* box : {&shadow, &plate}) connect(box, &QCheckBox::toggled, this, &textLookControls::changed);
}

// Fields whose value differs emit `changed` one by one, so a listener can see the group half
// updated.
void textLookControls::setFrom(const watermarkPlacement& placement) {
    // findData() gives -1 for a value without an entry; std::max then selects the first entry.
    colouring.setCurrentIndex(std::max(0, colouring.findData(int(placement.colouring))));
    outline.setValue(placement.outline ? *placement.outline : thinOutline);
    align.setCurrentIndex(std::max(0, align.findData(placement.align ? int(*placement.align) : alignAfterPosition)));
    shadow.setChecked(placement.shadow);
    plate.setChecked(placement.plate);
}

// Shadow and plate are written for any mark, the rest only for a text, so the placement's text
// must be set before this call.
void textLookControls::applyTo(watermarkPlacement& placement) const {
    placement.shadow = shadow.isChecked();
    placement.plate = plate.isChecked();
    if (!placement.isText()) return;
    placement.colouring = colourChoice(colouring.currentData().toInt());
    // "Thin" is -0.5 and writes nothing, while 0 is written as a real width. The same goes for
    // "After the position" below: neither clears a value already in `placement`, so pass one where
    // both are unset.
    if (outline.value() >= 0) placement.outline = outline.value();
    if (const int side = align.currentData().toInt(); side != alignAfterPosition) placement.align = textAlign(side);
}

// True for the complement choice as well, since that starts from the given colour.
bool textLookControls::usesGivenColour() const {
    return colourChoice(colouring.currentData().toInt()) != colourChoice::blackOrWhite;
}

void textLookControls::updateEnabled(bool text) {
    // Shadow and plate are left out because they apply to picture marks too. The list's type is
    // spelled out because the fields are of different classes and no common pointer type would be
    // deduced.
    for (QWidget* field : std::initializer_list<QWidget*>{&colouring, &outline, &align}) field->setEnabled(text);
}

}  // namespace pelmora
