// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "underlinedLetters.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace pelmora {
namespace {

// Chooses one Alt letter per text and shows it underlined, in two ways that share
// withLetterMarked. For a dialog, markLetters writes the '&' into the widgets' own texts, from
// which Qt also makes the Alt key. The button and label classes keep their text() plain and add
// the '&' only while painting, so their user must connect the key itself. Letters are handled in
// lower case, and a null QChar means there is none.
bool isAsciiLetter(QChar c) { return c.unicode() < 128 && c.isLetter(); }

}  // namespace

// The result has one entry per text, null ones included, so callers can match it by index. "Quit"
// then "Quiz" gives q and u, because q is taken by then.
QList<QChar> pickLetters(const QStringList& texts, QString taken) {
    QList<QChar> letters;
    for (const QString& text : texts) {
        QChar picked;
        for (const QChar c : text) {
            if (isAsciiLetter(c) && !taken.contains(c.toLower())) {
                picked = c.toLower();
                break;
            }
        }
        if (!picked.isNull()) taken += picked;
        letters << picked;
    }
    return letters;
}

QString withLetterMarked(const QString& text, QChar letter) {
    QString marked = text;
    // Doubling comes first, or the marker added below would be doubled too. "R&D" with d becomes
    // "R&&D", then "R&&&D": a plain '&' and an underlined D.
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (letter.isNull()) return marked;
    const qsizetype at = marked.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0) marked.insert(at, QLatin1Char('&'));
    return marked;
}

namespace {

// The letter after a single '&' ("&&" is a plain '&'), lower case; none without one.
QChar markedLetter(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("(?<!&)&([^&])"));
    const QRegularExpressionMatch match = marker.match(text);
    return match.hasMatch() ? match.captured(1).at(0).toLower() : QChar();
}

// What can take a letter: the dialog's buttons, and the labels that name a field.
QList<QWidget*> letterTakers(QWidget& dialog) {
    QList<QWidget*> takers;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const bool button = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) ||
                            qobject_cast<QPushButton*>(widget);
        const auto* label = qobject_cast<QLabel*>(widget);
        if (button || (label != nullptr && label->buddy() != nullptr)) takers << widget;
    }
    return takers;
}

QString textOf(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    // Relies on letterTakers returning only buttons and labels; for another widget the cast gives
    // null.
    return qobject_cast<const QLabel*>(&widget)->text();
}

void setTextOf(QWidget& widget, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return button->setText(text);
    qobject_cast<QLabel*>(&widget)->setText(text);
}

}  // namespace

void markLetters(QWidget& dialog) {
    const QList<QWidget*> takers = letterTakers(dialog);
    QStringList texts;
    QString marked;
    // Marked letters are gathered from all takers before any is picked, so an earlier widget
    // cannot take the letter of a later one.
    for (const QWidget* widget : takers)
        if (const QChar letter = markedLetter(textOf(*widget)); !letter.isNull()) marked += letter;
    QList<QWidget*> unmarked;
    for (QWidget* widget : takers) {
        if (!markedLetter(textOf(*widget)).isNull() || textOf(*widget).isEmpty()) continue;
        unmarked << widget;
        texts << textOf(*widget);
    }
    // letters, texts and unmarked run in parallel, so index i means the same widget in each.
    const QList<QChar> letters = pickLetters(texts, marked);
    for (qsizetype i = 0; i < unmarked.size(); ++i)
        if (!letters[i].isNull()) setTextOf(*unmarked[i], withLetterMarked(textOf(*unmarked[i]), letters[i]));
}

void underlinedButton::setUnderlined(QChar underlined) {
    letter = underlined;
    update();
}

void underlinedButton::paintEvent(QPaintEvent* /*event*/) {
    // As QPushButton paints itself, with the marked text in the style option only.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Must follow initStyleOption, which fills in the plain text.
    option.text = withLetterMarked(text(), letter);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void underlinedLabel::setUnderlined(QChar underlined) {
    letter = underlined;
    update();
}

void underlinedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // TextShowMnemonic turns the '&' into an underline and "&&" into one '&'; without it both
    // would be drawn as they stand.
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextShowMnemonic, palette(), isEnabled(),
                          withLetterMarked(text(), letter), foregroundRole());
}

}  // namespace pelmora
