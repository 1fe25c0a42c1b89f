// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Several marks in the options dialog: added, each edited with the same controls, removed, kept
// between runs and in presets, and previewed together as the engine lays them on; the look that
// makes a text read on any picture.
#include "optionsDialog.hpp"
#include "windowFixtures.hpp"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// Each test builds an optionsDialog over its own batchFolders, works its child widgets by object
// name and reads the outcome from options(), where placement is the first mark and moreMarks holds
// the later ones. The controls show one mark at a time, that of the list's current row, so a row
// is selected before its mark is edited. A preview is announced by a signal some time after a
// change, so tests that look at one wait in settledPreview.
std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(QFile::encodeName(text).toStdString()); }

constexpr int previewTimeoutMs = 20000;

// The spy is set up before change runs, so a preview shown during the change itself is counted
// too. Waiting also for previewRendering() to end keeps an earlier preview from being taken for
// the final one. After the timeout the result carries a problem text.
previewResult settledPreview(optionsDialog& dialog, const std::function<void()>& change = {}) {
    QSignalSpy shown(&dialog, &optionsDialog::previewShown);
    if (change) change();
    if (!QTest::qWaitFor([&] { return !shown.isEmpty() && !dialog.previewRendering(); }, previewTimeoutMs))
        return {{}, {}, QStringLiteral("no preview came"), 0};
    return dialog.shownPreview();
}

// Looks the entry up by its data, so the order of entries does not matter. A failed QVERIFY
// returns from this helper alone: the test is marked as failed, but its caller goes on.
void choose(QComboBox& box, int data) {
    const int index = box.findData(data);
    QVERIFY(index >= 0);
    box.setCurrentIndex(index);
}

}  // namespace

class marksDialogTests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    // Qt Test runs this before the other slots. The folder is a member so that it lasts until the
    // last test has ended.
    void initTestCase() { QVERIFY(isolateSettings(settingsFolder)); }
    void eachMarkIsEditedWithTheSameControls();
    void marksAreKeptBetweenRuns();
    void thePreviewLaysOnEveryMarkAsTheEngineDoes();
    void theTextLookIsOnlyATextsOwn();
    void aPictureMarkIsChosenAsAFile();
};

// start is the yardstick: after the edits, the switch back and the removal, placement must still
// equal it, which shows that changes to the second mark do not reach the first.
void marksDialogTests::eachMarkIsEditedWithTheSameControls() {
    batchFolders folders;
    watermarkOptions start;
    start.placement.size = 22;
    start.placement.position = watermarkPosition::bottomRight;
    optionsDialog dialog(start, {pathOf(folders.base), pathOf(folders.watermark)});
    auto& list = child<QListWidget>(dialog, "marks");
    QCOMPARE(list.count(), 1);
    QVERIFY(!child<QPushButton>(dialog, "marks_remove").isEnabled());

    QTest::mouseClick(&child<QPushButton>(dialog, "marks_addText"), Qt::LeftButton);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentRow(), 1);
    // The new mark is in the controls: a credit line; edited there, it alone changes.
    auto& text = child<QPlainTextEdit>(dialog, "text");
    QVERIFY(text.toPlainText().contains(QStringLiteral("{exif:Artist")));
    text.setPlainText(QStringLiteral("\u00a9 Ana\nStudio"));
    child<QSlider>(dialog, "size_slider").setValue(12);
    watermarkOptions now = dialog.options();
    QCOMPARE(now.placement, start.placement);
    QCOMPARE(now.moreMarks.size(), std::size_t(1));
    QCOMPARE(now.moreMarks[0].placement.text, std::string("\u00a9 Ana\nStudio"));
    QCOMPARE(now.moreMarks[0].placement.size, std::optional<double>(12));
    QVERIFY(list.item(1)->text().contains(QStringLiteral("Ana")));

    // Back on the first: the controls show it again, and the second keeps its edits.
    list.setCurrentRow(0);
    QCOMPARE(child<QSlider>(dialog, "size_slider").value(), 22);
    QVERIFY(text.toPlainText().isEmpty());
    now = dialog.options();
    QCOMPARE(now.placement, start.placement);
    QCOMPARE(now.moreMarks[0].placement.size, std::optional<double>(12));

    list.setCurrentRow(1);
    QTest::mouseClick(&child<QPushButton>(dialog, "marks_remove"), Qt::LeftButton);
    QCOMPARE(list.count(), 1);
    QVERIFY(dialog.options().moreMarks.empty());
    QCOMPARE(dialog.options().placement, start.placement);
}

void marksDialogTests::marksAreKeptBetweenRuns() {
    watermarkOptions kept;
    kept.placement.size = 20;
    watermarkPlacement credit;
    // The escaped backslash puts a backslash and an n into the text, not a line break; with the
    // quotes and the bar it tests characters that a settings file may need to escape.
    credit.text = "\u00a9 {exif:Artist|\"Ana\"}\\n{date:%Y}";
    credit.size = 8;
    credit.colouring = colourChoice::blackOrWhite;
    credit.shadow = true;
    credit.align = textAlign::left;
    watermarkPlacement badge;
    badge.size = 10;
    badge.plate = true;
    kept.moreMarks = {{"", credit}, {"/logos/badge.png", badge}};
    {
        // This object is destroyed at the end of the block, which flushes its values before the
        // reading QSettings is made.
        QSettings settings;
        saveOptions(settings, kept);
    }
    QSettings settings;
    const watermarkOptions read = loadOptions(settings);
    QVERIFY(sameOptions(read, kept));
    QCOMPARE(read.moreMarks, kept.moreMarks);
    QVERIFY(!isDefault(read));
    // Shown in the dialog and read back, every mark is as it was.
    batchFolders folders;
    // The test selects no row and touches no control, so a difference could only come from how the
    // dialog takes the marks in and gives them back.
    const optionsDialog dialog(kept, {pathOf(folders.base), pathOf(folders.watermark)});
    QCOMPARE(dialog.options().moreMarks, kept.moreMarks);
    QCOMPARE(dialog.options().placement, kept.placement);
}

// The expected pixels come from picturePreview called directly with the same marks, so the dialog
// must agree with it in picture, position and mark order. For a.png the text is #1 a, for b.png #2
// b.
void marksDialogTests::thePreviewLaysOnEveryMarkAsTheEngineDoes() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {400, 300});
    folders.addPicture("b.png", "PNG", {400, 300});
    watermarkOptions options;
    options.placement.size = 30;
    options.placement.position = watermarkPosition::topLeft;
    watermarkPlacement number;
    number.text = "#{n} {stem}";
    number.size = 40;
    number.position = watermarkPosition::bottomRight;
    number.colouring = colourChoice::blackOrWhite;
    options.moreMarks = {{"", number}};
    optionsDialog dialog(options, {pathOf(folders.base), pathOf(folders.watermark)});
    const previewResult first = settledPreview(dialog, [&] { dialog.show(); });
    QVERIFY2(first.problem.isEmpty(), qPrintable(first.problem));
    QCOMPARE(first.marks.size(), 2);
    const previewResult second = settledPreview(dialog, [&] { child<QComboBox>(dialog, "preview_picture").setCurrentIndex(1); });
    for (const auto& [shown, file, position] : {std::tuple{first, "a.png", 1}, std::tuple{second, "b.png", 2}}) {
        picturePreview engine(pathOf(QDir(folders.base).filePath(QString::fromLatin1(file))), 400, 300);
        engine.setPosition(std::size_t(position));
        const previewPixels expected = engine.render({{pathOf(folders.watermark), options.placement}, {"", number}});
        // QImage uses the rgba buffer in place, with width * 4 bytes a row, so expected must
        // outlive image.
        const QImage image(expected.rgba.data(), expected.width, expected.height, expected.width * 4,
                           QImage::Format_RGBA8888);
        QCOMPARE(shown.image.convertToFormat(QImage::Format_RGBA8888), image);
    }
    // {n} and {stem} filled for the picture shown: the two previews differ.
    QVERIFY(first.image != second.image);
}

void marksDialogTests::theTextLookIsOnlyATextsOwn() {
    batchFolders folders;
    optionsDialog dialog({}, {pathOf(folders.base), pathOf(folders.watermark)});
    auto& colouring = child<QComboBox>(dialog, "colouring");
    // An empty text makes the mark a picture, and then the text colouring is locked; the shadow
    // can still be set.
    QVERIFY(!colouring.isEnabled());
    child<QCheckBox>(dialog, "shadow").setChecked(true);
    QVERIFY(dialog.options().placement.shadow);
    QCOMPARE(dialog.options().placement.colouring, colourChoice::fixed);
    child<QPlainTextEdit>(dialog, "text").setPlainText(QStringLiteral("\u00a9 Ana"));
    QVERIFY(colouring.isEnabled());
    QVERIFY(child<QToolButton>(dialog, "text_colour").isEnabled());
    choose(colouring, int(colourChoice::blackOrWhite));
    // White or black: the colour chosen for the text is left aside.
    QVERIFY(!child<QToolButton>(dialog, "text_colour").isEnabled());
    choose(child<QComboBox>(dialog, "align"), int(textAlign::right));
    child<QDoubleSpinBox>(dialog, "outline").setValue(4);
    auto& font = child<QComboBox>(dialog, "text_font");
    QVERIFY(font.count() > 1);
    font.setCurrentIndex(1);
    const watermarkPlacement placement = dialog.options().placement;
    QCOMPARE(placement.colouring, colourChoice::blackOrWhite);
    QCOMPARE(placement.align, std::optional<textAlign>(textAlign::right));
    QCOMPARE(placement.outline, std::optional<double>(4));
    QVERIFY(!placement.font.empty());
    QVERIFY(isInstalledFont(placement.font));
    checkPlacement(placement);
}

void marksDialogTests::aPictureMarkIsChosenAsAFile() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {400, 300});
    watermarkOptions options;
    options.placement.size = 30;
    optionsDialog dialog(options, {pathOf(folders.base), pathOf(folders.watermark)});
    // isHidden() is used because the dialog is not shown: isVisible() would be false for the
    // button either way.
    QVERIFY(child<QPushButton>(dialog, "marks_addPicture").isHidden());
    QString answer;
    // answer is captured by reference, so the same chooser first gives an empty name and later the
    // file.
    dialog.setPictureChooser([&answer](QWidget*) { return answer; });
    auto& add = child<QPushButton>(dialog, "marks_addPicture");
    QVERIFY(!add.isHidden());
    // A chooser closed without a file adds nothing.
    QTest::mouseClick(&add, Qt::LeftButton);
    QCOMPARE(child<QListWidget>(dialog, "marks").count(), 1);
    answer = folders.watermark;
    const previewResult shown = settledPreview(dialog, [&] { QTest::mouseClick(&add, Qt::LeftButton); });
    const watermarkOptions now = dialog.options();
    QCOMPARE(now.moreMarks.size(), std::size_t(1));
    QCOMPARE(now.moreMarks[0].watermarkdir, pathOf(folders.watermark));
    QVERIFY(!now.moreMarks[0].placement.isText());
    QVERIFY(child<QListWidget>(dialog, "marks").item(1)->text().contains(QStringLiteral("logo.png")));
    QCOMPARE(shown.marks.size(), 2);
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(marksDialogTests)
#include "marksDialog_test.moc"
