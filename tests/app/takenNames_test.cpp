// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The window asks once, before a batch writes anything, what becomes of result names held in the
// output directory by files Pelmora did not make: the real box, answered as a user would.
#include "equiluxTheme.hpp"
#include "pelmora.hpp"
#include "watermarkGUI.hpp"
#include "watermarkOptions.hpp"
#include "windowFixtures.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

using namespace pelmora;
using namespace pelmora::windowTesting;

// Lets the table below hold an optional choice, whose empty state stands for a cancelled batch.
Q_DECLARE_METATYPE(std::optional<pelmora::conflictChoice>)

namespace {

// Plain text that no written picture can equal, so comparing with it tells whether a file is still
// the user's.
const QByteArray usersBytes = "the user's own file\n";

void writeUsersFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(usersBytes);
}

// A missing file reads as empty and so never equals usersBytes: it counts as not kept.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Once the box is up, records its text and presses the button named `button`.
void answerTheBox(const QString& button, QString& shownText) {
    // Must be armed before the press that brings up the box, since that press returns only after
    // the answer. shownText is held by reference and has to live until then, as the caller's local
    // does.
    QTimer::singleShot(0, [button, &shownText] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 5000);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->objectName(), QStringLiteral("takenNames"));
        shownText = box->text();
        // Found by object name and not by its caption, so the wording of the buttons can change
        // freely.
        auto* answer = box->findChild<QAbstractButton*>(button);
        QVERIFY(answer != nullptr);
        answer->click();
    });
}

}  // namespace

class takenNamesTests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    void initTestCase() {
        applyEquiluxTheme();
        // Comes before the first QSettings is made, so the clear() after each row empties the
        // temporary settings and not the user's.
        QVERIFY(isolateSettings(settingsFolder));
    }
    // Runs after each row too: options saved by one row would otherwise decide the conflict in the
    // next.
    void cleanup() { QSettings().clear(); }

    void eachAnswerActsForThatBatch_data();
    void eachAnswerActsForThatBatch();
    void noQuestionWhereNoNameIsHeldOrTheDialogChose_data();
    void noQuestionWhereNoNameIsHeldOrTheDialogChose();
};

// The output directory holds the user's a.png and b.png, while c.png is free. Replace and Skip end
// with the same three names, so only usersFilesKept tells them apart.
void takenNamesTests::eachAnswerActsForThatBatch_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::optional<conflictChoice>>("batchChoice");  // nothing: no batch
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("usersFilesKept");

    const QStringList mine{"a.png", "b.png", "c.png"};
    QTest::newRow("Replace") << "replace" << std::optional(conflictChoice::replace) << mine << false;
    // The user's two files stay, their pictures go beside them with "(2)", and c.png keeps its
    // free name: five files in all.
    QTest::newRow("Keep both") << "keepBoth" << std::optional(conflictChoice::unique)
                               << QStringList{"a (2).png", "a.png", "b (2).png", "b.png", "c.png"} << true;
    QTest::newRow("Skip") << "skip" << std::optional(conflictChoice::skip) << mine << true;
    QTest::newRow("Cancel") << "cancel" << std::optional<conflictChoice>() << QStringList{"a.png", "b.png"} << true;
}

void takenNamesTests::eachAnswerActsForThatBatch() {
    QFETCH(QString, button);
    QFETCH(std::optional<conflictChoice>, batchChoice);
    QFETCH(QStringList, written);
    QFETCH(bool, usersFilesKept);
    batchFolders folders;
    for (const char* name : {"a.png", "b.png", "c.png"}) folders.addPicture(name);
    const QDir output(folders.output);
    writeUsersFile(output.filePath("a.png"));
    writeUsersFile(output.filePath("b.png"));
    fakeDesktop desktop;
    // Shows the window's own box in place of the fixture's ready answer.
    desktop.realTakenNamesBox = true;
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, folders);

    QString shownText;
    answerTheBox(button, shownText);
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    // One entry in the list means one question, and its value 2 counts a.png and b.png but not the
    // free c.png.
    QCOMPARE(desktop.takenNamesAsked, QList<std::size_t>{2});
    QVERIFY2(shownText.startsWith(QStringLiteral("2 files in the output directory")), qPrintable(shownText));
    if (batchChoice) {
        // The press returns before the batch is over, so the end is awaited through the done box.
        // The cancelled case has no batch and is checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
        QCOMPARE(desktop.batchOptions.size(), 1);
        QCOMPARE(desktop.batchOptions.constFirst().output.onConflict, *batchChoice);
    } else {
        // Cancelled: nothing started, the window as before the press.
        QVERIFY(desktop.batchOptions.isEmpty());
        QCOMPARE(child<QPushButton>(window, "buttonGo").text(), QStringLiteral("Watermark!"));
        QVERIFY(child<QPushButton>(window, "buttonOptions").isEnabled());
    }
    QCOMPARE(folders.written(), written);
    // Compared with the expected flag, so one line covers both a kept file and a replaced one.
    QCOMPARE(bytesOf(output.filePath("a.png")) == usersBytes, usersFilesKept);
    QCOMPARE(bytesOf(output.filePath("b.png")) == usersBytes, usersFilesKept);
    // The answer holds for that batch alone: the kept options are unchanged.
    QCOMPARE(loadOptions(*std::make_unique<QSettings>()).output.onConflict, conflictChoice::replace);
}

void takenNamesTests::noQuestionWhereNoNameIsHeldOrTheDialogChose_data() {
    QTest::addColumn<conflictChoice>("chosenInDialog");
    QTest::addColumn<bool>("usersFile");
    QTest::newRow("nothing held") << conflictChoice::replace << false;
    QTest::newRow("dialog chose Skip") << conflictChoice::skip << true;
    QTest::newRow("dialog chose Keep both") << conflictChoice::unique << true;
}

void takenNamesTests::noQuestionWhereNoNameIsHeldOrTheDialogChose() {
    QFETCH(conflictChoice, chosenInDialog);
    QFETCH(bool, usersFile);
    batchFolders folders;
    folders.addPicture("a.png");
    if (usersFile) writeUsersFile(QDir(folders.output).filePath("a.png"));
    watermarkOptions options;
    options.output.onConflict = chosenInDialog;
    {
        // The inner block destroys this object, which writes the options out before the window is
        // built and reads them.
        QSettings settings;
        saveOptions(settings, options);
    }
    fakeDesktop desktop;
    desktop.takenNamesAnswer.reset();  // a question would cancel the batch
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, folders);
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    // The done box shows that the batch ran. Had the window asked, the empty answer would have
    // cancelled it and this wait would run out.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    QVERIFY(desktop.takenNamesAsked.isEmpty());
    QCOMPARE(desktop.batchOptions.constFirst().output.onConflict, chosenInDialog);
    // With nothing held, a.png is the new picture. With Skip or Keep both it must still be the
    // user's file.
    QCOMPARE(bytesOf(QDir(folders.output).filePath("a.png")) == usersBytes, usersFile);
}

QTEST_MAIN(takenNamesTests)
#include "takenNames_test.moc"
