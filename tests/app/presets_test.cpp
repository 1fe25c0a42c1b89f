// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Presets from the window: saved in the options dialog, listed, renamed, deleted, chosen again,
// and read by pelmora-cli --preset to the very bytes the same options typed give.
#include "optionsDialog.hpp"
#include "windowFixtures.hpp"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// Answers the next name question with `name`, once it is shown.
void answerName(const QString& name) {
    // A zero-delay timer fires at the next turn of the event loop, which is the loop of the modal
    // question itself. So this must be called before the click that opens the question: that click
    // does not return until the question is closed.
    QTimer::singleShot(0, [name] {
        auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Another modal widget, or none, is left alone. Nothing is then saved or renamed, and the
        // caller's next comparison of the list shows it.
        if (!ask || ask->objectName() != QLatin1String("presetName")) return;
        ask->setTextValue(name);
        ask->accept();
    });
}

// Reads the preset names back from the box in its own order, so the callers compare what a user
// would see and not what lies on the disk.
QStringList listed(optionsDialog& dialog) {
    QStringList names;
    auto& box = child<QComboBox>(dialog, "presets");
    // Item 0 is not a saved preset, so the names start at 1. A single saved preset therefore sits
    // at index 1, the index chosen again later.
    for (int i = 1; i < box.count(); ++i) names << box.itemText(i);
    return names;
}

int runCli(const QStringList& arguments) {
    QProcess cli;
    // The arguments go as a list with no shell between, so "Web gallery" arrives as one argument.
    // The child inherits this process's environment, and with it the XDG_CONFIG_HOME set in
    // initTestCase().
    cli.start(QStringLiteral(PELMORA_CLI_PATH), arguments);
    cli.waitForFinished(60000);
    return cli.exitCode();
}

// A file that cannot be opened reads as "missing". Two such files would compare equal, so a caller
// must first make sure that one side holds real output.
QByteArray bytesOf(const QString& file) {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("missing");
}

}  // namespace

// The slots share one configuration folder, and a preset saved by one stays there for those after
// it unless deleted. Each save therefore uses a name of its own.
class presetsTests : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    // Set before any dialog or command line exists, so both look for presets in the temporary
    // folder and leave the user's own untouched.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void savedRenamedDeletedAndChosen();
    void theCommandLineReadsWhatTheWindowSaved();
    void everyKeyGivesTheBytesOfTheSameOptionsTyped_data();
    void everyKeyGivesTheBytesOfTheSameOptionsTyped();
};

void presetsTests::savedRenamedDeletedAndChosen() {
    optionsDialog dialog({}, {});
    child<QSpinBox>(dialog, "quality").setValue(61);
    answerName(QStringLiteral("Print proof"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_save"), Qt::LeftButton);
    QCOMPARE(listed(dialog), QStringList{"Print proof"});
    // Renaming asks through a box of the same object name as saving, so the same helper answers
    // it. Each answer serves one question and must be armed again.
    answerName(QStringLiteral("Proof"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_rename"), Qt::LeftButton);
    QCOMPARE(listed(dialog), QStringList{"Proof"});
    QVERIFY(QFile::exists(config.filePath("pelmora/presets/Proof.toml")));

    // Chosen again in a new dialog, it fills every control.
    optionsDialog again({}, {});
    auto& box = child<QComboBox>(again, "presets");
    box.setCurrentIndex(1);
    // Qt emits activated() for a user's choice alone, not for setCurrentIndex(), so the signal is
    // sent by hand to stand for the pick.
    emit box.activated(1);
    QCOMPARE(again.options().output.quality, 61);

    // No answer is armed here: the press must delete the chosen preset without asking for a name.
    QTest::mouseClick(&child<QPushButton>(again, "preset_delete"), Qt::LeftButton);
    QVERIFY(listed(again).isEmpty());
    QVERIFY(!QFile::exists(config.filePath("pelmora/presets/Proof.toml")));
}

void presetsTests::theCommandLineReadsWhatTheWindowSaved() {
    QTemporaryDir folders;
    // One base and two output folders: the preset's run and the typed run write the same file
    // names, and must not overwrite each other.
    const QString base = folders.filePath("base"), viaPreset = folders.filePath("a"), typed = folders.filePath("b");
    for (const QString& folder : {base, viaPreset, typed}) QVERIFY(QDir().mkpath(folder));
    QImage photo(300, 200, QImage::Format_RGB32);
    // Every pixel depends on its place, so a change of size, position or quality shows in the
    // bytes. The bottom right pixel (299, 199) gets red 299 % 256 = 43, green 199 and blue 59501 %
    // 256 = 109.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    QVERIFY(photo.save(base + "/photo.jpg", "JPEG"));

    optionsDialog dialog({}, {});
    child<QRadioButton>(dialog, "sizing_fit").setChecked(true);
    child<QSlider>(dialog, "size_slider").setValue(40);
    QTest::mouseClick(&child<QToolButton>(dialog, "position_bottomRight"), Qt::LeftButton);
    child<QPlainTextEdit>(dialog, "text").setPlainText(QStringLiteral("Ostrevin"));
    // Looked up by its text, so the order of the formats does not matter here.
    child<QComboBox>(dialog, "format").setCurrentIndex(child<QComboBox>(dialog, "format").findText("WebP"));
    child<QSpinBox>(dialog, "quality").setValue(70);
    child<QSpinBox>(dialog, "maxSize").setValue(150);
    child<QCheckBox>(dialog, "sharpen").setChecked(true);
    child<QLineEdit>(dialog, "namePattern").setText(QStringLiteral("{stem}-{width}.{ext}"));
    answerName(QStringLiteral("Web gallery"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_save"), Qt::LeftButton);

    QCOMPARE(runCli({"--preset", "Web gallery", base, viaPreset}), 0);
    // One typed option for each control set above. A control changed there needs the same change
    // here, or the two results differ for a reason that has nothing to do with presets.
    QCOMPARE(runCli({"--size", "40", "--position", "bottom-right", "--text", "Ostrevin", "--format", "webp",
                     "--quality", "70", "--max-size", "150", "--sharpen", "--name", "{stem}-{width}.{ext}", base,
                     typed}),
             0);
    // The name comes from the pattern {stem}-{width}.{ext}: the 300 pixel wide photo is held to
    // 150, which gives photo-150.webp.
    const QByteArray written = bytesOf(viaPreset + "/photo-150.webp");
    // A WebP file starts with RIFF. This rules out the comparison below passing because both files
    // are missing.
    QVERIFY(written.startsWith("RIFF"));
    QCOMPARE(written, bytesOf(typed + "/photo-150.webp"));
    // Typed options win over the preset's.
    QCOMPARE(runCli({"--preset", "Web gallery", "--max-size", "100", base, viaPreset}), 0);
    QVERIFY(QFile::exists(viaPreset + "/photo-100.webp"));
}

using dialogSetting = std::function<void(optionsDialog&)>;
// Lets a test table carry the function in a QVariant. Qt wants this outside any namespace, and it
// must come before the first addColumn() or QFETCH of the type.
Q_DECLARE_METATYPE(dialogSetting)

namespace {

// Every file under `folder`, by its path there, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    // The map sorts its keys, so two folders compare equal whatever order the disk lists them in.
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders count too, so a stray file left by one of the two runs makes the
    // comparison fail.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.insert(QDir(folder).relativeFilePath(path), bytesOf(path));
    }
    return files;
}

// Selects by the value stored with the item, an enum cast to int by the callers. A value the box
// does not hold gives index -1, which clears the selection.
void choose(optionsDialog& dialog, const char* box, int data) {
    auto& combo = child<QComboBox>(dialog, box);
    combo.setCurrentIndex(combo.findData(data));
}

void fitAt(optionsDialog& dialog, int percent) {
    child<QRadioButton>(dialog, "sizing_fit").setChecked(true);
    child<QSlider>(dialog, "size_slider").setValue(percent);
}

}  // namespace

// Each row pairs a change made in the dialog with the options that should mean the same. What a
// row leaves out must have the same default on both sides. The row's title is also the preset's
// name and so its file name, which means titles must be unique and valid as file names.
void presetsTests::everyKeyGivesTheBytesOfTheSameOptionsTyped_data() {
    QTest::addColumn<dialogSetting>("set");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("size by the longer side, turned, multiplied")
        << dialogSetting([](optionsDialog& d) {
               fitAt(d, 30);
               choose(d, "size_by", int(markSizeBy::longer));
               child<QSpinBox>(d, "rotation").setValue(25);
               choose(d, "blend", int(blendMode::multiply));
           })
        << QStringList{"--size", "30", "--size-by", "longer", "--rotate", "25", "--blend", "multiply"} << 0;
    QTest::newRow("margins in pixels, apart")
        << dialogSetting([](optionsDialog& d) {
               fitAt(d, 20);
               QTest::mouseClick(&child<QToolButton>(d, "position_topLeft"), Qt::LeftButton);
               // Index 1 is pixels, matching the "px" in the typed form. The percent row below
               // leaves the unit as it is and types bare numbers.
               child<QComboBox>(d, "margin_unit").setCurrentIndex(1);
               child<QDoubleSpinBox>(d, "margin").setValue(40);
               child<QDoubleSpinBox>(d, "margin_y").setValue(12);
           })
        << QStringList{"--size", "20", "--position", "top-left", "--margin", "40px,12px"} << 0;
    QTest::newRow("margins in percent, apart")
        << dialogSetting([](optionsDialog& d) {
               fitAt(d, 20);
               QTest::mouseClick(&child<QToolButton>(d, "position_bottom"), Qt::LeftButton);
               child<QDoubleSpinBox>(d, "margin").setValue(7.5);
               child<QDoubleSpinBox>(d, "margin_y").setValue(1);
           })
        << QStringList{"--size", "20", "--position", "bottom", "--margin", "7.5,1"} << 0;
    QTest::newRow("staggered tiles with a gap, screened")
        << dialogSetting([](optionsDialog& d) {
               fitAt(d, 12);
               child<QCheckBox>(d, "tile").setChecked(true);
               child<QSpinBox>(d, "tile_gap").setValue(80);
               child<QCheckBox>(d, "tile_stagger").setChecked(true);
               choose(d, "blend", int(blendMode::screen));
           })
        << QStringList{"--size", "12", "--tile", "--tile-gap", "80", "--tile-stagger", "--blend", "screen"} << 0;
    QTest::newRow("colour marks on grey pictures")
        << dialogSetting([](optionsDialog& d) { child<QCheckBox>(d, "keep_colour").setChecked(true); })
        << QStringList{"--keep-colour"} << 0;
    QTest::newRow("renditions, sharpened")
        << dialogSetting([](optionsDialog& d) {
               // The space after the comma is deliberate input: the dialog's "120, 60x40" has to
               // mean the same as the typed "120,60x40".
               child<QLineEdit>(d, "renditions").setText(QStringLiteral("120, 60x40"));
               child<QCheckBox>(d, "sharpen").setChecked(true);
           })
        << QStringList{"--renditions", "120,60x40", "--sharpen"} << 0;
    QTest::newRow("text in a font of its own")
        << dialogSetting([](optionsDialog& d) {
               child<QPlainTextEdit>(d, "text").setPlainText(QStringLiteral("Ann"));
               auto& font = child<QComboBox>(d, "text_font");
               // The box must offer this font on the machine running the test. Otherwise
               // findData() gives -1 and no font is selected.
               font.setCurrentIndex(font.findData(QStringLiteral("DejaVu Serif")));
           })
        << QStringList{"--text", "Ann", "--font", "DejaVu Serif"} << 0;
    // The one row with exit code 1, which also makes the test add a damaged picture to the batch.
    QTest::newRow("going on past a damaged picture")
        << dialogSetting([](optionsDialog& d) { child<QCheckBox>(d, "keepGoing").setChecked(true); })
        << QStringList{"--keep-going"} << 1;
}

// Each row saved from the dialog as a preset and used by the command line writes, file for file,
// the bytes the same options typed write.
void presetsTests::everyKeyGivesTheBytesOfTheSameOptionsTyped() {
    QFETCH(dialogSetting, set);
    QFETCH(QStringList, typed);
    QFETCH(int, exitCode);
    QTemporaryDir folders;
    const QString base = folders.filePath("base"), viaPreset = folders.filePath("a"), direct = folders.filePath("b");
    for (const QString& folder : {base, viaPreset, direct}) QVERIFY(QDir().mkpath(folder));
    QImage photo(300, 200, QImage::Format_RGB32), grey(120, 160, QImage::Format_Grayscale8);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    // A grey picture beside the colour one gives the keep-colour row something to act on. Its
    // values run from 0 to 119 * 2 = 238 and so stay within a byte.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) grey.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    QVERIFY(photo.save(base + "/photo.jpg", "JPEG"));
    QVERIFY(grey.save(base + "/grey.png", "PNG"));
    // The batch that fails is the one that goes on past a damaged picture, at its end.
    if (exitCode != 0) {
        QFile damaged(base + "/damaged.png");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The eight bytes of the PNG signature make it look like a picture, and the filler after
        // them cannot be decoded. The file closes at the end of this block, so the bytes are on
        // disk before the command line reads them.
        damaged.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
    }
    const QString mark = folders.filePath("logo.png");
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 40, 160));
    QVERIFY(logo.save(mark, "PNG"));

    optionsDialog dialog({}, {});
    set(dialog);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    answerName(name);
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_save"), Qt::LeftButton);
    QVERIFY(QFile::exists(config.filePath("pelmora/presets/" + name + ".toml")));

    // A text mark takes no watermark file.
    const QStringList markPath = typed.contains(QStringLiteral("--text")) ? QStringList{} : QStringList{mark};
    // The order is base, watermark, output. With a text mark the middle one drops out and two
    // paths remain.
    QCOMPARE(runCli(QStringList{"--preset", name, base} + markPath + QStringList{viaPreset}), exitCode);
    QCOMPARE(runCli(typed + QStringList{base} + markPath + QStringList{direct}), exitCode);
    const QMap<QString, QByteArray> written = filesUnder(viaPreset);
    // Both good pictures must have been written. Without this, two empty folders would count as
    // equal.
    QVERIFY(written.size() >= 2);
    // Names first, then contents, so a missing file is told apart from one with other bytes.
    QCOMPARE(written.keys(), filesUnder(direct).keys());
    QVERIFY(written == filesUnder(direct));
}

QTEST_MAIN(presetsTests)
#include "presets_test.moc"
