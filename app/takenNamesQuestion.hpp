// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QMessageBox>
#include <QPushButton>

#include <cstddef>
#include <optional>

namespace pelmora {

// Asked once before a batch writes anything, where results would take the names of files or
// folders in the output directory that Pelmora did not make from the same pictures: "Replace",
// "Keep both" (numbered names) or "Skip", as the command line's --on-conflict. The box is named
// "takenNames", its buttons "replace", "keepBoth", "skip" and "cancel".
class takenNamesQuestion {
public:
    takenNamesQuestion(QWidget* parent, std::size_t taken);

    // The choice for this batch; nothing when the user cancels, and then nothing is written.
    std::optional<conflictChoice> ask();

private:
    QMessageBox box;
    QPushButton* replace;
    QPushButton* keepBoth;
    QPushButton* skip;
};

// Whether the window asks for a batch with these settings: only where the dialog left names
// taken to "Replace", the default; "Keep both" and "Skip" there already answer it for every batch.
bool asksAboutTakenNames(const outputSettings& output);

}  // namespace pelmora
