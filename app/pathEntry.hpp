// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

namespace pelmora {

// A path field: 50 average characters wide where the window has room, and a file or folder
// dropped from the file manager replaces its text with that item's path.
class pathEntry : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int widthInCharacters = 50;

    explicit pathEntry(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace pelmora
