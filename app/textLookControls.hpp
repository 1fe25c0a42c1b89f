// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace pelmora {

// The options dialog's group for a mark that reads on any picture: how the text's colour is
// chosen, its outline and how its lines line up, and the shadow and plate beneath any mark.
class textLookControls : public QGroupBox {
    Q_OBJECT

public:
    explicit textLookControls(QWidget* parent = nullptr);

    void setFrom(const watermarkPlacement& placement);
    // Sets this group's settings on `placement`, which holds the rest (its text above all: the
    // text's own settings stay at their defaults on a picture mark).
    void applyTo(watermarkPlacement& placement) const;
    // Greys what only a text has while the mark is a picture.
    void updateEnabled(bool text);
    // Whether the colour chosen for the text is used: white or black leave it aside.
    bool usesGivenColour() const;

signals:
    void changed();

private:
    QFormLayout form;
    QHBoxLayout beneath;
    QComboBox colouring;
    QDoubleSpinBox outline;
    QComboBox align;
    QCheckBox shadow;
    QCheckBox plate;
};

}  // namespace pelmora
