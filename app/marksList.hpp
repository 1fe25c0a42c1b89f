// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QWidget>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <vector>

namespace pelmora {

// The options dialog's list of marks: the first is the batch's watermark (its file, or its text),
// each further one a text or a picture laid on after those before it. The dialog's own controls
// edit the chosen mark: they are read back into it before another is chosen.
class marksList : public QWidget {
    Q_OBJECT

public:
    // `readControls` gives the placement the controls show; `showControls` shows one in them.
    marksList(std::function<watermarkPlacement()> readControls,
              std::function<void(const watermarkPlacement&)> showControls, QWidget* parent = nullptr);

    // Shows `marks` (the first at least) and chooses the first.
    void setMarks(std::vector<markRequest> marks);
    // Every mark, the chosen one as the controls show it.
    std::vector<markRequest> marks() const;
    // The chosen mark's name in the list follows its text.
    void controlsChanged();
    // Offers "Add a picture mark...", which asks `choose` for the picture (empty: none).
    void setPictureChooser(std::function<std::filesystem::path()> choose);

signals:
    void marksChanged();

private:
    void choose(int row);
    void addTextMark();
    void addPictureMark();
    void addMark(markRequest mark);
    void removeChosen();
    void relist();
    QString nameOf(std::size_t index, const watermarkPlacement& placement) const;

    std::function<watermarkPlacement()> readControls;
    std::function<void(const watermarkPlacement&)> showControls;
    QHBoxLayout row;
    QListWidget list;
    QPushButton addText;
    QPushButton addPicture;
    std::function<std::filesystem::path()> choosePicture;
    QPushButton remove;
    std::vector<markRequest> marks_;
    std::size_t chosen_ = 0;
    bool relisting = false;
};

}  // namespace pelmora
