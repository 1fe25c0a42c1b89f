// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "publishingRows.hpp"

#include "watermarkOptions.hpp"

#include <QCoreApplication>
#include <QFormLayout>
#include <QStringList>

#include <array>
#include <utility>

namespace pelmora {

namespace {

// The context lupdate gives the texts of this class's members, so their translations are found.
QString tr(const char* text) { return QCoreApplication::translate("pelmora::publishingRows", text); }

// Ties a choice to its untranslated text. The choice itself is stored as the combo box item's
// data, so the order of the entries can change without affecting readInto() or show().
struct conflictItem {
    conflictChoice choice;
    const char* text;
};

constexpr std::array<conflictItem, 3> conflictItems{{
    {conflictChoice::replace, QT_TRANSLATE_NOOP("pelmora::publishingRows", "Replace")},
    {conflictChoice::unique, QT_TRANSLATE_NOOP("pelmora::publishingRows", "Keep both")},
    {conflictChoice::skip, QT_TRANSLATE_NOOP("pelmora::publishingRows", "Skip")},
}};

}  // namespace

// Only stores the callback; the rows have no names, ranges or handlers until addTo() has run, so
// call that before show().
publishingRows::publishingRows(std::function<void()> changed) : changed_(std::move(changed)) {}

// Meant to be called once, since each call would add the conflict entries and connect the handlers
// again. The handlers are connected last, so filling the rows here does not run `changed`.
void publishingRows::addTo(QFormLayout& form) {
    const std::function<void()> changed = changed_;
    longestSide.setObjectName(QStringLiteral("maxSize"));
    longestSide.setRange(0, largestSizeLimit);
    // Qt shows the special text in place of the number at the range's minimum, here 0.
    longestSide.setSpecialValueText(tr("Full size"));
    longestSide.setSuffix(tr(" px"));
    longestSide.setToolTip(tr("Results are shrunk, never enlarged, so that their longer side fits; copies keep "
                              "their size"));
    sharpen.setText(tr("Sharpen"));
    sharpen.setObjectName(QStringLiteral("sharpen"));
    sizeRow.addWidget(&longestSide, 1);
    sizeRow.addWidget(&sharpen);
    form.addRow(tr("Longest side:"), &sizeRow);

    renditions.setObjectName(QStringLiteral("renditions"));
    renditions.setPlaceholderText(tr("None, e.g. 2048, 1024, 400"));
    renditions.setToolTip(tr("Each result at each size (longer side, or WxH), in sub-folders of the output "
                             "directory named after it; instead of the longest side"));
    form.addRow(tr("Renditions:"), &renditions);

    names.setObjectName(QStringLiteral("namePattern"));
    names.setPlaceholderText(tr("As the source"));
    names.setToolTip(tr("{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... e.g. {stem}-web.{ext}"));
    form.addRow(tr("File names:"), &names);

    onConflict.setObjectName(QStringLiteral("onConflict"));
    for (const conflictItem& item : conflictItems) onConflict.addItem(tr(item.text), int(item.choice));
    onConflict.setToolTip(tr("Where a file that Pelmora did not make from the same picture already has the name"));
    form.addRow(tr("Names taken:"), &onConflict);

    QObject::connect(&longestSide, &QSpinBox::valueChanged, &longestSide, [this, changed](int side) {
        // Keeps a limit with unequal sides only while the box still shows its width. With
        // 1920x1080 kept, a change to 1600 drops it, and readInto() then gives 1600x1600.
        if (shownLimit && shownLimit->width != side) shownLimit.reset();
        updateSizeRows();
        changed();
    });
    QObject::connect(&sharpen, &QCheckBox::toggled, &sharpen, [changed] { changed(); });
    QObject::connect(&names, &QLineEdit::textChanged, &names, [changed] { changed(); });
    QObject::connect(&renditions, &QLineEdit::textChanged, &renditions, [this, changed] {
        updateSizeRows();
        changed();
    });
    QObject::connect(&onConflict, &QComboBox::currentIndexChanged, &onConflict, [changed] { changed(); });
}

// One size or several: the engine takes renditions or a longest side, not both; sharpening
// follows whichever shrinks.
void publishingRows::updateSizeRows() {
    // Any rendition that can be read from the text greys the longest side. Sharpening is then
    // available; without renditions it needs a side above 0.
    longestSide.setEnabled(renditionsIn(renditions.text()).empty());
    sharpen.setEnabled(!longestSide.isEnabled() || longestSide.value() > 0);
}

// The greyed state is not consulted: renditions win over a longest side that still holds a number,
// and maxSize stays unset.
void publishingRows::readInto(outputSettings& output) const {
    output.maxSize.reset();
    output.renditions = renditionsIn(renditions.text());
    if (longestSide.value() > 0 && output.renditions.empty())
        output.maxSize = shownLimit.value_or(sizeLimit{longestSide.value(), longestSide.value()});
    // A tick left from earlier counts for nothing when no size is set, as nothing is shrunk then.
    output.sharpen = (output.maxSize || !output.renditions.empty()) && sharpen.isChecked();
    output.namePattern = names.text().toStdString();
    output.onConflict = conflictChoice(onConflict.currentData().toInt());
}

// Once addTo() has connected the handlers, each row whose value differs runs `changed` during this
// call, while the rows after it still show their old values.
void publishingRows::show(const outputSettings& output) {
    longestSide.setValue(output.maxSize ? output.maxSize->width : 0);
    // Stored after setValue(), whose handler may drop the earlier limit. It is also needed when
    // the width stays the same, as from 1920x1080 to 1920x1920, because no signal comes then.
    shownLimit = output.maxSize;
    sharpen.setChecked(output.sharpen);
    QStringList sizes;
    for (const sizeLimit& size : output.renditions) sizes << QString::fromStdString(sizeLimitText(size));
    renditions.setText(sizes.join(QStringLiteral(", ")));
    names.setText(QString::fromStdString(output.namePattern));
    // Looks the choice up by item data; if no entry matches, the selection stays as it was.
    for (int i = 0; i < onConflict.count(); ++i)
        if (conflictChoice(onConflict.itemData(i).toInt()) == output.onConflict) onConflict.setCurrentIndex(i);
    // Setters that change nothing send no signal, so the greying is brought up to date here in any
    // case.
    updateSizeRows();
}

}  // namespace pelmora
