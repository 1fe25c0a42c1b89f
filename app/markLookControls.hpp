// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <array>
#include <optional>
#include <utility>

namespace pelmora {

// The options dialog's compact group for marks that look alike on every picture: which side the
// size follows, the blend, the turn, a margin of its own at the top and bottom, the tiles' gap
// and stagger; grey pictures made colour ones under a colour mark.
class markLookControls : public QGroupBox {
    Q_OBJECT

public:
    explicit markLookControls(QWidget* parent = nullptr);

    void setFrom(const watermarkPlacement& placement);
    // Sets this group's settings on `placement`, which holds the rest.
    void applyTo(watermarkPlacement& placement) const;
    // Greys what the placement makes meaningless: sizing and the turn without a size, the tiles'
    // spacing without tiles.
    void updateEnabled(bool sized, bool tiled);
    // The margin at the top and bottom is in the unit of the one at the sides.
    void setMarginUnit(bool inPixels);

signals:
    void changed();

private:
    void addRow(int row, int column, const QString& label, QWidget& field);

    QGridLayout grid;
    std::array<QLabel, 5> labels;
    std::size_t labelsUsed = 0;
    QComboBox sizeBy;
    QComboBox blend;
    QSpinBox rotation;
    QDoubleSpinBox marginY;
    QSpinBox tileGap;
    QCheckBox tileStagger;
    QCheckBox keepColour;
    bool marginInPixels = false;
    // A top and bottom margin given in the other unit than the sides' (by a preset or the command
    // line's settings): kept as it is until the box is changed, which shows the sides' unit.
    std::optional<std::pair<double, bool>> otherUnitMarginY;
};

}  // namespace pelmora
