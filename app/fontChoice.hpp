// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

#include <string>

namespace pelmora {

// The font of a text mark, as the command line's --font takes it: the installed families, after
// the default (a bold sans, the empty name). A name kept from elsewhere that is not among them (a
// preset's "DejaVu Serif Italic") is listed too, so that it is kept as it was.
class fontChoice : public QComboBox {
    Q_OBJECT

public:
    explicit fontChoice(QWidget* parent = nullptr);

    void setFontName(const std::string& name);
    std::string fontName() const;
};

}  // namespace pelmora
