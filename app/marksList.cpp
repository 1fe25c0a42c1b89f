// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "marksList.hpp"

#include <QFile>

#include <utility>

namespace pelmora {
namespace {

// A further mark starts as the credit line photographers use most.
watermarkPlacement newCredit() {
    watermarkPlacement credit;
    credit.text = "\u00a9 {exif:Artist|\"Studio\"} {date:%Y}";
    credit.size = 8;
    credit.position = watermarkPosition::bottomLeft;
    return credit;
}

// A further picture starts small, in a corner of its own.
watermarkPlacement newPicture() {
    watermarkPlacement picture;
    picture.size = 15;
    picture.position = watermarkPosition::topRight;
    return picture;
}

// The first line of a text, for a name in one row.
QString firstLine(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    // Cut at a real line break, then at a backslash followed by n typed as two characters: either
    // way "Studio" and a second line give "Studio".
    return whole.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("\\n"), 0, 0);
}

}  // namespace

// The controls hold the live settings of the chosen mark, and its entry in marks_ may lag behind
// them. So readControls has to be called before chosen_ moves on, and showControls after it.
marksList::marksList(std::function<watermarkPlacement()> readControls,
                     std::function<void(const watermarkPlacement&)> showControls, QWidget* parent)
    : QWidget(parent), readControls(std::move(readControls)), showControls(std::move(showControls)), row(this) {
    list.setObjectName(QStringLiteral("marks"));
    // One row of marks side by side: the dialog grows no taller for them.
    list.setFlow(QListView::LeftToRight);
    list.setWrapping(false);
    list.setFixedHeight(list.fontMetrics().height() + 12);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setSpacing(1);
    list.setToolTip(tr("Each mark is laid on after those above it; choose one to edit it below"));
    addText.setObjectName(QStringLiteral("marks_addText"));
    addText.setText(tr("Add a text mark"));
    addPicture.setObjectName(QStringLiteral("marks_addPicture"));
    addPicture.setText(tr("Add a picture mark..."));
    addPicture.setVisible(false);
    remove.setObjectName(QStringLiteral("marks_remove"));
    remove.setText(tr("Remove"));
    row.setContentsMargins(0, 0, 0, 0);
    row.addWidget(&list, 1);
    row.addWidget(&addText);
    row.addWidget(&addPicture);
    row.addWidget(&remove);
    connect(&list, &QListWidget::currentRowChanged, this, &marksList::choose);
    connect(&addText, &QPushButton::clicked, this, &marksList::addTextMark);
    connect(&addPicture, &QPushButton::clicked, this, &marksList::addPictureMark);
    connect(&remove, &QPushButton::clicked, this, &marksList::removeChosen);
    // Shown in the controls once the dialog has made them (setMarks).
    marks_.emplace_back();
    relist();
}

// Replaces the marks without reading the controls, so unsaved edits to the old ones are dropped.
// An empty list becomes one default mark.
void marksList::setMarks(std::vector<markRequest> marks) {
    marks_ = std::move(marks);
    if (marks_.empty()) marks_.emplace_back();
    chosen_ = 0;
    relist();
    showControls(marks_[0].placement);
}

// Works on a copy: the chosen entry is filled from the controls there, while the stored one stays
// as it was.
std::vector<markRequest> marksList::marks() const {
    std::vector<markRequest> all = marks_;
    all[chosen_].placement = readControls();
    return all;
}

void marksList::controlsChanged() {
    if (relisting) return;
    // Named from the controls, because the stored placement does not have the edit yet.
    if (QListWidgetItem* row = list.item(int(chosen_))) row->setText(nameOf(chosen_, readControls()));
}

void marksList::choose(int row) {
    // The list reports row -1 when nothing is current. The row already chosen is ignored too, as
    // showing its stored placement again would undo edits in the controls.
    if (relisting || row < 0 || std::size_t(row) >= marks_.size() || std::size_t(row) == chosen_) return;
    // Saved while chosen_ still names the mark being left; after the next line the settings would
    // land on the new mark.
    marks_[chosen_].placement = readControls();
    chosen_ = std::size_t(row);
    remove.setEnabled(chosen_ > 0);
    showControls(marks_[chosen_].placement);
    emit marksChanged();
}

void marksList::setPictureChooser(std::function<std::filesystem::path()> choose) {
    choosePicture = std::move(choose);
    // An empty function hides the button again.
    addPicture.setVisible(bool(choosePicture));
}

void marksList::addTextMark() { addMark({{}, newCredit()}); }

void marksList::addPictureMark() {
    // An empty path, as when no picture was picked, adds nothing.
    std::filesystem::path picture = choosePicture ? choosePicture() : std::filesystem::path();
    if (!picture.empty()) addMark({std::move(picture), newPicture()});
}

void marksList::addMark(markRequest mark) {
    marks_[chosen_].placement = readControls();
    marks_.push_back(std::move(mark));
    relist();
    // Made outside relist's guard, so it reaches choose, which moves chosen_ to the new mark and
    // shows it.
    list.setCurrentRow(int(marks_.size() - 1));
    emit marksChanged();
}

// The first mark stays. With three marks and the last chosen, erasing leaves two and shown becomes
// 1.
void marksList::removeChosen() {
    if (chosen_ == 0) return;
    marks_.erase(marks_.begin() + std::ptrdiff_t(chosen_));
    chosen_ = std::min(chosen_, marks_.size() - 1);
    const std::size_t shown = chosen_;
    // Mark 0 becomes the chosen one and is shown first, because setCurrentRow leads to choose,
    // which saves the controls into the chosen mark. Otherwise the removed mark's settings would
    // overwrite a remaining one.
    chosen_ = 0;
    relist();
    showControls(marks_[0].placement);
    list.setCurrentRow(int(shown));
    emit marksChanged();
}

// Clearing and refilling the list moves its current row; the flag keeps choose from taking that
// for the user's choice. Names come from marks_, so edits must be saved there first.
void marksList::relist() {
    relisting = true;
    list.clear();
    for (std::size_t i = 0; i < marks_.size(); ++i) list.addItem(nameOf(i, marks_[i].placement));
    list.setCurrentRow(int(chosen_));
    remove.setEnabled(chosen_ > 0);
    relisting = false;
}

QString marksList::nameOf(std::size_t index, const watermarkPlacement& placement) const {
    const QString number = QString::number(index + 1) + QStringLiteral(". ");
    if (placement.isText()) return number + tr("Text: %1").arg(firstLine(placement.text));
    if (index == 0) return number + tr("The watermark file");
    const std::string file = marks_[index].watermarkdir.filename().native();
    return number + tr("Picture: %1").arg(QFile::decodeName(QByteArray::fromStdString(file)));
}

}  // namespace pelmora
