// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "displayCheck.hpp"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace pelmora {
namespace {

// Qt's message handler is one plain function, so the guard in force is found through here.
displayFailureGuard* activeGuard = nullptr;

// A variable set to an empty string counts as not set.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string commandLineHint(const std::filesystem::path& program) {
    std::filesystem::path cli = "pelmora-cli";
    if (program.has_parent_path()) {
        const std::filesystem::path beside = program.parent_path() / cli;
        if (::access(beside.c_str(), X_OK) == 0) cli = beside;
    }
    return "The command line runs the same batch as the window's \"Watermark!\":\n    " + cli.string() +
           " BASE WATERMARK OUTPUT    (--help says more)\n";
}

// The guard is known before its handler can be called.
QtMessageHandler installHandler(displayFailureGuard* guard, QtMessageHandler handler) {
    activeGuard = guard;
    return qInstallMessageHandler(handler);
}

}  // namespace

std::string missingDisplayMessage(const std::filesystem::path& program) {
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM")) return {};
    return "pelmora: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n" +
           commandLineHint(program);
}

// Members initialise in declaration order, so hint and heldBack exist before the handler that uses
// them is installed.
displayFailureGuard::displayFailureGuard(const std::filesystem::path& program)
    : hint(commandLineHint(program)), previous(installHandler(this, handleMessage)) {}

displayFailureGuard::~displayFailureGuard() {
    // The earlier handler returns first, so the messages replayed below reach it instead of
    // landing in heldBack again.
    qInstallMessageHandler(previous);
    activeGuard = nullptr;
    for (const auto& [type, text] : heldBack) qt_message_output(type, QMessageLogContext(), text);
}

void displayFailureGuard::handleMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        activeGuard->heldBack.emplace_back(type, text);
        return;
    }
    // Qt aborts once this returns; what it would say (plugins, reinstalling) does not help here.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "pelmora: cannot open the window: no display answers at %s%s.\n%s",
                 wayland != nullptr && *wayland != '\0' ? "WAYLAND_DISPLAY=" : "DISPLAY=",
                 wayland != nullptr && *wayland != '\0' ? wayland : (display != nullptr ? display : ""),
                 activeGuard->hint.c_str());
    std::fflush(stderr);
    // Ends at once without running destructors, so the messages in heldBack are dropped.
    std::_Exit(1);
}

}  // namespace pelmora
