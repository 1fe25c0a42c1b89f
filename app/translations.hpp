// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTranslator>

namespace pelmora {

// The languages the window speaks besides English, as their .qm files are named.
inline constexpr const char* translatedLanguages[] = {"de", "fr", "es"};

// The folder of the window's .qm files: beside the program in the build tree, or the installed
// share/pelmora/translations.
QString translationsFolder();

// While it lives, the window's texts, and Qt's own (OK, Cancel, "Show Details..."), are in the
// first of the user's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) that there are texts for.
// English, under LANG=C or any other language, loads nothing: the texts are written in it.
class windowTranslations {
public:
    explicit windowTranslations(const QString& folder = translationsFolder());
    ~windowTranslations();
    windowTranslations(const windowTranslations&) = delete;
    windowTranslations& operator=(const windowTranslations&) = delete;

    // The language loaded ("de"), or an empty text for English.
    QString language() const { return loaded ? own.language() : QString(); }

private:
    QTranslator own;
    QTranslator qt;
    bool loaded = false;
};

}  // namespace pelmora
