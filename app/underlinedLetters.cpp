#include "underlinedLetters.hpp"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace pelmora {
namespace {

bool isAsciiLetter(QChar c) { return c.unicode() < 128 && c.isLetter(); }

}  // namespace

QList<QChar> pickLetters(const QStringList& texts) {
    QList<QChar> letters;
    QString taken;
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
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (letter.isNull()) return marked;
    const qsizetype at = marked.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0) marked.insert(at, QLatin1Char('&'));
    return marked;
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
    option.text = withLetterMarked(text(), letter);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void underlinedLabel::setUnderlined(QChar underlined) {
    letter = underlined;
    update();
}

void underlinedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextShowMnemonic, palette(), isEnabled(),
                          withLetterMarked(text(), letter), foregroundRole());
}

}  // namespace pelmora
