// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "windowSeams.hpp"

#include "pelmora.hpp"
#include "takenNamesQuestion.hpp"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace pelmora {

// Binds the window's replaceable calls to the real desktop: Qt's file, message and colour dialogs,
// the system's browser, the question about taken names and the batch. The lambdas capture nothing,
// so what they work on comes in as arguments and the returned struct can outlive this call.
// Designated initializers must follow the order in which windowSeams declares its members.
// runBatch starts no thread: it runs the job on the thread that calls it.
windowSeams desktopSeams() {
    return {
        .chooseDirectory = [](QWidget* parent) { return QFileDialog::getExistingDirectory(parent); },
        .chooseFile = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); },
        .showWarning = [](QWidget* parent, const QString& title,
                          const QString& text) { QMessageBox::warning(parent, title, text); },
        .showDone =
            [](QWidget* parent, const QString& title, const QString& text, const QString& counts,
               const QString& details) {
                // Built by hand because the static QMessageBox calls take neither an informative
                // nor a detailed text.
                QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
                box.setInformativeText(counts);
                box.setDetailedText(details);
                // The counts on one line where they fit: the box would wrap them at its text's width.
                if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
                    label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(counts) + 2, 560));
                // Blocks until the user closes the box, so the box can live on the stack.
                box.exec();
            },
        // With no browser installed this fails quietly, which is what "Donate!" should do.
        .openBrowser = [](const QUrl& address) { QDesktopServices::openUrl(address); },
        .chooseColour = [](QWidget* parent, const QColor& current) { return QColorDialog::getColor(current, parent); },
        .runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; },
        .askTakenNames = [](QWidget* parent,
                            std::size_t taken) { return takenNamesQuestion(parent, taken).ask(); },
        .runBatch = [](const directoryManager& job, batchObserver& observer) { job.runScript(&observer); },
    };
}

}  // namespace pelmora
