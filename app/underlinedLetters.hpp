// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QPaintEvent;

namespace pelmora {

// Alt+letter keys for the window, one distinct letter of each text in the order given (the most
// used first), in whatever language the texts are: the first ASCII letter not taken yet, or none
// (a null QChar) when every letter of a text is taken. `taken`: lower-case letters in use already.
QList<QChar> pickLetters(const QStringList& texts, QString taken = {});

// `text` as Qt draws it with `letter` underlined: an '&' before its first appearance, any '&' of
// its own doubled.
QString withLetterMarked(const QString& text, QChar letter);

// Gives each check box, radio button, push button and field label of `dialog` an Alt letter,
// in the order they were made, with Qt's own '&' marker: letters already marked (OK, Cancel)
// stay and are not given again. Texts that change later (a value beside a slider) are left out.
void markLetters(QWidget& dialog);

// A button that underlines its letter while text() and its size stay those of its plain text.
class underlinedButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    void setUnderlined(QChar underlined);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar letter;
};

// The same for a label.
class underlinedLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setUnderlined(QChar underlined);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar letter;
};

}  // namespace pelmora
