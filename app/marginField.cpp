// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "marginField.hpp"

#include "pelmora.hpp"

#include <QSignalBlocker>

namespace pelmora {

// Pairs a number with its unit and keeps the number's range and step matched to that unit. A unit
// picked by the user and one set by setMargin both pass through showUnit and unitChanged, so
// listeners can follow either.
marginField::marginField(QWidget* parent) : QWidget(parent), row(this) {
    row.setContentsMargins(0, 0, 0, 0);
    number.setObjectName(QStringLiteral("margin"));
    number.setDecimals(1);
    unit.setObjectName(QStringLiteral("margin_unit"));
    unit.addItem(tr("% of the shorter side"));
    unit.addItem(tr("pixels"));
    row.addWidget(&number, 1);
    row.addWidget(&unit);
    showUnit(false);
    connect(&number, &QDoubleSpinBox::valueChanged, this, &marginField::changed);
    connect(&unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        showUnit(index == 1);
        emit unitChanged(index == 1);
        emit changed();
    });
}

void marginField::setMargin(double margin, bool inPixels) {
    {
        // Silences the handler, which would also emit changed; the two calls below do the rest of
        // its work.
        const QSignalBlocker quiet(unit);
        unit.setCurrentIndex(inPixels ? 1 : 0);
    }
    showUnit(inPixels);
    emit unitChanged(inPixels);
    // Set after the range, or a pixel margin above the percent limit would be cut to it.
    number.setValue(margin);
}

// The range follows the unit; a value beyond the new range is brought within it.
void marginField::showUnit(bool inPixels) {
    number.setRange(0, inPixels ? largestMarginPixels : largestMarginPercent);
    number.setSingleStep(inPixels ? 1 : 0.5);
}

}  // namespace pelmora
