// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "droppedItems.hpp"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace pelmora {

// Takes the URLs in order and gives each to the first free slot that suits it, else counts it. Two
// folders and a PNG give the first folder, the PNG and a leftOut of 1.
droppedItems sortDroppedItems(const QList<QUrl>& urls) {
    droppedItems items;
    const QMimeDatabase types;
    for (const QUrl& url : urls) {
        // A URL that is not local becomes an empty path, which fails both tests below.
        const QFileInfo item(url.isLocalFile() ? url.toLocalFile() : QString());
        const QString path = QDir::toNativeSeparators(item.filePath());
        if (!path.isEmpty() && item.isDir() && items.folder.isEmpty()) {
            items.folder = path;
        } else if (!path.isEmpty() && item.isFile() && items.picture.isEmpty() &&
                   types.mimeTypeForFile(item).name().startsWith(QLatin1String("image/"))) {
            items.picture = path;
        } else {
            ++items.leftOut;
        }
    }
    return items;
}

}  // namespace pelmora
