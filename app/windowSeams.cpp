#include "windowSeams.hpp"

#include "pelmora.hpp"
#include "takenNamesQuestion.hpp"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace pelmora {

windowSeams desktopSeams() {
    return {
        .chooseDirectory = [](QWidget* parent) { return QFileDialog::getExistingDirectory(parent); },
        .chooseFile = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent); },
        .showInformation = [](QWidget* parent, const QString& title,
                              const QString& text) { QMessageBox::information(parent, title, text); },
        .showWarning = [](QWidget* parent, const QString& title,
                          const QString& text) { QMessageBox::warning(parent, title, text); },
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
