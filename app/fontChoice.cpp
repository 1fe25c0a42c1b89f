// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "fontChoice.hpp"

#include <QFontDatabase>

namespace pelmora {

fontChoice::fontChoice(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("text_font"));
    setToolTip(tr("The font of the text"));
    // Long family names would take the text's room and widen the dialog.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(9);
    addItem(tr("Bold sans"), QString());
    for (const QString& family : QFontDatabase::families()) {
        // Private families (".Apple...") and scalable-less bitmap fonts make no mark.
        if (!family.startsWith(QLatin1Char('.')) && QFontDatabase::isSmoothlyScalable(family))
            addItem(family, family);
    }
}

void fontChoice::setFontName(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    int index = findData(wanted);
    if (index < 0) {
        addItem(wanted, wanted);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

std::string fontChoice::fontName() const { return currentData().toString().toStdString(); }

}  // namespace pelmora
