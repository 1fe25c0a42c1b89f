// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "takenNamesQuestion.hpp"

#include <QCoreApplication>

namespace pelmora {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("pelmora::takenNamesQuestion", text); }

}  // namespace

// The buttons are created by calls on `box`, so it must stay declared before them in the class.
// The box owns the buttons, and the pointers kept here only serve to recognise the answer in
// ask().
takenNamesQuestion::takenNamesQuestion(QWidget* parent, std::size_t taken)
    : box(QMessageBox::Question, tr("Names taken"), {}, QMessageBox::NoButton, parent),
      replace(box.addButton(tr("Replace"), QMessageBox::ActionRole)),
      keepBoth(box.addButton(tr("Keep both"), QMessageBox::ActionRole)),
      skip(box.addButton(tr("Skip"), QMessageBox::ActionRole)) {
    box.setObjectName(QStringLiteral("takenNames"));
    // The count is filled in for the plural text only; the singular one has its number written in.
    box.setText(taken == 1 ? tr("1 file in the output directory already has the name of a result, and is not "
                                "marked as Pelmora's result of the same picture.")
                           : tr("%1 files in the output directory already have the names of results, and are not "
                                "marked as Pelmora's results of the same pictures.")
                                 .arg(QString::number(taken)));
    box.setInformativeText(tr("Replace them, keep both (the results get numbered names such as \"photo (2).png\"), "
                              "or skip those pictures? Some results an earlier batch wrote with Replace carry no such "
                              "mark and are counted too."));
    replace->setObjectName(QStringLiteral("replace"));
    keepBoth->setObjectName(QStringLiteral("keepBoth"));
    skip->setObjectName(QStringLiteral("skip"));
    // Not kept as a member, because ask() treats every button other than the three choices as a
    // cancel.
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Nothing of the user's is lost by the answer Enter gives.
    box.setDefaultButton(keepBoth);
    // Escape or closing the window counts as Cancel, so neither can start a batch.
    box.setEscapeButton(cancel);
}

// Compares the clicked button rather than exec()'s return value, which has no documented meaning
// for custom buttons. Cancel matches none of the three and gives nothing.
std::optional<conflictChoice> takenNamesQuestion::ask() {
    box.exec();
    const QAbstractButton* answer = box.clickedButton();
    if (answer == replace) return conflictChoice::replace;
    if (answer == keepBoth) return conflictChoice::unique;
    if (answer == skip) return conflictChoice::skip;
    return std::nullopt;
}

bool asksAboutTakenNames(const outputSettings& output) { return output.onConflict == conflictChoice::replace; }

}  // namespace pelmora
