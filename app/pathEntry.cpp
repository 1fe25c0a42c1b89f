// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pathEntry.hpp"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionFrame>

namespace pelmora {
namespace {

// The path of the first dropped item when it is a local file or folder, else an empty text.
QString droppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    const QUrl& first = data->urls().constFirst();
    return first.isLocalFile() ? QDir::toNativeSeparators(first.toLocalFile()) : QString();
}

}  // namespace

pathEntry::pathEntry(QWidget* parent) : QLineEdit(parent) {}

QSize pathEntry::sizeHint() const {
    // Same as QLineEdit's own hint, only with room for 50 average characters instead of 17 x's.
    constexpr int innerMargin = 2;  // QLineEdit's fixed space between frame and text
    const QMargins text = textMargins();
    const QMargins contentsMargin = contentsMargins();
    const int width = fontMetrics().averageCharWidth() * widthInCharacters + 2 * innerMargin + text.left() +
                      text.right() + contentsMargin.left() + contentsMargin.right();
    const QSize contents{width, QLineEdit::sizeHint().height()};
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this);
    return {framed.width(), QLineEdit::sizeHint().height()};
}

void pathEntry::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void pathEntry::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void pathEntry::dropEvent(QDropEvent* event) {
    // A dropped item replaces the field, as a chooser's answer does; plain text drops as usual.
    if (const QString path = droppedPath(event->mimeData()); !path.isEmpty()) {
        setText(path);
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

}  // namespace pelmora
