// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The "Watermark options" dialog, its live preview, and the options kept between runs.
#include "equiluxTheme.hpp"
#include "optionsDialog.hpp"
#include "watermarkGUI.hpp"
#include "windowFixtures.hpp"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// An upper bound, not a pause: settledPreview returns as soon as its condition holds, so the full
// 20 seconds pass only when no preview settles.
constexpr int previewTimeoutMs = 20000;

// The bytes go through QFile::encodeName, so the path is in the encoding Qt itself uses for file
// names. Empty text gives an empty path, which the dialog takes as "not chosen".
std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(QFile::encodeName(text).toStdString()); }

// QDialogButtonBox::button returns null for a standard button the box does not have, and the
// result is dereferenced here, so ask only for buttons the dialog really shows.
QPushButton& dialogButton(optionsDialog& dialog, QDialogButtonBox::StandardButton which) {
    return *child<QDialogButtonBox>(dialog, "buttons").button(which);
}

// Picks an entry by its visible words, so a reworded entry fails here with the text that was
// looked for. QVERIFY2 returns from this helper alone: the failure is recorded, but the calling
// test runs on. Choosing the entry that is already current emits no change signal.
void choose(QComboBox& box, const QString& text) {
    const int index = box.findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box.setCurrentIndex(index);
}

// What the dialog shows once the worker has drawn everything asked of it, `change` included.
previewResult settledPreview(optionsDialog& dialog, const std::function<void()>& change = {}) {
    // The spy has to exist before `change` runs. A change that runs the event loop, such as
    // showing the dialog, may already deliver the preview, and a later spy would wait for one that
    // never comes.
    QSignalSpy shown(&dialog, &optionsDialog::previewShown);
    if (change) change();
    // Both halves are needed. A preview that arrives may belong to an earlier request, so the
    // worker must be idle as well; and an idle worker alone could mean that nothing has been drawn
    // yet. A `change` that asks for no new drawing therefore ends in the timeout.
    if (!QTest::qWaitFor([&] { return !shown.isEmpty() && !dialog.previewRendering(); }, previewTimeoutMs)) {
        // The null image and the filled-in problem make a caller's check of the size, or of an
        // empty problem, fail with a readable reason instead of hanging the run.
        return {{}, {}, QStringLiteral("no preview came"), 0};
    }
    // Read from the dialog after it settled, so this is the latest preview even when several were
    // shown during the wait.
    return dialog.shownPreview();
}

// Compares channel by channel and ignores alpha. The default of 2 absorbs rounding; callers pass
// more where JPEG loss or the smooth enlarging of the small logo shifts the colours.
bool near(QColor actual, QColor expected, int tolerance = 2) {
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// Clicked on its box: the widget reaches across the form, past its words.
void tick(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

// Shown as exec() shows it, so clicks reach its controls.
void showAsTheUserSeesIt(QDialog& dialog) {
    // show() returns at once where exec() would block in its own event loop, so the test can go on
    // and operate the controls itself.
    dialog.show();
    // Simulated clicks go to positions inside the widgets, which need their final layout first. On
    // a timeout only this helper returns; the test that called it continues.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// One user's change in the dialog and what the engine must get from it.
struct controlCase {
    // Points to a string literal, which outlives the table. It is the message of a failed check,
    // so it should tell the rows apart.
    const char* name;
    // Runs on the visible dialog just before it is accepted, starting from default options.
    std::function<void(optionsDialog&)> change;
    // Looks at what the dialog's options() returned after the change. A row may also check that a
    // neighbouring value stayed at its default.
    std::function<bool(const watermarkOptions&)> reached;
};

// One row for each change, run by eachControlReachesTheEngineSettings from cleared settings. That
// test also demands that the accepted options differ from the defaults, so a row whose own change
// ends up as a default value must alter something else too.
std::vector<controlCase> controlCases() {
    // The returned function holds only the pointer to the name, which is fine for the string
    // literals passed here but not for a temporary string.
    const auto click = [](const char* name) {
        return [name](optionsDialog& d) { QTest::mouseClick(&child<QAbstractButton>(d, name), Qt::LeftButton); };
    };
    // Position, margin and tile controls are greyed while the watermark is stretched, and a click
    // on a disabled button does nothing. Choosing the fitted size first is what lets the following
    // step take effect.
    const auto fitThen = [](std::function<void(optionsDialog&)> then) {
        return [then](optionsDialog& d) {
            QTest::mouseClick(&child<QAbstractButton>(d, "sizing_fit"), Qt::LeftButton);
            then(d);
        };
    };
    using o = const watermarkOptions&;
    // clang-format off
    return {
        {"fit inside, its default size", click("sizing_fit"),
         [](o x) { return x.placement.size == 30.0; }},
        {"fit inside at 55 %", fitThen([](optionsDialog& d) { child<QSlider>(d, "size_slider").setValue(55); }),
         [](o x) { return x.placement.size == 55.0; }},
        {"bottom right", fitThen([](optionsDialog& d) { QTest::mouseClick(&child<QAbstractButton>(d, "position_bottomRight"), Qt::LeftButton); }),
         [](o x) { return x.placement.position == watermarkPosition::bottomRight; }},
        {"top left", fitThen([](optionsDialog& d) { QTest::mouseClick(&child<QAbstractButton>(d, "position_topLeft"), Qt::LeftButton); }),
         [](o x) { return x.placement.position == watermarkPosition::topLeft; }},
        {"the quietest corner", fitThen([](optionsDialog& d) { QTest::mouseClick(&child<QAbstractButton>(d, "position_auto"), Qt::LeftButton); }),
         [](o x) { return x.placement.position == watermarkPosition::automatic; }},
        {"margin", fitThen([](optionsDialog& d) { child<QDoubleSpinBox>(d, "margin").setValue(7.5); }),
         [](o x) { return x.placement.margin == 7.5; }},
        {"opacity", [](optionsDialog& d) { child<QSlider>(d, "opacity_slider").setValue(40); },
         [](o x) { return x.placement.opacity == 40.0 && !x.placement.size; }},
        {"tile", fitThen([](optionsDialog& d) { child<QCheckBox>(d, "tile").setChecked(true); }),
         [](o x) { return x.placement.tile && x.placement.size; }},
        {"text", [](optionsDialog& d) { QTest::keyClicks(&child<QPlainTextEdit>(d, "text"), "Ann");
                                 child<QPlainTextEdit>(d, "text").insertPlainText(QString::fromUtf8(" M\u00fcller \u00a9")); },
         [](o x) { return x.placement.text == "Ann M\u00fcller \u00a9"; }},
        {"text colour", [](optionsDialog& d) { QTest::keyClicks(&child<QPlainTextEdit>(d, "text"), "Ann");
                                               // The expected 200, 30, 40 is the colourAnswer that
                                               // changedWindow sets on its desktop; change the two
                                               // together.
                                               QTest::mouseClick(&child<QToolButton>(d, "text_colour"), Qt::LeftButton); },
         [](o x) { return x.placement.text == "Ann" && x.placement.colour == std::array<std::uint8_t, 3>{200, 30, 40}; }},
        {"only spaces", [](optionsDialog& d) { QTest::keyClicks(&child<QPlainTextEdit>(d, "text"), "   ");
                                               // Blank text counts as no text and so leaves the
                                               // options at their defaults. The opacity of 99 is
                                               // there to make them differ, which the test running
                                               // these rows requires.
                                               child<QSlider>(d, "opacity_slider").setValue(99); },
         [](o x) { return x.placement.text.empty(); }},
        // The engine's rule of what draws: joiners and invisible spaces alone leave the watermark file in use.
        {"only invisible characters", [](optionsDialog& d) {
             // A zero-width joiner, a soft hyphen, a zero-width no-break space and an ideographic
             // space: none of them leaves a visible mark, so the text must reach the engine empty.
             // Opacity 99 again keeps the row from ending at the defaults.
             child<QPlainTextEdit>(d, "text").setPlainText(QString::fromUtf8("\u200d\u00ad\ufeff\u3000"));
             child<QSlider>(d, "opacity_slider").setValue(99); },
         [](o x) { return x.placement.text.empty(); }},
        {"keep going", [](optionsDialog& d) { child<QCheckBox>(d, "keepGoing").setChecked(true); },
         [](o x) { return x.output.keepGoing; }},
        {"JPEG", [](optionsDialog& d) { choose(child<QComboBox>(d, "format"), "JPEG"); },
         [](o x) { return x.output.format == outputFormat::jpeg && !x.output.makesCopies(); }},
        {"same as source", [](optionsDialog& d) { choose(child<QComboBox>(d, "format"), "Same as source"); },
         [](o x) { return x.output.format == outputFormat::same; }},
        {"WebP at quality 70", [](optionsDialog& d) { choose(child<QComboBox>(d, "format"), "WebP"); child<QSpinBox>(d, "quality").setValue(70); },
         [](o x) { return x.output.format == outputFormat::webp && x.output.quality == 70; }},
        {"no copies", [](optionsDialog& d) { tick(child<QCheckBox>(d, "copies")); },
         [](o x) { return !x.output.copies && x.output.format == outputFormat::png; }},
        {"sub-folders", [](optionsDialog& d) { tick(child<QCheckBox>(d, "recursive")); },
         [](o x) { return x.output.recursive; }},
        {"metadata", [](optionsDialog& d) { tick(child<QCheckBox>(d, "metadata")); },
         [](o x) { return x.output.metadata == metadataKeeping::all; }},
        {"metadata without GPS", [](optionsDialog& d) { tick(child<QCheckBox>(d, "metadata"));
                                                        // This box is disabled until the metadata box is
                                                        // ticked, so the order of the two clicks matters.
                                                        // The second choice replaces `all` with `noGps`;
                                                        // they are values of one setting.
                                                        tick(child<QCheckBox>(d, "metadata_noGps")); },
         [](o x) { return x.output.metadata == metadataKeeping::noGps; }},
        {"longest side, sharpened", [](optionsDialog& d) { child<QSpinBox>(d, "maxSize").setValue(2048);
                                                          // The single number 2048 must arrive as a limit on
                                                          // width and height alike, hence the pair in the
                                                          // check.
                                                          tick(child<QCheckBox>(d, "sharpen")); },
         [](o x) { return x.output.maxSize == sizeLimit{2048, 2048} && x.output.sharpen; }},
        {"file names", [](optionsDialog& d) { child<QLineEdit>(d, "namePattern").setText("{stem}-web.{ext}"); },
         [](o x) { return x.output.namePattern == "{stem}-web.{ext}"; }},
        {"names taken: keep both", [](optionsDialog& d) { choose(child<QComboBox>(d, "onConflict"), "Keep both"); },
         [](o x) { return x.output.onConflict == conflictChoice::unique; }},
        {"size by the shorter side", fitThen([](optionsDialog& d) { choose(child<QComboBox>(d, "size_by"), "Shorter side"); }),
         [](o x) { return x.placement.sizeBy == markSizeBy::shorter; }},
        {"multiply", [](optionsDialog& d) { choose(child<QComboBox>(d, "blend"), "Multiply"); },
         [](o x) { return x.placement.blend == blendMode::multiply && !x.placement.size; }},
        {"turned", fitThen([](optionsDialog& d) { child<QSpinBox>(d, "rotation").setValue(-30); }),
         [](o x) { return x.placement.rotation == -30.0; }},
        {"a margin of its own at the top and bottom", fitThen([](optionsDialog& d) { child<QDoubleSpinBox>(d, "margin_y").setValue(8); }),
         [](o x) { return x.placement.marginY == 8.0 && x.placement.margin == 3.0; }},
        {"tiles with a gap, staggered", fitThen([](optionsDialog& d) { child<QCheckBox>(d, "tile").setChecked(true);
                                                                        // The gap and stagger controls are enabled only
                                                                        // while tiles are on, so the tile box is ticked
                                                                        // before them.
                                                                        child<QSpinBox>(d, "tile_gap").setValue(50);
                                                                        child<QCheckBox>(d, "tile_stagger").setChecked(true); }),
         [](o x) { return x.placement.tile && x.placement.tileGap == 50.0 && x.placement.tileStagger; }},
        {"tiled text at 40 %", [](optionsDialog& d) { QTest::keyClicks(&child<QPlainTextEdit>(d, "text"), "Ann");
                                                      // Nothing here moves the opacity slider: ticking
                                                      // tiles on a text must itself bring the opacity from
                                                      // 100 down to 40. No fitted size is chosen either,
                                                      // since text can be tiled without that step.
                                                      child<QCheckBox>(d, "tile").setChecked(true); },
         [](o x) { return x.placement.tile && x.placement.opacity == 40.0; }},
    };
    // clang-format on
}

// A window over `folders` whose dialog, when opened, gets `change` and is accepted.
struct changedWindow {
    // Declared before the window because the window is built from its seams. Members are destroyed
    // in reverse order, so the window goes first and never outlives the desktop it calls.
    fakeDesktop desktop;
    watermarkGUI window{desktop.seams()};
    // Stays at the default options until openOptions() has run.
    watermarkOptions accepted;

    // The dialog action stored in the desktop captures `this`, so the object has to stay where it
    // was built: copying or moving it would leave the action writing to the old one. `change` is
    // captured by value because the parameter is gone by the time the dialog opens.
    explicit changedWindow(std::function<void(optionsDialog&)> change) {
        desktop.colourAnswer = QColor(200, 30, 40);
        desktop.dialogAction = [this, change](QDialog& dialog) {
            showAsTheUserSeesIt(dialog);
            // A cast to a reference throws when the window opens some other kind of dialog, so a
            // wrong dialog cannot pass unnoticed.
            auto& options = dynamic_cast<optionsDialog&>(dialog);
            // An empty function, as in changedWindow second({}), accepts the dialog exactly as it
            // opened. That is how the tests see what was loaded from the settings.
            if (change) change(options);
            // Taken from the dialog itself, before the window handles the acceptance, so tests can
            // compare it with what the window later hands to the batch.
            accepted = options.options();
            return true;
        };
        // Done last, with the desktop already prepared, so that clicks on the window's buttons
        // find them visible.
        window.show();
    }
    // The dialog action runs inside this click, so `accepted` is filled when the call returns and
    // needs no waiting.
    void openOptions() { QTest::mouseClick(&child<QPushButton>(window, "buttonOptions"), Qt::LeftButton); }
};

}  // namespace

// The tests share the application's QSettings, which stands in for what survives between runs of
// the program: a second window built within one test sees what the first one stored. Qt Test runs
// the private slots in the order they are declared, and a slot ending in _data supplies the rows
// of the slot with the same stem.
class watermarkOptionsTests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    void initTestCase() {
        applyEquiluxTheme();
        // Has to succeed before the first init(), which clears QSettings; without the separate
        // place the clearing would hit the settings of whoever runs the tests.
        QVERIFY(isolateSettings(settingsFolder));
    }
    // Runs before each test function and again before each row of a data-driven one, but not
    // between the turns of a loop inside a test. Such a loop must clear the settings itself.
    void init() { QSettings().clear(); }

    void defaultsAreThePlainBatch();
    void defaultOptionsWriteWhatThePlainJobWrites();
    void chosenOptionsShapeTheRealBatch();
    void tilesGiveWayWhenTheWatermarkIsStretchedAgain();
    void dialogHasItsTitleButtonsAndPlace();
    void eachControlReachesTheEngineSettings();
    void unusedControlsAreGreyed();
    void optionsAreKeptBetweenRuns();
    void renditionsColourAndPixelMarginsAreKeptBetweenRuns();
    void aVerticalMarginInTheOtherUnitIsKeptUntilChanged();
    void cancelAndRestoreDefaults();
    void badKeptValuesFallBackToDefaults_data();
    void badKeptValuesFallBackToDefaults();
    void previewShowsTheBatchResult();
    void previewFollowsThePlacement();
    void previewFollowsTheLatestChange();
    void lookControlsMakeTheDialogNoTaller();
    void previewTurnsAndBlends();
    void previewSaysWhatIsWrong_data();
    void previewSaysWhatIsWrong();
    void keepWatchingHandlesArrivalsUntilStop();
};

// The defaults are checked at three places that could drift apart: the plain structure, an
// untouched dialog built from it, and the options a freshly started window passes to its batch.
void watermarkOptionsTests::defaultsAreThePlainBatch() {
    const watermarkOptions plain;
    QVERIFY(!plain.placement.size);  // stretched over each whole picture
    QCOMPARE(plain.placement.opacity, 100.0);
    QVERIFY(!plain.placement.tile);
    QVERIFY(plain.placement.text.empty());
    QVERIFY(plain.output.makesCopies());
    QCOMPARE(plain.output.format, outputFormat::png);
    QVERIFY(!plain.output.recursive);
    QCOMPARE(plain.output.metadata, metadataKeeping::off);

    // With no paths there is no picture to preview, which is enough here. Building the dialog and
    // reading it back must not change a value through rounding in a slider or box.
    optionsDialog dialog(plain, {});
    QVERIFY(isDefault(dialog.options()));
    QVERIFY(child<QRadioButton>(dialog, "sizing_stretch").isChecked());
    QVERIFY(child<QAbstractButton>(dialog, "position_center").isChecked());
    QVERIFY(child<QCheckBox>(dialog, "copies").isChecked());
    QCOMPARE(child<QComboBox>(dialog, "format").currentText(), QStringLiteral("PNG"));
    QCOMPARE(child<QSlider>(dialog, "opacity_slider").value(), 100);
    QVERIFY(!child<QCheckBox>(dialog, "tile").isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "recursive").isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "metadata").isChecked());

    fakeDesktop desktop;
    // No folders are filled in, so the batch has nothing real to work on; the test is after the
    // options recorded in batchOptions.
    desktop.runsEngine = false;
    watermarkGUI window(desktop.seams());
    window.show();
    QCOMPARE(child<QPushButton>(window, "buttonOptions").text(), QStringLiteral("Options..."));
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    // The batch starts after the click has returned, so its options are waited for rather than
    // read at once.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.batchOptions.size(), 1, batchTimeoutMs);
    QVERIFY(isDefault(desktop.batchOptions.constFirst()));
}

void watermarkOptionsTests::defaultOptionsWriteWhatThePlainJobWrites() {
    // The same pictures twice: once through the window with first-start options, once through
    // the three-path job.
    batchFolders throughWindow;
    // Each batchFolders is a separate set of directories, so neither run can see or overwrite the
    // files of the other.
    batchFolders plainJob;
    for (const batchFolders* folders : {&throughWindow, &plainJob}) {
        folders->addPicture("a.png", "PNG", {64, 40});
        folders->addPicture("b.jpg", "JPEG", {30, 50});
        folders->addPicture("c.bmp", "BMP", {16, 16});
    }
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, throughWindow);
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    // This call does its work before it returns, so the results can be compared on the next line.
    // The window's batch needed the wait for its closing message.
    directoryManager(pathOf(plainJob.base), pathOf(plainJob.watermark), pathOf(plainJob.output)).runScript();

    // Equal lists of names come first; they are what makes it enough for the loop below to walk
    // the names of one side.
    QCOMPARE(throughWindow.written(), plainJob.written());
    // Covers the copies as well, which a default batch puts into the base directory beside the
    // sources.
    QCOMPARE(throughWindow.baseEntries(), plainJob.baseEntries());
    for (const QString& name : plainJob.written()) {
        QFile a(QDir(throughWindow.output).filePath(name));
        QFile b(QDir(plainJob.output).filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Byte for byte, so a different encoder setting is noticed even where the pixels agree.
        // QVERIFY2 reports the file name instead of trying to print binary data.
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
}

void watermarkOptionsTests::chosenOptionsShapeTheRealBatch() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {80, 60});
    folders.addPicture("b.bmp", "BMP", {40, 40});
    changedWindow changed([](optionsDialog& d) {
        QTest::mouseClick(&child<QAbstractButton>(d, "sizing_fit"), Qt::LeftButton);
        child<QSlider>(d, "size_slider").setValue(50);
        QTest::mouseClick(&child<QAbstractButton>(d, "position_bottomRight"), Qt::LeftButton);
        // Without a margin the logo touches the picture's edges, which keeps the expected
        // positions below simple.
        child<QDoubleSpinBox>(d, "margin").setValue(0);
        choose(child<QComboBox>(d, "format"), "JPEG");
    });
    // The options are chosen before the folders are filled in, so they must still hold when the
    // batch starts later.
    changed.openOptions();
    fillFields(changed.window, folders);

    QTest::mouseClick(&child<QPushButton>(changed.window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(changed.desktop.informations.size(), 1, batchTimeoutMs);
    QVERIFY(changed.desktop.warnings.isEmpty());
    QCOMPARE(folders.baseEntries(), QStringList({"a.png", "b.bmp"}));  // no copies with JPEG
    // Both sources change their extension to the chosen format, and the base directory checked
    // above stays as it was.
    QCOMPARE(folders.written(), QStringList({"a.jpg", "b.jpg"}));
    // The square logo at half of 80 x 60: 30 x 30 in the bottom-right corner, red on its left.
    const QImage a(QDir(folders.output).filePath("a.jpg"));
    QCOMPARE(a.size(), QSize(80, 60));
    // Half of 80 x 60 is a box of 40 x 30, which a square fills as 30 x 30, so the logo covers x
    // 50 to 79 and y 30 to 59. This pixel is outside it, the one at (56, 45) in its red left half
    // and the one at (75, 45) in its clear right half. JPEG blurs colours near the edges, hence
    // the wider tolerance for those two.
    QVERIFY(near(a.pixelColor(10, 10), Qt::blue, 12));
    QVERIFY(near(a.pixelColor(56, 45), Qt::red, 40));
    QVERIFY(near(a.pixelColor(75, 45), Qt::blue, 40));
}

// Tiles need a size: back on "Stretch over the picture" the ticked, greyed box tiles nothing, and
// the batch runs stretched instead of being refused.
void watermarkOptionsTests::tilesGiveWayWhenTheWatermarkIsStretchedAgain() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {80, 60});
    changedWindow changed([](optionsDialog& d) {
        QTest::mouseClick(&child<QAbstractButton>(d, "sizing_fit"), Qt::LeftButton);
        child<QCheckBox>(d, "tile").setChecked(true);
        QTest::mouseClick(&child<QAbstractButton>(d, "sizing_stretch"), Qt::LeftButton);
    });
    changed.openOptions();
    // Read from the accepted options rather than from the check box, which may stay ticked while
    // it is greyed.
    QVERIFY(!changed.accepted.placement.tile);
    // An absent size is how the options say "stretched"; there is no separate switch for it.
    QVERIFY(!changed.accepted.placement.size);
    fillFields(changed.window, folders);

    QTest::mouseClick(&child<QPushButton>(changed.window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(changed.desktop.informations.size(), 1, batchTimeoutMs);
    QVERIFY(changed.desktop.warnings.isEmpty());
    QCOMPARE(folders.written(), QStringList({"a.png"}));
    // Stretched: red over the whole left half, the picture's blue on the right.
    const QImage a(QDir(folders.output).filePath("a.png"));
    // Column 5 tells stretching from fitting: a square logo in an 80 x 60 picture could be at most
    // 60 wide, and centred it would begin only at x = 10.
    QVERIFY(near(a.pixelColor(5, 5), Qt::red));
    QVERIFY(near(a.pixelColor(5, 55), Qt::red));
    QVERIFY(near(a.pixelColor(75, 30), Qt::blue));
}

void watermarkOptionsTests::dialogHasItsTitleButtonsAndPlace() {
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto& options = child<QPushButton>(window, "buttonOptions");
    const auto& donate = child<QPushButton>(window, "buttonDonate");
    QCOMPARE(options.pos(), QPoint(100, 110));
    QCOMPARE(options.size(), donate.size());
    QCOMPARE(options.font(), donate.font());
    // right() is the last column inside the button, so the strict comparison allows the two to
    // touch but not to overlap.
    QVERIFY(options.geometry().right() < donate.geometry().left());

    QString title;
    bool modal = false;
    QStringList buttonTexts;
    // Capturing by reference works because the click further down runs the action while these
    // variables still exist.
    desktop.dialogAction = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        modal = dialog.isModal();
        for (QAbstractButton* button : child<QDialogButtonBox>(dialog, "buttons").buttons()) {
            // The ampersand only marks the keyboard shortcut, and whether a button has one varies
            // with platform and style.
            buttonTexts << button->text().remove('&');
        }
        // False stands for Cancel, so this look at the dialog stores nothing.
        return false;
    };
    QTest::mouseClick(&options, Qt::LeftButton);
    QCOMPARE(desktop.dialogsShown, 1);
    QCOMPARE(title, QStringLiteral("Watermark options"));
    QVERIFY(modal);
    // Platforms order dialog buttons differently; sorting keeps the comparison independent of
    // that.
    buttonTexts.sort();
    QCOMPARE(buttonTexts, QStringList({"Cancel", "OK", "Restore defaults"}));
}

void watermarkOptionsTests::eachControlReachesTheEngineSettings() {
    for (const controlCase& row : controlCases()) {
        // init() ran once for the whole loop, while each turn ends with changed options kept.
        // Without the clearing a row would start from the choices of the one before.
        QSettings().clear();
        changedWindow changed(row.change);
        auto& button = child<QPushButton>(changed.window, "buttonOptions");
        // Noted while the button still shows its short text, to compare its place after the text
        // has grown.
        const QRect placed = button.geometry();
        changed.desktop.runsEngine = false;

        changed.openOptions();

        QVERIFY2(row.reached(changed.accepted), row.name);
        // A change that reaches the options but is not counted by isDefault would leave the button
        // saying "Options...", so the two must agree on each setting.
        QVERIFY2(!isDefault(changed.accepted), row.name);
        QCOMPARE(button.text(), QStringLiteral("Options (changed)..."));
        // The longer text is read whole: the button grows into the free part on its left.
        QVERIFY2(button.width() >= button.fontMetrics().horizontalAdvance(button.text()) + 8, row.name);
        // With the right edge, the top and the height unchanged, the button can have grown to the
        // left only, away from its neighbour on the right.
        QCOMPARE(button.geometry().right(), placed.right());
        QCOMPARE(button.geometry().top(), placed.top());
        QCOMPARE(button.height(), placed.height());
        QVERIFY(changed.window.rect().contains(button.geometry()));

        QTest::mouseClick(&child<QPushButton>(changed.window, "buttonGo"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(changed.desktop.batchOptions.size(), 1, batchTimeoutMs);
        // The second half of the path: what the dialog gave must come through the window to the
        // batch unchanged.
        QVERIFY2(sameOptions(changed.desktop.batchOptions.constFirst(), changed.accepted), row.name);
        // The closing message shows that the batch is done, so the window is not destroyed at the
        // end of this turn with work still running.
        QTRY_COMPARE_WITH_TIMEOUT(changed.desktop.informations.size(), 1, batchTimeoutMs);
    }
}

void watermarkOptionsTests::unusedControlsAreGreyed() {
    optionsDialog dialog({}, {});
    showAsTheUserSeesIt(dialog);
    // isEnabled() is also false when a parent is disabled, so it makes no difference whether the
    // dialog greys a control itself or the group around it.
    const auto enabled = [&](const char* name) { return child<QWidget>(dialog, name).isEnabled(); };
    // Stretched over the whole picture, size, place, margin and tiles mean nothing.
    for (const char* name : {"size_slider", "position_center", "position_auto", "margin", "tile", "quality"}) {
        QVERIFY2(!enabled(name), name);
    }
    QVERIFY(enabled("opacity_slider") && enabled("text") && enabled("copies"));

    QTest::mouseClick(&child<QAbstractButton>(dialog, "sizing_fit"), Qt::LeftButton);
    for (const char* name : {"size_slider", "position_center", "position_auto", "margin", "tile"}) {
        QVERIFY2(enabled(name), name);
    }
    child<QCheckBox>(dialog, "tile").setChecked(true);
    // Tiles cover the whole picture, so a corner to put the watermark in no longer means anything.
    QVERIFY(!enabled("position_topLeft"));

    // Other formats are written straight from the sources: no copies, whatever the box said.
    choose(child<QComboBox>(dialog, "format"), "JPEG");
    QVERIFY(enabled("quality"));
    QVERIFY(!enabled("copies") && !child<QCheckBox>(dialog, "copies").isChecked());
    choose(child<QComboBox>(dialog, "format"), "PNG");
    // Back on PNG the box is ticked again although nobody clicked it: the dialog remembers the
    // earlier choice instead of taking the forced empty box for a decision.
    QVERIFY(enabled("copies") && child<QCheckBox>(dialog, "copies").isChecked());
    QVERIFY(!enabled("metadata_noGps"));
}

void watermarkOptionsTests::optionsAreKeptBetweenRuns() {
    watermarkOptions chosen;
    {
        // Lives in a block of its own so that window, dialog and desktop are gone before the
        // second run begins; what the second one knows can then come from the settings alone.
        changedWindow first([](optionsDialog& d) {
            QTest::mouseClick(&child<QAbstractButton>(d, "sizing_fit"), Qt::LeftButton);
            child<QSlider>(d, "size_slider").setValue(40);
            QTest::mouseClick(&child<QAbstractButton>(d, "position_bottomLeft"), Qt::LeftButton);
            child<QDoubleSpinBox>(d, "margin").setValue(5);
            child<QDoubleSpinBox>(d, "margin_y").setValue(2.5);
            choose(child<QComboBox>(d, "size_by"), "Longer side");
            choose(child<QComboBox>(d, "blend"), "Screen");
            child<QSpinBox>(d, "rotation").setValue(15);
            child<QSlider>(d, "opacity_slider").setValue(70);
            child<QPlainTextEdit>(d, "text").setPlainText(QString::fromUtf8("\u00a9 Ann"));
            QTest::mouseClick(&child<QToolButton>(d, "text_colour"), Qt::LeftButton);
            choose(child<QComboBox>(d, "format"), "JPEG");
            child<QSpinBox>(d, "quality").setValue(75);
            child<QCheckBox>(d, "recursive").setChecked(true);
            child<QCheckBox>(d, "metadata").setChecked(true);
            child<QCheckBox>(d, "metadata_noGps").setChecked(true);
            child<QSpinBox>(d, "maxSize").setValue(1200);
            child<QCheckBox>(d, "sharpen").setChecked(true);
            child<QLineEdit>(d, "namePattern").setText("{n}-{stem}.{ext}");
            choose(child<QComboBox>(d, "onConflict"), "Skip");
        });
        first.openOptions();
        // Copied out because `accepted` goes with the window at the end of the block.
        chosen = first.accepted;
    }
    // Spot checks that the changes were really made. Without them the comparison of the two runs
    // would also succeed if both had ended up with the defaults.
    QCOMPARE(chosen.placement.size, std::optional<double>(40));
    QCOMPARE(chosen.placement.rotation, 15.0);
    QCOMPARE(chosen.placement.blend, blendMode::screen);
    QCOMPARE(chosen.output.quality, 75);
    QCOMPARE(chosen.output.maxSize, std::optional<sizeLimit>(sizeLimit{1200, 1200}));
    QCOMPARE(chosen.output.onConflict, conflictChoice::skip);
    // The outer parentheses keep the commas inside the braces from being read as separate
    // arguments of the macro. The colour is the answer changedWindow prepared.
    QCOMPARE(chosen.placement.colour, (std::array<std::uint8_t, 3>{200, 30, 40}));

    // The next run of the program.
    changedWindow second({});
    // Checked before any dialog opens: the window reads the kept options when it starts, not when
    // they are first looked at.
    QCOMPARE(child<QPushButton>(second.window, "buttonOptions").text(), QStringLiteral("Options (changed)..."));
    second.openOptions();
    // Nothing was changed in this dialog, so the comparison covers the whole round: stored,
    // loaded, put into the controls and read out again.
    QVERIFY(sameOptions(second.accepted, chosen));
    second.desktop.runsEngine = false;
    QTest::mouseClick(&child<QPushButton>(second.window, "buttonGo"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(second.desktop.batchOptions.size(), 1, batchTimeoutMs);
    QVERIFY(sameOptions(second.desktop.batchOptions.constFirst(), chosen));
}

void watermarkOptionsTests::cancelAndRestoreDefaults() {
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    auto& button = child<QPushButton>(window, "buttonOptions");

    // Cancel forgets what was changed.
    desktop.dialogAction = [](QDialog& d) {
        // Setting a value needs no visible dialog, unlike the mouse clicks in the last part of
        // this test.
        child<QSlider>(d, "opacity_slider").setValue(10);
        return false;
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(button.text(), QStringLiteral("Options..."));
    {
        // A fresh QSettings reads what is stored, so a cancelled change that had been saved
        // without showing on the button would be found here.
        QSettings kept;
        QVERIFY(isDefault(loadOptions(kept)));
    }

    desktop.dialogAction = [](QDialog& d) {
        child<QSlider>(d, "opacity_slider").setValue(10);
        return true;
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(button.text(), QStringLiteral("Options (changed)..."));

    watermarkOptions shownAfterRestore;
    // This dialog opens with the opacity of 10 accepted before, so there is something to restore.
    desktop.dialogAction = [&](QDialog& d) {
        showAsTheUserSeesIt(d);
        QTest::mouseClick(&dialogButton(dynamic_cast<optionsDialog&>(d), QDialogButtonBox::RestoreDefaults),
                          Qt::LeftButton);
        // Read between the click and the acceptance, to show that the button resets the controls
        // at once and leaves the dialog open.
        shownAfterRestore = dynamic_cast<optionsDialog&>(d).options();
        // Restoring only sets the controls; accepting is what stores the defaults and changes the
        // button's text back.
        return true;
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(isDefault(shownAfterRestore));
    QCOMPARE(button.text(), QStringLiteral("Options..."));
    // The button had grown for "Options (changed)..." and must shrink to its first width again,
    // the one it shares with its neighbour.
    QCOMPARE(button.width(), child<QPushButton>(window, "buttonDonate").width());
    QSettings kept;
    QVERIFY(isDefault(loadOptions(kept)));
}

// Each row stores a single key, and the test expects plain defaults from loading it. That covers
// values out of range, unknown words, and settings that mean nothing without another one.
void watermarkOptionsTests::badKeptValuesFallBackToDefaults_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // clang-format off
    QTest::newRow("size zero")          << "placement/size"     << QVariant(0);
    // The upper limit is 100, a watermark as large as the fitted picture allows; zero at the other
    // end would draw nothing.
    QTest::newRow("size above 100")     << "placement/size"     << QVariant(150);
    QTest::newRow("size not a number")  << "placement/size"     << QVariant("big");
    QTest::newRow("unknown position")   << "placement/position" << QVariant("middle");
    QTest::newRow("negative margin")    << "placement/margin"   << QVariant(-3);
    // The limit of 50 is for margins in per cent, which is the unit when none is stored. In pixels
    // larger values are kept, such as the 240 in the test of renditions.
    QTest::newRow("margin above 50")    << "placement/margin"   << QVariant(80);
    QTest::newRow("opacity above 100")  << "placement/opacity"  << QVariant(150);
    // The value itself is valid, but tiles need a size and none is stored. The rows for a turn
    // without size and a gap without tiles follow the same rule.
    QTest::newRow("tile without size")  << "placement/tile"     << QVariant(true);
    QTest::newRow("not a colour")       << "placement/colour"   << QVariant("ochre-ish");
    QTest::newRow("unknown format")     << "output/format"      << QVariant("bmp");
    QTest::newRow("quality zero")       << "output/quality"     << QVariant(0);
    QTest::newRow("unknown metadata")   << "output/metadata"    << QVariant("some");
    QTest::newRow("unknown side")       << "placement/sizeBy"   << QVariant("diagonal");
    QTest::newRow("unknown blend")      << "placement/blend"    << QVariant("darken");
    QTest::newRow("top margin above 50") << "placement/marginY" << QVariant(80);
    QTest::newRow("turn without size")  << "placement/rotation" << QVariant(30);
    QTest::newRow("gap without tiles")  << "placement/tileGap"  << QVariant(50);
    // A word, a zero and 100001 are each refused as a size, and an empty list has to count as no
    // renditions at all.
    QTest::newRow("no renditions")      << "output/renditions"  << QVariant("big, 0, 100001");
    // The unit alone says nothing without a top and bottom margin to apply it to, so it must not
    // make the options count as changed.
    QTest::newRow("pixels alone")       << "placement/marginYInPixels" << QVariant(true);
    // clang-format on
}

// One unit box serves both margins; a kept top and bottom margin in the other unit (as a preset
// may give) passes through the dialog unchanged, not read in the sides' unit.
void watermarkOptionsTests::aVerticalMarginInTheOtherUnitIsKeptUntilChanged() {
    // Written straight into the settings because the dialog cannot produce this mix: 3 per cent at
    // the sides and 40 pixels at the top and bottom.
    watermarkOptions kept;
    kept.placement.size = 20;
    kept.placement.margin = 3;
    kept.placement.marginY = 40;
    kept.placement.marginYInPixels = true;
    {
        QSettings settings;
        // The block ends the life of this QSettings before the window below loads the values.
        saveOptions(settings, kept);
    }
    changedWindow untouched({});
    untouched.openOptions();
    QCOMPARE(untouched.accepted.placement.marginY, std::optional<double>(40));
    // The dialog must carry the unit along with the number: 40 read in the sides' unit would turn
    // from pixels into per cent.
    QVERIFY(untouched.accepted.placement.marginYInPixels);
    QVERIFY(!untouched.accepted.placement.marginInPixels);
    // Starts from what `untouched` accepted and stored, so the mixed units have already gone
    // through one full round. Editing the value puts it into the unit the box shows, per cent
    // here, and 5 is then no longer pixels.
    changedWindow edited([](optionsDialog& d) { child<QDoubleSpinBox>(d, "margin_y").setValue(5); });
    edited.openOptions();
    QCOMPARE(edited.accepted.placement.marginY, std::optional<double>(5));
    QVERIFY(!edited.accepted.placement.marginYInPixels);
}

void watermarkOptionsTests::renditionsColourAndPixelMarginsAreKeptBetweenRuns() {
    watermarkOptions chosen;
    {
        changedWindow first([](optionsDialog& d) {
            QTest::mouseClick(&child<QAbstractButton>(d, "sizing_fit"), Qt::LeftButton);
            // Switches both margins to pixels, and has to come before the numbers: 240 is far
            // above the 50 that a margin in per cent may reach.
            child<QComboBox>(d, "margin_unit").setCurrentIndex(1);
            child<QDoubleSpinBox>(d, "margin").setValue(240);
            child<QDoubleSpinBox>(d, "margin_y").setValue(120);
            child<QCheckBox>(d, "keep_colour").setChecked(true);
            child<QPlainTextEdit>(d, "text").setPlainText(QStringLiteral("Ann"));
            auto& font = child<QComboBox>(d, "text_font");
            // The entry is found by its data, not by its visible text. findData gives -1 for a
            // missing font and would leave the box without a choice, so this font has to be
            // available where the tests run.
            font.setCurrentIndex(font.findData(QStringLiteral("DejaVu Serif")));
            // Set on purpose although renditions follow: the check below wants this 900 gone from
            // the accepted options.
            child<QSpinBox>(d, "maxSize").setValue(900);
            // Read from left to right: 2048 becomes 2048 x 2048, 1024x768 stays as it is, the word
            // is dropped, and so is the second 2048. The two sizes left keep the order in which
            // they were typed.
            child<QLineEdit>(d, "renditions").setText(QStringLiteral("2048, 1024x768, nonsense, 2048"));
            child<QCheckBox>(d, "sharpen").setChecked(true);
        });
        first.openOptions();
        chosen = first.accepted;
    }
    const watermarkPlacement& placement = chosen.placement;
    QCOMPARE(placement.margin, 240.0);
    QVERIFY(placement.marginInPixels && placement.marginYInPixels);
    QCOMPARE(placement.marginY, std::optional<double>(120));
    QVERIFY(placement.keepColour);
    QCOMPARE(placement.font, std::string("DejaVu Serif"));
    // Renditions replace the longest side; the words that are no size, and a size twice, go.
    QCOMPARE(chosen.output.renditions, (std::vector<sizeLimit>{{2048, 2048}, {1024, 768}}));
    QCOMPARE(chosen.output.maxSize, std::nullopt);
    QVERIFY(chosen.output.sharpen);
    QVERIFY(!isDefault(chosen));

    changedWindow second({});
    second.openOptions();
    // Renditions are stored as one text and parsed again on loading, so equality here also covers
    // that way there and back.
    QVERIFY(sameOptions(second.accepted, chosen));
    QCOMPARE(second.accepted.output.renditions, chosen.output.renditions);
    QCOMPARE(second.accepted.placement.font, std::string("DejaVu Serif"));
    // A font gone since gives the default, not a batch the engine refuses.
    QSettings settings;
    settings.setValue(QStringLiteral("placement/font"), QStringLiteral("No Such Font"));
    // Only the font falls back; the text beside it must survive, or one removed font would cost
    // the user the whole watermark.
    QCOMPARE(loadOptions(settings).placement.text, std::string("Ann"));
    QCOMPARE(loadOptions(settings).placement.font, std::string());
}

void watermarkOptionsTests::badKeptValuesFallBackToDefaults() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings settings;
        settings.setValue(key, value);
    }
    QSettings settings;
    // init() has cleared the settings for this row, so the stored key is the only one and anything
    // other than the defaults comes from it.
    QVERIFY(isDefault(loadOptions(settings)));
}

void watermarkOptionsTests::previewShowsTheBatchResult() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {800, 600});
    folders.addPicture("b.jpg", "JPEG", {300, 600});
    // An empty text file among the pictures: it must not appear in the list, which is why exactly
    // two entries are expected below.
    QVERIFY(QFile(QDir(folders.base).filePath("notes.txt")).open(QIODevice::WriteOnly));
    optionsDialog dialog({}, {pathOf(folders.base), pathOf(folders.watermark)});

    // No change is passed because building the dialog with paths already asks for the first
    // preview, even though the dialog is never shown.
    const previewResult first = settledPreview(dialog);

    auto& pictures = child<QComboBox>(dialog, "preview_picture");
    QCOMPARE(pictures.count(), 2);
    QCOMPARE(pictures.itemText(0), QStringLiteral("a.png"));
    QCOMPARE(pictures.itemText(1), QStringLiteral("b.jpg"));
    QVERIFY2(first.problem.isEmpty(), qPrintable(first.problem));
    // Pictures are scaled to fit 400 x 300 with their proportions kept: 800 x 600 fills that box,
    // and 300 x 600 becomes 150 x 300.
    QCOMPARE(first.image.size(), QSize(400, 300));
    // Stretched over the picture: the watermark's red half left, the picture's blue right.
    QVERIFY(near(first.image.pixelColor(5, 150), Qt::red));
    QVERIFY(near(first.image.pixelColor(395, 150), Qt::blue));
    // A stretched watermark covers the whole picture, so there is no rectangle to outline.
    QVERIFY(first.marks.isEmpty());
    QVERIFY(!child<QLabel>(dialog, "preview_image").pixmap().isNull());

    const previewResult other = settledPreview(dialog, [&] { pictures.setCurrentIndex(1); });
    QCOMPARE(other.image.size(), QSize(150, 300));
    QVERIFY(near(other.image.pixelColor(2, 150), Qt::red, 6));
}

void watermarkOptionsTests::previewFollowsThePlacement() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {800, 600});
    optionsDialog dialog({}, {pathOf(folders.base), pathOf(folders.watermark)});
    // Showing runs the event loop, which may already show the first preview: watch from before it.
    const previewResult stretched = settledPreview(dialog, [&] { showAsTheUserSeesIt(dialog); });
    QVERIFY(near(stretched.image.pixelColor(5, 150), Qt::red));

    const previewResult halfOpaque =
        settledPreview(dialog, [&] { child<QSlider>(dialog, "opacity_slider").setValue(50); });
    // Half of red over blue: 255 x 0.5 is 127.5 for both channels, which gives about 128, 0, 127.
    // The right half of the watermark is clear, so opacity changes nothing there.
    QVERIFY(near(halfOpaque.image.pixelColor(5, 150), QColor(128, 0, 127)));
    QVERIFY(near(halfOpaque.image.pixelColor(395, 150), Qt::blue));

    // Sized: the square logo fits 30 % of 400 x 300 as 90 x 90, centred; outlined on screen.
    const previewResult sized =
        settledPreview(dialog, [&] { QTest::mouseClick(&child<QAbstractButton>(dialog, "sizing_fit"), Qt::LeftButton); });
    // 30 per cent of 400 x 300 is a box of 120 x 90, and the square takes its shorter side, 90.
    // Centred, it starts at (400 - 90) / 2 = 155 and (300 - 90) / 2 = 105.
    QCOMPARE(sized.marks, QList<QRect>{QRect(155, 105, 90, 90)});
    QVERIFY(near(sized.image.pixelColor(5, 150), Qt::blue));
    // The opacity of 50 from the previous step still applies, so the logo's red half mixes with
    // the blue. The pixel at x = 230 lies beyond the middle at 200, in the clear half.
    QVERIFY(near(sized.image.pixelColor(170, 150), QColor(128, 0, 127), 8));
    QVERIFY(near(sized.image.pixelColor(230, 150), Qt::blue));
    const QImage onScreen = child<QLabel>(dialog, "preview_image").pixmap().toImage();
    // The outline is painted on the label's pixmap only. The image in previewResult stays free of
    // it, so the colour checks on that image see what the batch would write.
    QCOMPARE(onScreen.pixelColor(155, 105), QColor(255, 210, 60));

    const previewResult corner = settledPreview(
        dialog, [&] { QTest::mouseClick(&child<QAbstractButton>(dialog, "position_topLeft"), Qt::LeftButton); });
    QCOMPARE(corner.marks, QList<QRect>{QRect(9, 9, 90, 90)});  // margin: 3 % of 300

    // Text needs no watermark file.
    optionsDialog textOnly({}, {pathOf(folders.base), {}});
    // With no text and no watermark file there is nothing to draw, and the dialog has to say so
    // rather than show the bare picture as a result.
    const previewResult noFile = settledPreview(textOnly);
    QVERIFY(!noFile.problem.isEmpty());
    const previewResult text =
        settledPreview(textOnly, [&] { child<QPlainTextEdit>(textOnly, "text").setPlainText(QStringLiteral("Ann")); });
    QVERIFY2(text.problem.isEmpty(), qPrintable(text.problem));
    // The size of the text's rectangle depends on the font, so only its being there is checked.
    QCOMPARE(text.marks.size(), 1);
}

void watermarkOptionsTests::previewFollowsTheLatestChange() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {1600, 1200});
    folders.addPicture("b.png", "PNG", {600, 1200});
    optionsDialog dialog({}, {pathOf(folders.base), pathOf(folders.watermark)});
    // Uses up the first preview, so that the waits below deal with the quick changes alone.
    settledPreview(dialog);
    auto& pictures = child<QComboBox>(dialog, "preview_picture");

    // Changes faster than the worker draws: the last one is what stays on screen.
    for (int i = 0; i < 9; ++i) {
        pictures.setCurrentIndex(i % 2);
    }
    // Starting to watch after the changes still works because a finished preview reaches the
    // dialog through the event loop, which has not run since the first change.
    QCOMPARE(settledPreview(dialog).image.size(), QSize(400, 300));
    for (int i = 0; i < 10; ++i) {
        pictures.setCurrentIndex(i % 2);
    }
    QCOMPARE(settledPreview(dialog).image.size(), QSize(150, 300));
}

// They sit under the preview, beside the taller column of settings.
void watermarkOptionsTests::lookControlsMakeTheDialogNoTaller() {
    optionsDialog dialog({}, {});
    showAsTheUserSeesIt(dialog);
    const int withLook = dialog.sizeHint().height();
    // A hidden widget takes no room in its layout, so an unchanged height proves that these
    // controls do not decide how tall the dialog is.
    child<QWidget>(dialog, "look").hide();
    QCOMPARE(withLook, dialog.sizeHint().height());
    // And greyed where they mean nothing: all but the blend without a size, the tiles' without tiles.
    child<QWidget>(dialog, "look").show();
    for (const char* name : {"size_by", "rotation", "margin_y", "tile_gap", "tile_stagger"}) {
        QVERIFY2(!child<QWidget>(dialog, name).isEnabled(), name);
    }
    QVERIFY(child<QWidget>(dialog, "blend").isEnabled());
    QTest::mouseClick(&child<QAbstractButton>(dialog, "sizing_fit"), Qt::LeftButton);
    // Turning needs just a size, while the gap needs tiles as well; the two steps are checked
    // separately to keep those conditions apart.
    QVERIFY(child<QWidget>(dialog, "rotation").isEnabled() && !child<QWidget>(dialog, "tile_gap").isEnabled());
    child<QCheckBox>(dialog, "tile").setChecked(true);
    QVERIFY(child<QWidget>(dialog, "tile_gap").isEnabled() && child<QWidget>(dialog, "tile_stagger").isEnabled());
}

void watermarkOptionsTests::previewTurnsAndBlends() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {800, 600});
    optionsDialog dialog({}, {pathOf(folders.base), pathOf(folders.watermark)});
    settledPreview(dialog, [&] { showAsTheUserSeesIt(dialog); });
    // Each step waits for its own preview. Otherwise a late one from this step could be taken for
    // the answer to the next.
    settledPreview(dialog, [&] { QTest::mouseClick(&child<QAbstractButton>(dialog, "sizing_fit"), Qt::LeftButton); });
    // The 90 x 90 square turned by 45 degrees takes a box of 128 x 128 about the same centre.
    const previewResult turned = settledPreview(dialog, [&] { child<QSpinBox>(dialog, "rotation").setValue(45); });
    // The diagonal is 90 x 1.414, about 127.3, rounded up to 128. Around the centre (200, 150) the
    // box starts at 200 - 64 = 136 and 150 - 64 = 86.
    QCOMPARE(turned.marks, QList<QRect>{QRect(136, 86, 128, 128)});
    // Counter-clockwise, the red left half goes down to the left of the centre, the clear one up
    // to the right; the box's corners stay bare.
    QVERIFY(near(turned.image.pixelColor(182, 168), Qt::red, 16));  // an 8-pixel logo enlarged: soft
    // 18 pixels right of the centre and 18 above it, the mirror of the red point checked before; a
    // turn in the wrong direction would make both fail.
    QVERIFY(near(turned.image.pixelColor(218, 132), Qt::blue));
    QVERIFY(near(turned.image.pixelColor(140, 90), Qt::blue));
    // Red multiplied into blue: nothing is left.
    const previewResult multiplied =
        settledPreview(dialog, [&] { choose(child<QComboBox>(dialog, "blend"), "Multiply"); });
    // Multiplying works on each channel: red has no blue and blue has no red, so each product is
    // 0. Where the logo is clear the blend leaves the picture alone, as the next check shows.
    QVERIFY(near(multiplied.image.pixelColor(182, 168), Qt::black, 16));
    QVERIFY(near(multiplied.image.pixelColor(218, 132), Qt::blue));
}

// The expected texts are regular expressions: `.*` stands for the temporary folder, which differs
// from run to run, and the dots of the file names are escaped.
void watermarkOptionsTests::previewSaysWhatIsWrong_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no base directory") << "none" << "Choose a base directory to see a preview.";
    QTest::newRow("no pictures") << "empty" << "No pictures in the base directory to preview.";
    QTest::newRow("unusable watermark") << "opaque watermark" << "cannot use .*opaque\\.png as the watermark";
    QTest::newRow("damaged picture") << "damaged" << "cannot read .*broken\\.png";
}

void watermarkOptionsTests::previewSaysWhatIsWrong() {
    QFETCH(QString, what);
    QFETCH(QString, expected);
    batchFolders folders;
    previewPaths paths{pathOf(folders.base), pathOf(folders.watermark)};
    // Of the four rows, "empty" needs no branch of its own, since a new base directory has no
    // pictures in it.
    if (what == "none") paths.baseDirectory.clear();
    if (what == "opaque watermark") {
        // With no picture to draw on, the dialog would report the empty directory and never come
        // to the watermark.
        folders.addPicture("a.png");
        const QString opaque = QDir(folders.root.path()).filePath("opaque.png");
        // This format has no alpha channel, so the file holds no transparency, and a watermark
        // that would hide the whole picture is refused.
        QImage(8, 8, QImage::Format_RGB32).save(opaque);
        paths.watermark = pathOf(opaque);
    }
    if (what == "damaged") {
        QFile broken(QDir(folders.base).filePath("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Starts with the real PNG signature, so the file passes for a PNG at first sight and
        // fails only when it is decoded. It is closed at the end of the block, before the dialog
        // reads it.
        broken.write("\x89PNG\r\n\x1a\n not really");
    }
    optionsDialog dialog({}, paths);
    // Without a base directory or pictures nothing is drawn and no preview arrives, so waiting
    // would last until the timeout. The message is there as soon as the dialog has been built.
    if (what != "none" && what != "empty") settledPreview(dialog);
    const QString status = child<QLabel>(dialog, "preview_status").text();
    QVERIFY2(status.contains(QRegularExpression(expected)), qPrintable(status));
}

// "Keep watching the base directory": after the batch, a picture put into the base directory is
// watermarked too, and Stop ends the watch; the choice is kept like every other.
void watermarkOptionsTests::keepWatchingHandlesArrivalsUntilStop() {
    batchFolders folders;
    folders.addPicture("a.png");
    changedWindow changed([](optionsDialog& d) { tick(child<QCheckBox>(d, "watch")); });
    changed.openOptions();
    QVERIFY(changed.accepted.watch);
    QCOMPARE(child<QPushButton>(changed.window, "buttonOptions").text(), QStringLiteral("Options (changed)..."));
    fillFields(changed.window, folders);
    auto& go = child<QPushButton>(changed.window, "buttonGo");

    QTest::mouseClick(&go, Qt::LeftButton);
    // The written files are what is waited for here, because with watching on the batch goes on
    // after its first pass.
    QTRY_COMPARE_WITH_TIMEOUT(folders.written(), QStringList({"a.png"}), batchTimeoutMs);
    QVERIFY(changed.desktop.batchOptions.constFirst().watch);
    // Added once the first picture is done, so it can only be handled by the watch and not by the
    // opening pass.
    folders.addPicture("late.png");
    QTRY_COMPARE_WITH_TIMEOUT(folders.written(), QStringList({"a.png", "late.png"}), batchTimeoutMs);
    // The same button starts and stops the work, and its text tells which of the two the next
    // click does.
    QCOMPARE(go.text(), QStringLiteral("Stop"));

    QTest::mouseClick(&go, Qt::LeftButton);
    // Stopping takes effect some time after the click. Waiting for the old text also makes sure
    // the watch has ended before the window and the folders are destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(go.text(), QStringLiteral("Watermark!"), batchTimeoutMs);
    QVERIFY(changed.desktop.warnings.isEmpty());
    QSettings kept;
    // Stopping ends this watch but does not change the stored choice, so the next run would watch
    // again.
    QVERIFY(loadOptions(kept).watch);
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// meta-object code for the test class, needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(watermarkOptionsTests)
#include "watermarkOptions_test.moc"
