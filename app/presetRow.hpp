// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "watermarkOptions.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <functional>
#include <optional>

namespace pelmora {

// The options dialog's top row: the presets kept in the user's config folder (the same files
// pelmora-cli --preset reads), one chosen to fill the dialog; "Save as preset...", "Rename..."
// and "Delete". Names are asked in a QInputDialog named "presetName".
class presetRow {
public:
    // `current` gives the dialog's options, `apply` shows a preset's; `parent` holds the questions.
    presetRow(QWidget& parent, std::function<watermarkOptions()> current,
              std::function<void(const watermarkOptions&)> apply);

    QHBoxLayout& layout() { return row; }

private:
    void list(const QString& selected = {});
    void choose(int index);
    void saveAs();
    void rename();
    void remove();
    std::optional<QString> askName(const QString& title, const QString& current);
    QString chosen() const;

    QWidget& parent;
    std::function<watermarkOptions()> current;
    std::function<void(const watermarkOptions&)> apply;
    QHBoxLayout row;
    QComboBox presets;
    QPushButton saveButton;
    QPushButton renameButton;
    QPushButton deleteButton;
};

}  // namespace pelmora
