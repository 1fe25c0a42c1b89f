// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {

// What the window program says when it has no display to open its window on, in place of Qt's
// abort: one line that says why, then the command line that runs the same batch.

// The explanation when neither DISPLAY nor WAYLAND_DISPLAY is set and QT_QPA_PLATFORM chooses no
// other platform; empty when a display may be there. `program` is how the window was started
// (argv[0]): the command line it names sits beside it, or is found on PATH like the window.
std::string missingDisplayMessage(const std::filesystem::path& program);

// While it lives, a failure of Qt to open the display (DISPLAY set, but nobody answering there)
// prints the same kind of explanation instead of aborting, and ends the program with exit code 1.
// Qt's other messages meanwhile are held back and passed on when the guard ends.
class displayFailureGuard {
public:
    explicit displayFailureGuard(const std::filesystem::path& program);
    ~displayFailureGuard();
    displayFailureGuard(const displayFailureGuard&) = delete;
    displayFailureGuard& operator=(const displayFailureGuard&) = delete;

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::string hint;
    std::vector<std::pair<QtMsgType, QString>> heldBack;
    QtMessageHandler previous;
};

}  // namespace pelmora
