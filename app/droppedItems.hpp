// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace pelmora {

// What a drop on the window gives: the first local folder for the base directory, the first
// local picture file for the watermark, and how many dropped items neither took.
struct droppedItems {
    QString folder;
    QString picture;
    int leftOut = 0;

    bool isEmpty() const { return folder.isEmpty() && picture.isEmpty(); }
};

// Sorts `urls` out; a web address, a missing path or a file that is no picture is left out. A
// picture is told by its content and name (the desktop's own types), as a file manager shows it.
droppedItems sortDroppedItems(const QList<QUrl>& urls);

}  // namespace pelmora
