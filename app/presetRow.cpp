// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "presetRow.hpp"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <filesystem>
#include <system_error>
#include <utility>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The context lupdate gives the texts of this class's members, so their translations are found.
QString tr(const char* text) { return QCoreApplication::translate("pelmora::presetRow", text); }

// Builds the path by plain joining: "web" gives web.toml in the presets' folder. Nothing is
// checked here, so a typed name has to pass askName() first; the other names come from the combo
// box, which list() fills from presetNames().
fs::path fileOf(const QString& name) { return presetFolder() / (name.toStdString() + ".toml"); }

}  // namespace

// The handlers capture `this`, so the row must stay where it was built; its widget members already
// rule out copying and moving it.
presetRow::presetRow(QWidget& parent, std::function<watermarkOptions()> current,
                     std::function<void(const watermarkOptions&)> apply)
    : parent(parent), current(std::move(current)), apply(std::move(apply)) {
    presets.setObjectName(QStringLiteral("presets"));
    saveButton.setObjectName(QStringLiteral("preset_save"));
    saveButton.setText(tr("Save as preset..."));
    renameButton.setObjectName(QStringLiteral("preset_rename"));
    renameButton.setText(tr("Rename..."));
    deleteButton.setObjectName(QStringLiteral("preset_delete"));
    deleteButton.setText(tr("Delete"));
    row.addWidget(&presets, 1);
    for (QPushButton* button : {&saveButton, &renameButton, &deleteButton}) row.addWidget(button);
    list();
    // `activated` fires only when the user picks an entry, not on setCurrentIndex(). With
    // currentIndexChanged, each list() after a save or rename could call choose() and overwrite
    // the dialog's options.
    QObject::connect(&presets, &QComboBox::activated, &presets, [this](int index) { choose(index); });
    QObject::connect(&saveButton, &QPushButton::clicked, &saveButton, [this] { saveAs(); });
    QObject::connect(&renameButton, &QPushButton::clicked, &renameButton, [this] { rename(); });
    QObject::connect(&deleteButton, &QPushButton::clicked, &deleteButton, [this] { remove(); });
}

// Rebuilds the box from the presets on disk. Entry 0 is a heading, not a preset, so an index above
// 0 is what enables Rename and Delete. findText() gives -1 for a name that is not there, and
// std::max turns that into 0, the heading.
void presetRow::list(const QString& selected) {
    presets.clear();
    presets.addItem(tr("Presets"));
    for (const std::string& name : presetNames()) presets.addItem(QString::fromStdString(name));
    const int index = selected.isEmpty() ? 0 : std::max(0, presets.findText(selected));
    presets.setCurrentIndex(index);
    renameButton.setEnabled(index > 0);
    deleteButton.setEnabled(index > 0);
}

QString presetRow::chosen() const { return presets.currentIndex() > 0 ? presets.currentText() : QString(); }

void presetRow::choose(int index) {
    renameButton.setEnabled(index > 0);
    deleteButton.setEnabled(index > 0);
    if (index <= 0) return;
    try {
        // The file is read in full before apply() runs, so a preset that cannot be read leaves the
        // dialog's options as they were.
        const presetOptions preset = readPreset(fileOf(presets.itemText(index)));
        apply({preset.placement, preset.output, false, preset.moreMarks});
    } catch (const pelmoraError& error) {
        QMessageBox::warning(&parent, tr("Preset"), QString::fromStdString(error.what()));
    }
}

// Gives back nothing both when the user cancels and when the name is refused. The refusal has
// already been shown here, so callers just return.
std::optional<QString> presetRow::askName(const QString& title, const QString& currentName) {
    QInputDialog ask(&parent);
    ask.setObjectName(QStringLiteral("presetName"));
    ask.setWindowTitle(title);
    ask.setLabelText(tr("Name:"));
    ask.setTextValue(currentName);
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    // Trimmed before the checks, so " web " becomes "web", and a name of blanks only or " .web" is
    // refused.
    const QString name = ask.textValue().trimmed();
    // A name is one file in the presets' folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        QMessageBox::warning(&parent, title, tr("A preset's name cannot be empty, start with a dot or hold a /."));
        return std::nullopt;
    }
    return name;
}

void presetRow::saveAs() {
    const std::optional<QString> name = askName(tr("Save as preset"), chosen());
    if (!name) return;
    try {
        std::error_code error;
        // The error_code overload reports a failure without throwing a filesystem_error, which the
        // catch for pelmoraError is not written for. A folder that already exists is no error.
        fs::create_directories(presetFolder(), error);
        const watermarkOptions options = current();
        writePreset(fileOf(*name), {options.placement, options.output, options.moreMarks});
    } catch (const pelmoraError& error) {
        QMessageBox::warning(&parent, tr("Save as preset"), QString::fromStdString(error.what()));
    }
    // Runs after a failed write too: the box then shows what the folder holds, and falls back to
    // the heading if the name is not in it.
    list(*name);
}

void presetRow::rename() {
    const QString old = chosen();
    if (old.isEmpty()) return;
    const std::optional<QString> name = askName(tr("Rename preset"), old);
    // An unchanged name has to stop here, or the check below would find the preset's own file and
    // report the name as taken.
    if (!name || *name == old) return;
    std::error_code error;
    // Never over another preset: the user keeps both.
    if (fs::exists(fileOf(*name), error)) {
        QMessageBox::warning(&parent, tr("Rename preset"), tr("There is already a preset of that name."));
        return;
    }
    // On POSIX systems a rename silently replaces an existing target file, so the check above must
    // come first.
    fs::rename(fileOf(old), fileOf(*name), error);
    if (error) QMessageBox::warning(&parent, tr("Rename preset"), QString::fromStdString(error.message()));
    list(*name);
}

void presetRow::remove() {
    const QString name = chosen();
    if (name.isEmpty()) return;
    std::error_code error;
    fs::remove(fileOf(name), error);
    // Reads the folder again and selects the heading, so Rename and Delete are greyed until
    // another preset is picked.
    list();
}

}  // namespace pelmora
