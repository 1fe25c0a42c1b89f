// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "translations.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace pelmora {

QString translationsFolder() {
    const QDir program(QCoreApplication::applicationDirPath());
    // A folder beside the program wins. Otherwise a program in /usr/bin gives
    // /usr/share/pelmora/translations, with the ".." resolved.
    if (program.exists(QStringLiteral("translations"))) return program.filePath(QStringLiteral("translations"));
    return QDir::cleanPath(program.filePath(QStringLiteral("../share/pelmora/translations")));
}

windowTranslations::windowTranslations(const QString& folder) {
    const QLocale locale;
    // Returning here also skips Qt's own texts, so its buttons are not translated in a window that
    // stays English.
    if (!own.load(locale, QStringLiteral("pelmora"), QStringLiteral("_"), folder)) return;
    loaded = true;
    QCoreApplication::installTranslator(&own);
    // Without Qt's own files (qt6-translations-l10n) only its buttons stay English.
    if (qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
}

windowTranslations::~windowTranslations() {
    // Removing a translator that was never installed does nothing, so no check of `loaded` is
    // needed.
    QCoreApplication::removeTranslator(&qt);
    QCoreApplication::removeTranslator(&own);
}

}  // namespace pelmora
