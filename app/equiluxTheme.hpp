// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace pelmora {

// Our dark, flat look. Everything about it lives in this file, so another theme is one more file.
void applyEquiluxTheme();

// The colour the window's own background is painted in.
QColor equiluxBackground();

}  // namespace pelmora
