// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QWidget>

namespace pelmora {

// The options dialog's margin: a number, in percent of the picture's shorter side or in pixels,
// as the command line's --margin takes it ("3", "40px"). The number is named "margin", the unit
// "margin_unit".
class marginField : public QWidget {
    Q_OBJECT

public:
    explicit marginField(QWidget* parent = nullptr);

    void setMargin(double margin, bool inPixels);
    double value() const { return number.value(); }
    bool inPixels() const { return unit.currentIndex() == 1; }

signals:
    void changed();
    void unitChanged(bool inPixels);

private:
    void showUnit(bool inPixels);

    QHBoxLayout row;
    QDoubleSpinBox number;
    QComboBox unit;
};

}  // namespace pelmora
