// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include "pelmora.hpp"

#include <cstddef>
#include <functional>
#include <optional>

class QColor;
class QDialog;
class QWidget;

namespace pelmora {

class batchObserver;
class directoryManager;

// Everything the window asks of the desktop, and the batch itself, as replaceable calls: the
// program uses desktopSeams(), tests put in their own.
struct windowSeams {
    // Return the chosen path, or an empty text when the user cancels.
    std::function<QString(QWidget* parent)> chooseDirectory;
    std::function<QString(QWidget* parent)> chooseFile;
    // Modal boxes; they return once the user closes them.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showWarning;
    // The box at a batch's end: its text, the counts below it, and what was skipped behind
    // "Show Details..." (none when `details` is empty).
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& counts,
                       const QString& details)>
        showDone;
    std::function<void(const QUrl& address)> openBrowser;
    // Asks for a colour starting from `current`; an invalid colour when the user cancels.
    std::function<QColor(QWidget* parent, const QColor& current)> chooseColour;
    // Shows a modal dialog; true when the user accepted it.
    std::function<bool(QDialog& dialog)> runDialog;
    // Before a batch writes anything: what becomes of `taken` results whose names are held by
    // files Pelmora did not make; nothing when the user cancels the batch.
    std::function<std::optional<conflictChoice>(QWidget* parent, std::size_t taken)> askTakenNames;
    // Runs on the worker thread.
    std::function<void(const directoryManager& job, batchObserver& observer)> runBatch;
};

using colourChooser = std::function<QColor(QWidget* parent, const QColor& current)>;

windowSeams desktopSeams();

}  // namespace pelmora
