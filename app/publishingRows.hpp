// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <optional>

class QFormLayout;

namespace pelmora {

// The options dialog's rows for results made ready for publishing: the longest side they are
// shrunk to (with sharpening) or the sizes each is written at, their file names, and what becomes
// of names already taken.
class publishingRows {
public:
    // `changed` runs whenever the user changes one of the rows.
    explicit publishingRows(std::function<void()> changed);
    void addTo(QFormLayout& form);

    // Sets these rows' settings of `output` from what they show.
    void readInto(outputSettings& output) const;
    void show(const outputSettings& output);

private:
    void updateSizeRows();
    QHBoxLayout sizeRow;
    QSpinBox longestSide;  // 0: full size
    QCheckBox sharpen;
    QLineEdit renditions;  // "2048, 1024, 400": each result at each size, in sub-folders
    QLineEdit names;
    QComboBox onConflict;
    std::function<void()> changed_;
    // A width x height limit (from the command line's words) is kept while the side is not touched.
    std::optional<sizeLimit> shownLimit;
};

}  // namespace pelmora
