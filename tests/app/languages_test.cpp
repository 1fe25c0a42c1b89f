// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The window and the options dialog in the user's language, run once per locale (see
// CMakeLists.txt): PELMORA_EXPECTED_LANGUAGE is "de", "fr", "es", or "" for LANG=C.
#include "equiluxTheme.hpp"
#include "optionsDialog.hpp"
#include "translations.hpp"
#include "watermarkGUI.hpp"
#include "windowFixtures.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <set>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

struct message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// The messages of a .ts file, read as XML here rather than through Qt's own translator.
QList<message> readTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QList<message> messages;
    QString context;
    message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        if (xml.name() == QLatin1String("message")) current = {context, {}, {}, false};
        if (xml.name() == QLatin1String("source")) current.source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.finished = type.isEmpty();
            current.translation = xml.readElementText();
            messages << current;
        }
    }
    return xml.hasError() ? QList<message>{} : messages;
}

QString tsFile(const QString& language) {
    return QStringLiteral(PELMORA_TS_DIR "/pelmora_%1.ts").arg(language);
}

// Every text a user can read on `root` and its children: labels, buttons, titles, list items,
// tips and the special texts of spin boxes.
std::set<QString> textsOn(QWidget& root) {
    std::set<QString> texts{root.windowTitle()};
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets << &root;
    for (QWidget* widget : widgets) {
        texts.insert(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) texts.insert(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.insert(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) texts.insert(group->title());
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) texts.insert(spin->specialValueText());
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) texts.insert(spin->suffix());
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) texts.insert(spin->suffix());
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i) texts.insert(box->itemText(i));
    }
    texts.erase(QString());
    // The Alt letters' markers are not read: "&Margin:" reads "Margin:".
    std::set<QString> read;
    for (QString text : texts) read.insert(text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1")));
    return read;
}

}  // namespace

class languageTests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    void initTestCase() {
        applyEquiluxTheme();
        QVERIFY(isolateSettings(settingsFolder));
    }

    // New texts in the sources come into the .ts files unfinished (lupdate): each must be translated.
    void everyTextIsTranslated_data() {
        QTest::addColumn<QString>("language");
        for (const char* language : translatedLanguages) QTest::newRow(language) << QString::fromLatin1(language);
    }
    void everyTextIsTranslated() {
        QFETCH(QString, language);
        const QList<message> messages = readTs(tsFile(language));
        QVERIFY2(messages.size() > 100, qPrintable(tsFile(language)));
        const QRegularExpression placeholder(QStringLiteral("%\\d"));
        for (const message& each : messages) {
            const QString where = each.context + QStringLiteral(": ") + each.source;
            QVERIFY2(each.finished && !each.translation.isEmpty(), qPrintable(where + " is not translated"));
            // Each %1, %2 ... the code fills in is there in the translation too.
            QStringList inSource, inTranslation;
            for (const auto& match : placeholder.globalMatch(each.source)) inSource << match.captured();
            for (const auto& match : placeholder.globalMatch(each.translation)) inTranslation << match.captured();
            inSource.sort();
            inTranslation.sort();
            QVERIFY2(inSource == inTranslation, qPrintable(where + " -> " + each.translation));
        }
    }

    void windowAndDialogSpeakTheUsersLanguage() {
        const QString expected = qEnvironmentVariable("PELMORA_EXPECTED_LANGUAGE");
        const windowTranslations translations(QStringLiteral(PELMORA_QM_DIR));
        QCOMPARE(translations.language().left(2), expected);

        fakeDesktop desktop;
        watermarkGUI window(desktop.seams());
        batchFolders folders;
        optionsDialog dialog({}, {folders.base.toStdString(), folders.watermark.toStdString()}, &window);
        std::set<QString> shown = textsOn(window);
        shown.merge(textsOn(dialog));

        if (expected.isEmpty()) {
            // The English texts, byte for byte.
            for (const char* text : {"Pelmora by Ostrevin", "Base directory:", "Watermark directory:", "Output directory:",
                                     "...", "Options...", "Donate!", "Watermark!", "Quit", "Watermark options",
                                     "Restore defaults", "OK", "Cancel", "Presets", "Size by:", "File names:"})
                QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
            return;
        }
        // Every text with a translation of its own shows the translation, not the English, in
        // every part: the window, the preset row, the mark's look, the publishing rows, the rest.
        const QList<message> messages = readTs(tsFile(expected));
        QVERIFY(!messages.isEmpty());
        std::map<QString, int> translatedSeen;
        for (const message& each : messages) {
            if (each.translation == each.source) continue;
            QVERIFY2(!shown.contains(each.source), qPrintable(each.context + ": " + each.source + " is in English"));
            if (shown.contains(each.translation)) ++translatedSeen[each.context];
        }
        for (const char* context : {"pelmora::watermarkGUI", "pelmora::optionsDialog", "pelmora::presetRow",
                                    "pelmora::markLookControls", "pelmora::publishingRows"})
            QVERIFY2(translatedSeen[QString::fromLatin1(context)] >= 2, context);
        // Qt's own buttons follow along.
        QVERIFY(!shown.contains(QStringLiteral("Cancel")));
    }
};

QTEST_MAIN(languageTests)
#include "languages_test.moc"
