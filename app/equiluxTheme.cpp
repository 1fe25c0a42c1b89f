// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "equiluxTheme.hpp"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace pelmora {
namespace {

// Greys from light to dark for Fusion's bevels, plus one muted blue for focus and selection.
const QColor background{0x46, 0x46, 0x46};
const QColor text{0xdc, 0xdc, 0xdc};
const QColor entry{0x38, 0x38, 0x38};
const QColor button{0x52, 0x52, 0x52};
const QColor light{0x60, 0x60, 0x60};
const QColor mid{0x3c, 0x3c, 0x3c};
const QColor dark{0x2e, 0x2e, 0x2e};
const QColor shadow{0x1e, 0x1e, 0x1e};
const QColor accent{0x5e, 0x86, 0xad};
const QColor disabledText{0x82, 0x82, 0x82};
const QColor disabledFill{0x4a, 0x4a, 0x4a};
constexpr int textPointSize = 9;

QPalette equiluxPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, entry);
    palette.setColor(QPalette::AlternateBase, button);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Midlight, button);
    palette.setColor(QPalette::Mid, mid);
    palette.setColor(QPalette::Dark, dark);
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent.lighter(140));
    palette.setColor(QPalette::ToolTipBase, dark);
    palette.setColor(QPalette::ToolTipText, text);

    // Disabled controls fade into the background instead of keeping Fusion's light defaults.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, disabledFill);
    palette.setColor(QPalette::Disabled, QPalette::Button, disabledFill);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, light);
    return palette;
}

}  // namespace

void applyEquiluxTheme() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(equiluxPalette());
    // The window has a fixed size, so its text has one too: at 9 points the three rows end above
    // the buttons at y = 110 whatever size the desktop's own font is set to.
    QFont font = QApplication::font();
    font.setPointSize(textPointSize);
    QApplication::setFont(font);
}

QColor equiluxBackground() { return background; }

}  // namespace pelmora
