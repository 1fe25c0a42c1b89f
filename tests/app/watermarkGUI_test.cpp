// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "equiluxTheme.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "watermarkGUI.hpp"
#include "windowFixtures.hpp"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// The engine's own words for the batch the window's fields describe, or nothing when it succeeds.
QString engineMessageFor(const QString& base, const QString& watermark, const QString& output) {
    // Runs the engine directly on the same paths, so the expected text follows the engine's
    // wording and is not repeated here. Other exceptions than pelmoraError are not caught. On
    // success it writes real results, so it belongs after a batch that is expected to fail.
    try {
        directoryManager(base.toStdString(), watermark.toStdString(), output.toStdString()).runScript();
    } catch (const pelmoraError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// The success box, word for word.
void expectDoneBox(const fakeDesktop& desktop) {
    // The count comes first: when it is wrong the helper returns here, and constFirst() is not
    // reached on an empty list. That return ends the helper alone, and the calling test goes on.
    QCOMPARE(desktop.informations.size(), 1);
    QCOMPARE(desktop.informations.constFirst().title, QStringLiteral("Done!"));
    QCOMPARE(desktop.informations.constFirst().text, QStringLiteral("Your pictures are now watermarked!"));
}

// The controls a running batch disables ("Watermark!" stays, reading "Stop").
QStringList lockedDuringABatch() {
    QStringList names{QStringLiteral("buttonOptions")};
    for (const QString row : {"inputDir", "watermarkDir", "outputDir"}) {
        // Yields names such as inputDir_entry and inputDir_button. With the options button that
        // makes seven.
        names << row + "_entry" << row + "_button";
    }
    return names;
}

}  // namespace

// Each test builds its own window on a fakeDesktop, which records boxes, choosers and opened
// addresses instead of showing them. Batches run while the event loop turns, so the tests wait for
// a recorded box, a caption or the progress value before they check files.
class watermarkGUITests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    // Qt Test calls this before the first init(), so the clear() there empties the temporary
    // settings and not the user's.
    void initTestCase() {
        applyEquiluxTheme();
        QVERIFY(isolateSettings(settingsFolder));
    }
    // Every window starts as on a first run: no options kept.
    void init() { QSettings().clear(); }

    void layoutFollowsTheTables_data();
    void layoutFollowsTheTables();
    void windowIsFixedThemedAndIdle();
    void choosersFillTheirField_data();
    void choosersFillTheirField();
    void droppedItemsFillTheField_data();
    void droppedItemsFillTheField();
    void donateOpensTheFixedAddress();
    void chosenFieldsRunABatchToTheDoneBox();
    void typedPathsWithSpacesAreUsedUnchanged();
    void failedBatchWarnsWritesNothingAndAllowsARetry();
    void controlsAreLockedAndProgressShownDuringABatch();
    void copyingShowsItsOwnProgress();
    void stopEndsTheBatchAfterTheCurrentStep_data();
    void stopEndsTheBatchAfterTheCurrentStep();
    void closingDuringABatchStopsAfterThePicture_data();
    void closingDuringABatchStopsAfterThePicture();
    void quitWithoutABatchClosesAtOnce();
    void controlCharactersInNamesShowEscaped();
    void copiesNotWrittenMakeTheBatchFail();
    void dropsOnTheWindowFillBaseAndWatermark_data();
    void dropsOnTheWindowFillBaseAndWatermark();
    void enterPressesTheFocusedButton();
    void altLettersAreDistinctAndUnderlinedInPlace_data();
    void altLettersAreDistinctAndUnderlinedInPlace();
    void enterInAFieldStartsTheBatchOnceAllAreFilled();
    void doneBoxCountsTheBatchAndDetailsItsSkips_data();
    void doneBoxCountsTheBatchAndDetailsItsSkips();
    void doneBoxDetailsShowNamesEscaped();
};

void watermarkGUITests::layoutFollowsTheTables_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");  // grid row, or -1 for a button placed at (x, y)
    QTest::addColumn<int>("column");
    QTest::addColumn<QPoint>("placedAt");

    // Only a filler for rows on the grid: the test reads placedAt when row is negative and at no
    // other time.
    const QPoint onGrid{-1, -1};
    // clang-format off
    QTest::newRow("base label")        << "inputDir_label"      << "Base directory:"      << 0  << 0  << onGrid;
    QTest::newRow("base entry")        << "inputDir_entry"      << ""                     << 0  << 1  << onGrid;
    QTest::newRow("base chooser")      << "inputDir_button"     << "..."                  << 0  << 2  << onGrid;
    QTest::newRow("watermark label")   << "watermarkDir_label"  << "Watermark directory:" << 1  << 0  << onGrid;
    QTest::newRow("watermark entry")   << "watermarkDir_entry"  << ""                     << 1  << 1  << onGrid;
    QTest::newRow("watermark chooser") << "watermarkDir_button" << "..."                  << 1  << 2  << onGrid;
    QTest::newRow("output label")      << "outputDir_label"     << "Output directory:"    << 2  << 0  << onGrid;
    QTest::newRow("output entry")      << "outputDir_entry"     << ""                     << 2  << 1  << onGrid;
    QTest::newRow("output chooser")    << "outputDir_button"    << "..."                  << 2  << 2  << onGrid;
    QTest::newRow("options")           << "buttonOptions"       << "Options..."           << -1 << -1 << QPoint(100, 110);
    QTest::newRow("donate")            << "buttonDonate"        << "Donate!"              << -1 << -1 << QPoint(200, 110);
    QTest::newRow("watermark")         << "buttonGo"            << "Watermark!"           << -1 << -1 << QPoint(300, 110);
    QTest::newRow("quit")              << "buttonQuit"          << "Quit"                 << -1 << -1 << QPoint(400, 110);
    // clang-format on
}

// Checks one widget per row of the table: first what holds for all of them, then either a fixed
// point or the place within a grid cell.
void watermarkGUITests::layoutFollowsTheTables() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QPoint, placedAt);

    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    // The layout has settled once the window is exposed. Geometry read earlier could still be the
    // widgets' starting size.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto& widget = child<QWidget>(window, name);
    const QRect box = widget.geometry();
    QVERIFY2(window.rect().contains(box), "the widget is cut off by the window's edge");
    // Labels, line edits and buttons all have a "text" property, so one check serves every kind of
    // widget in the table.
    QCOMPARE(widget.property("text").toString(), text);
    QVERIFY(widget.isEnabled());

    // The placed buttons stand outside the grid, so their corner is compared in window coordinates
    // and the cell checks below do not apply.
    if (row < 0) {
        QCOMPARE(box.topLeft(), placedAt);
        return;
    }
    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    QVERIFY(grid != nullptr);
    const QRect cell = grid->cellRect(row, column);
    QVERIFY(cell.contains(box));
    // One pixel is allowed because the centre of an even height is rounded to a whole number.
    QVERIFY(qAbs(box.center().y() - cell.center().y()) <= 1);
    switch (column) {
        case 0:  // sticky west, 5 pixels of padding
            QCOMPARE(box.left(), cell.left() + 5);
            break;
        case 1:  // sticky east, 5 pixels of padding, 50 average characters wide
            // QRect::right() is the last pixel inside the rectangle, for the cell and the box
            // alike, so the difference is exactly the padding.
            QCOMPARE(box.right(), cell.right() - 5);
            // Greater and not equal: the frame and inner margins of the entry come on top of the
            // 50 characters.
            QVERIFY(box.width() > 50 * widget.fontMetrics().averageCharWidth());
            QVERIFY(box.top() >= cell.top() + 5);
            break;
        default:  // no sticky side: centred
            QVERIFY(qAbs(box.center().x() - cell.center().x()) <= 1);
    }
}

void watermarkGUITests::windowIsFixedThemedAndIdle() {
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Pelmora by Ostrevin"));
    // The program's own icon, drawn from its SVG at the sizes a title bar and taskbar ask for.
    QVERIFY(!window.windowIcon().isNull());
    const QImage icon = window.windowIcon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(icon.size(), QSize(48, 48));
    // Opaque in the middle and clear in the corner: the icon is really drawn, and it is not a
    // filled square.
    QVERIFY(icon.pixelColor(24, 24).alpha() == 255 && icon.pixelColor(0, 0).alpha() == 0);
    QCOMPARE(window.size(), QSize(500, 200));
    QCOMPARE(window.minimumSize(), QSize(500, 200));
    QCOMPARE(window.maximumSize(), QSize(500, 200));
    // Equal minimum and maximum sizes make Qt clamp the request, so the window stays at 500 by
    // 200.
    window.resize(800, 400);
    QCOMPARE(window.size(), QSize(500, 200));
    QCOMPARE(child<QPushButton>(window, "buttonQuit").pos(), QPoint(400, 110));
    const QRect donate = child<QPushButton>(window, "buttonDonate").geometry();
    const QRect go = child<QPushButton>(window, "buttonGo").geometry();
    const QRect quit = child<QPushButton>(window, "buttonQuit").geometry();
    const QRect options = child<QPushButton>(window, "buttonOptions").geometry();
    // Strictly less, since right() still belongs to the button: neighbours must not share even one
    // column of pixels.
    QVERIFY(options.right() < donate.left() && donate.right() < go.left() && go.right() < quit.left());
    QVERIFY2(child<QWidget>(window, "outputDir_entry").geometry().bottom() < go.top(),
             "the rows run into the placed buttons");

    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    QVERIFY(grid != nullptr);
    // Weights 1: the spare width beyond what each column's widgets ask for is shared equally.
    QList<int> spare;
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(grid->columnStretch(column), 1);
        int asked = 0;
        for (int row = 0; row < 3; ++row) {
            // A column asks for as much as the widest of its three widgets. Each of the nine cells
            // must hold an item, because the pointer is used unchecked.
            asked = qMax(asked, grid->itemAtPosition(row, column)->sizeHint().width());
        }
        // What the column got beyond its need. Comparing cell widths alone would not do, as the
        // columns start from different needs.
        spare << grid->cellRect(0, column).width() - asked;
    }
    // A pixel of difference is allowed, since a spare width such as 100 does not divide evenly by
    // three.
    QVERIFY2(spare[0] >= 0 && qAbs(spare[0] - spare[1]) <= 1 && qAbs(spare[1] - spare[2]) <= 1,
             qPrintable(QStringLiteral("spare widths %1 %2 %3").arg(spare[0]).arg(spare[1]).arg(spare[2])));

    QCOMPARE(window.style()->name(), QStringLiteral("fusion"));
    QVERIFY(window.autoFillBackground());
    QCOMPARE(window.palette().color(QPalette::Window), equiluxBackground());
    // Lightness runs from 0 to 255, so below 100 means a dark background, whatever the exact
    // colour is.
    QVERIFY(window.palette().color(QPalette::Window).lightness() < 100);
    QVERIFY(!child<QProgressBar>(window, "progress").isVisible());
}

// An empty answer stands for a chooser that was cancelled, after which the field must keep what
// was typed before.
void watermarkGUITests::choosersFillTheirField_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // Must stay the same text as the test puts into the field before pressing the button.
    const QString before = QStringLiteral("/typed before");
    // clang-format off
    QTest::newRow("base, chosen")         << "inputDir_button"     << "inputDir_entry"     << "directory"
                                          << "/home/ann/Pictures"  << "/home/ann/Pictures";
    QTest::newRow("base, cancelled")      << "inputDir_button"     << "inputDir_entry"     << "directory"
                                          << ""                    << before;
    QTest::newRow("watermark, chosen")    << "watermarkDir_button" << "watermarkDir_entry" << "file"
                                          << "/home/ann/logo.png"  << "/home/ann/logo.png";
    QTest::newRow("watermark, cancelled") << "watermarkDir_button" << "watermarkDir_entry" << "file"
                                          << ""                    << before;
    QTest::newRow("output, chosen")       << "outputDir_button"    << "outputDir_entry"    << "directory"
                                          << "/home/ann/Marked"    << "/home/ann/Marked";
    QTest::newRow("output, cancelled")    << "outputDir_button"    << "outputDir_entry"    << "directory"
                                          << ""                    << before;
    // clang-format on
}

void watermarkGUITests::choosersFillTheirField() {
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(QString, chooser);
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    fakeDesktop desktop;
    // Both kinds of chooser give the same answer, so the text in the field cannot tell which one
    // opened. The choosersAsked list does.
    desktop.directoryAnswer = desktop.fileAnswer = answer;
    watermarkGUI window(desktop.seams());
    window.show();
    child<QLineEdit>(window, entry).setText(QStringLiteral("/typed before"));

    QTest::mouseClick(&child<QPushButton>(window, button), Qt::LeftButton);

    QCOMPARE(desktop.choosersAsked, QStringList{chooser});
    QCOMPARE(child<QLineEdit>(window, entry).text(), expected);
    // A chooser wired to the wrong row would fill one of these, so the other two fields must still
    // be empty.
    for (const QString other : {"inputDir_entry", "watermarkDir_entry", "outputDir_entry"}) {
        if (other != entry) {
            QCOMPARE(child<QLineEdit>(window, other).text(), QString());
        }
    }
}

void watermarkGUITests::droppedItemsFillTheField_data() {
    QTest::addColumn<QUrl>("dropped");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a local file replaces the text")
        << QUrl::fromLocalFile("/home/ann/my logo.png") << "/home/ann/my logo.png";
    // The field then keeps "old", the text it held before the drop.
    QTest::newRow("a web address is refused") << QUrl("https://example.com/logo.png") << "old";
}

void watermarkGUITests::droppedItemsFillTheField() {
    QFETCH(QUrl, dropped);
    QFETCH(QString, expected);

    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    auto& entry = child<QLineEdit>(window, "watermarkDir_entry");
    entry.setText(QStringLiteral("old"));
    QMimeData data;
    data.setUrls({dropped});
    // The events go straight to the field without a real drag, in the order Qt delivers them:
    // enter, then drop. Both point at the same mime data, which must outlive them.
    QDragEnterEvent enter(entry.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(entry.rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);

    QApplication::sendEvent(&entry, &enter);
    QApplication::sendEvent(&entry, &drop);

    QCOMPARE(entry.text(), expected);
}

void watermarkGUITests::donateOpensTheFixedAddress() {
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();

    QTest::mouseClick(&child<QPushButton>(window, "buttonDonate"), Qt::LeftButton);

    // The fixture records the address instead of opening it, so the test starts no browser.
    QCOMPARE(desktop.openedAddresses, QList<QUrl>{QUrl(QString::fromLatin1(donationUrl))});
    QCOMPARE(desktop.openedAddresses.constFirst().scheme(), QStringLiteral("https"));
    QVERIFY(desktop.informations.isEmpty() && desktop.warnings.isEmpty());
}

void watermarkGUITests::chosenFieldsRunABatchToTheDoneBox() {
    batchFolders folders;
    folders.addPicture("a.png", "PNG", {40, 30});
    folders.addPicture("b.png", "PNG", {20, 50});
    folders.addPicture("c.bmp", "BMP", {16, 16});
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    // The fixture gives the current answer to whichever chooser opens next, so each answer is set
    // just before its button is pressed.
    desktop.directoryAnswer = folders.base;
    QTest::mouseClick(&child<QPushButton>(window, "inputDir_button"), Qt::LeftButton);
    desktop.fileAnswer = folders.watermark;
    QTest::mouseClick(&child<QPushButton>(window, "watermarkDir_button"), Qt::LeftButton);
    desktop.directoryAnswer = folders.output;
    QTest::mouseClick(&child<QPushButton>(window, "outputDir_button"), Qt::LeftButton);

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    QCOMPARE(desktop.informations.constFirst().title, QStringLiteral("Done!"));
    QCOMPARE(desktop.informations.constFirst().text, QStringLiteral("Your pictures are now watermarked!"));
    QVERIFY(desktop.warnings.isEmpty());
    // The BMP is first copied to c.bmp.png in the base directory, and that copy is watermarked. So
    // the base grows to four entries while the output gets three.
    QCOMPARE(folders.baseEntries(), QStringList({"a.png", "b.png", "c.bmp", "c.bmp.png"}));
    QCOMPARE(folders.written(), QStringList({"a.png", "b.png", "c.bmp.png"}));
    // Stretched to each picture: red where the watermark is opaque, the picture where it is clear.
    for (const auto& [name, size] : {std::pair{"a.png", QSize(40, 30)}, {"b.png", QSize(20, 50)}}) {
        const QImage marked(QDir(folders.output).filePath(name));
        QCOMPARE(marked.size(), size);
        // Probed one pixel in from the left and right edges at half height: (1, 15) and (38, 15)
        // in the 40 by 30 picture, (1, 25) and (18, 25) in the 20 by 50 one. A watermark that was
        // not stretched to fit would miss one of them.
        QCOMPARE(marked.pixelColor(1, size.height() / 2).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(marked.pixelColor(size.width() - 2, size.height() / 2).rgb(), QColor(Qt::blue).rgb());
    }
    QVERIFY(child<QPushButton>(window, "buttonGo").isEnabled());
    QVERIFY(!child<QProgressBar>(window, "progress").isVisible());
}

void watermarkGUITests::typedPathsWithSpacesAreUsedUnchanged() {
    // Leading and trailing spaces are part of these names: trimming them would miss the folders.
    batchFolders folders(" my pictures ", "logo file .png", " marked out");
    folders.addPicture("photo one.png");
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    // Typed key by key and not set, so the path passes through everything the field does with a
    // user's input.
    QTest::keyClicks(&child<QLineEdit>(window, "inputDir_entry"), folders.base);
    QTest::keyClicks(&child<QLineEdit>(window, "watermarkDir_entry"), folders.watermark);
    QTest::keyClicks(&child<QLineEdit>(window, "outputDir_entry"), folders.output);
    QCOMPARE(child<QLineEdit>(window, "outputDir_entry").text(), folders.output);

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    // Waits for either box. A failed batch then shows at once in expectDoneBox() instead of using
    // up the whole time limit.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size() + desktop.warnings.size(), 1, batchTimeoutMs);
    expectDoneBox(desktop);
    QCOMPARE(folders.written(), QStringList{"photo one.png"});
}

void watermarkGUITests::failedBatchWarnsWritesNothingAndAllowsARetry() {
    batchFolders folders;
    folders.addPicture("a.png");
    folders.addPicture("c.bmp", "BMP");
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    child<QLineEdit>(window, "inputDir_entry").setText(folders.base);
    child<QLineEdit>(window, "outputDir_entry").setText(folders.output);
    // The window also logs the failure. This must be announced before the press, and Qt Test fails
    // the test if no such message comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pelmora: .+"));

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(desktop.warnings.size(), 1, batchTimeoutMs);
    QCOMPARE(desktop.warnings.constFirst().title, QStringLiteral("Watermarking failed"));
    // The engine's message, word for word: it names the cause the user must mend.
    const QString expected = engineMessageFor(folders.base, QString(), folders.output);
    // An empty text would mean that the engine succeeded on these paths, and the comparison below
    // would prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(desktop.warnings.constFirst().text, expected);
    QVERIFY(desktop.informations.isEmpty());
    QCOMPARE(folders.written(), QStringList());
    // No c.bmp.png: the missing watermark stops the batch before any copy is made in the base
    // directory.
    QCOMPARE(folders.baseEntries(), QStringList({"a.png", "c.bmp"}));
    for (const QString& name : lockedDuringABatch()) {
        QVERIFY2(child<QWidget>(window, name).isEnabled(), qPrintable(name));
    }

    // The same window is used again with only the missing field filled in, so anything left over
    // from the failure would show here.
    child<QLineEdit>(window, "watermarkDir_entry").setText(folders.watermark);
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    expectDoneBox(desktop);
    // Still the one warning from the first press: the retry added none.
    QCOMPARE(desktop.warnings.size(), 1);
    QCOMPARE(folders.written(), QStringList({"a.png", "c.bmp.png"}));
}

void watermarkGUITests::controlsAreLockedAndProgressShownDuringABatch() {
    batchFolders folders;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        folders.addPicture(name);
    }
    gatedWindow gated(folders);
    // The names refer to the members of gated, which owns them and therefore has to outlive every
    // use.
    auto& [gate, desktop, window] = gated;
    auto& progress = child<QProgressBar>(window, "progress");

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    // The gate holds the batch once one picture is done. From here until gate.open() the state
    // stands still, so the checks below do not race with the batch.
    QTRY_COMPARE_WITH_TIMEOUT(progress.value(), 1, batchTimeoutMs);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.maximum(), 3);
    // Any of the three names is accepted: the count and the form of the caption matter here, not
    // which picture came first.
    QVERIFY2(progress.text().contains(QRegularExpression("^1 of 3: [abc]\\.png$")),
             qPrintable(progress.text()));
    QVERIFY(progress.geometry().top() > child<QPushButton>(window, "buttonGo").geometry().bottom());
    QVERIFY(window.rect().contains(progress.geometry()));
    for (const QString& name : lockedDuringABatch()) {
        QVERIFY2(!child<QWidget>(window, name).isEnabled(), qPrintable(name));
    }
    QVERIFY(child<QPushButton>(window, "buttonQuit").isEnabled());
    // The button stays enabled while the others are locked, because during a batch it is the way
    // to stop.
    QVERIFY(child<QPushButton>(window, "buttonGo").isEnabled());
    QCOMPARE(child<QPushButton>(window, "buttonGo").text(), QStringLiteral("Stop"));
    QVERIFY(desktop.informations.isEmpty());

    // From here the batch runs on to its end, and every lock checked above must be undone by the
    // time the done box appears.
    gate.open();

    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    QCOMPARE(folders.written().size(), 3);
    for (const QString& name : lockedDuringABatch()) {
        QVERIFY2(child<QWidget>(window, name).isEnabled(), qPrintable(name));
    }
    QCOMPARE(child<QPushButton>(window, "buttonGo").text(), QStringLiteral("Watermark!"));
}

void watermarkGUITests::copyingShowsItsOwnProgress() {
    batchFolders folders;
    folders.addPicture("a.bmp", "BMP");
    folders.addPicture("b.bmp", "BMP");
    folders.addPicture("c.png");
    // The second argument holds the batch after its first copy instead of its first watermarked
    // picture.
    gatedWindow gated(folders, true);
    auto& [gate, desktop, window] = gated;
    auto& progress = child<QProgressBar>(window, "progress");

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(progress.text().startsWith("Copying 1 of 2: "), batchTimeoutMs);
    // Two and not three: only the BMP files need a copy, and c.png does not count in this phase.
    QCOMPARE(progress.maximum(), 2);
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    QCOMPARE(folders.written().size(), 3);
}

void watermarkGUITests::stopEndsTheBatchAfterTheCurrentStep_data() {
    // Selects where the gate holds the batch, and with it which folder shows the finished steps
    // and which caption is expected.
    QTest::addColumn<bool>("holdAfterFirstCopy");
    QTest::addColumn<QString>("stoppedCaption");  // %1: the steps really finished

    QTest::newRow("while watermarking") << false << "Stopped: %1 of 4 pictures watermarked";
    QTest::newRow("while copying") << true
                                   << "Stopped while making copies (%1 of 2 looked at); no pictures watermarked";
}

void watermarkGUITests::stopEndsTheBatchAfterTheCurrentStep() {
    QFETCH(bool, holdAfterFirstCopy);
    QFETCH(QString, stoppedCaption);
    batchFolders folders;
    for (const char* name : {"a.png", "b.png"}) {
        folders.addPicture(name);
    }
    folders.addPicture("c.bmp", "BMP");
    folders.addPicture("d.bmp", "BMP");
    gatedWindow gated(folders, holdAfterFirstCopy);
    auto& [gate, desktop, window] = gated;
    auto& progress = child<QProgressBar>(window, "progress");
    auto& go = child<QPushButton>(window, "buttonGo");
    QTest::mouseClick(&go, Qt::LeftButton);
    // The copies fill the bar too: wait for the caption of the step the gate holds.
    QTRY_VERIFY_WITH_TIMEOUT(progress.text().startsWith(holdAfterFirstCopy ? "Copying 1 of 2" : "1 of 4: "),
                             batchTimeoutMs);
    QCOMPARE(go.text(), QStringLiteral("Stop"));

    // The same button, now reading "Stop". It is pressed while the gate is closed, so the request
    // is in before the batch can move on.
    QTest::mouseClick(&go, Qt::LeftButton);

    // Taken once: the button waits, greyed, for the step in hand to finish.
    QVERIFY(!go.isEnabled());
    QVERIFY(progress.text().startsWith(QStringLiteral("Stopping")));
    gate.open();
    // A stopped batch shows no box to wait for, so the caption turning back marks its end.
    QTRY_COMPARE_WITH_TIMEOUT(go.text(), QStringLiteral("Watermark!"), batchTimeoutMs);
    QVERIFY(go.isEnabled());
    QVERIFY(window.isVisible());
    // The bar stays, since its caption is where the window says how far the batch came. The next
    // full batch hides it.
    QVERIFY(progress.isVisible());
    // What was finished when Stop was seen is kept, in listing order, and the caption counts it.
    const QStringList copies = folders.baseEntries().filter(QStringLiteral(".bmp.png"));
    const QStringList written = folders.written();
    // Copies land in the base directory and watermarked pictures in the output, so the steps are
    // counted where the phase leaves them.
    const QStringList finished = holdAfterFirstCopy ? copies : written;
    QVERIFY(!finished.isEmpty());
    // The finished steps must be an unbroken run from the start of their phase. Two watermarked
    // pictures give mid(0, 2), a.png and b.png. One copy gives mid(2, 1), which is c.bmp.png.
    QCOMPARE(finished, QStringList({"a.png", "b.png", "c.bmp.png", "d.bmp.png"}).mid(holdAfterFirstCopy ? 2 : 0, finished.size()));
    // The number comes from the files on disk, so the caption has to agree with what was really
    // written. One finished picture reads "Stopped: 1 of 4 pictures watermarked".
    QCOMPARE(progress.text(), stoppedCaption.arg(finished.size()));
    if (holdAfterFirstCopy) {
        QVERIFY(written.isEmpty());
    }
    QVERIFY(desktop.informations.isEmpty() && desktop.warnings.isEmpty());
    for (const QString& name : lockedDuringABatch()) {
        QVERIFY2(child<QWidget>(window, name).isEnabled(), qPrintable(name));
    }

    // The next press runs a whole batch again.
    QTest::mouseClick(&go, Qt::LeftButton);
    // The next run must cope with what the stopped one left, be it copies or finished pictures,
    // and end with the full set of four.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    QCOMPARE(folders.written(), QStringList({"a.png", "b.png", "c.bmp.png", "d.bmp.png"}));
    QVERIFY(!progress.isVisible());
}

void watermarkGUITests::closingDuringABatchStopsAfterThePicture_data() {
    // The close box and the Quit button are two ways into the same wait, and each is tried.
    QTest::addColumn<bool>("byQuitButton");
    QTest::newRow("close box") << false;
    QTest::newRow("Quit") << true;
}

void watermarkGUITests::closingDuringABatchStopsAfterThePicture() {
    QFETCH(bool, byQuitButton);
    batchFolders folders;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
        folders.addPicture(name);
    }
    gatedWindow gated(folders);
    auto& [gate, desktop, window] = gated;
    auto& progress = child<QProgressBar>(window, "progress");
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    // One picture is finished and the gate is closed, so the close request is sure to arrive in
    // the middle of a batch.
    QTRY_COMPARE_WITH_TIMEOUT(progress.value(), 1, batchTimeoutMs);

    if (byQuitButton) {
        QTest::mouseClick(&child<QPushButton>(window, "buttonQuit"), Qt::LeftButton);
    } else {
        // close() returns false when the window refuses the event, which it must do while a batch
        // is running.
        QVERIFY(!window.close());
    }

    // The window waits for the picture in hand instead of leaving it half written.
    QVERIFY(window.isVisible());
    QVERIFY(progress.text().startsWith(QStringLiteral("Stopping")));
    gate.open();
    // Nothing asks a second time: the window remembers the request and closes by itself once the
    // batch has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), batchTimeoutMs);
    // The pictures finished by then are kept, in listing order.
    const QStringList written = folders.written();
    QVERIFY(!written.isEmpty());
    // How many pictures were finished is left open. They must be the first ones of the list, with
    // no gap.
    QCOMPARE(written, QStringList({"a.png", "b.png", "c.png", "d.png"}).mid(0, written.size()));
    QVERIFY(desktop.informations.isEmpty());
    QVERIFY(desktop.warnings.isEmpty());
}

void watermarkGUITests::quitWithoutABatchClosesAtOnce() {
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&child<QPushButton>(window, "buttonQuit"), Qt::LeftButton);

    // Checked without waiting: with no batch running, the window is closed by the time the click
    // returns.
    QVERIFY(!window.isVisible());
    QVERIFY(desktop.informations.isEmpty() && desktop.warnings.isEmpty());
}

// Matches the Unicode category for control characters, which includes escape, bell and line
// breaks. Direction marks such as U+202E belong to another category and need a check of their own.
bool holdsControlCharacters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

void watermarkGUITests::controlCharactersInNamesShowEscaped() {
    // A file name holding escape and bell characters. In the expected form each becomes four
    // visible characters, such as \x1b, and the rest is unchanged.
    const QString odd = QStringLiteral("x\x1b[2J\x1b]0;owned\x07");
    const QString shown = QStringLiteral("x\\x1b[2J\\x1b]0;owned\\x07");
    batchFolders folders;
    folders.addPicture(odd + ".png");
    {
        // The inner block destroys this window before the second one is built, so the two batches
        // do not meet.
        gatedWindow gated(folders);
        auto& [gate, desktop, window] = gated;
        auto& progress = child<QProgressBar>(window, "progress");
        QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(progress.value(), 1, batchTimeoutMs);
        QVERIFY2(progress.text().endsWith(shown + ".png"), qPrintable(progress.text()));
        QVERIFY(!holdsControlCharacters(progress.text()));
        gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    }

    // The failure names the missing watermark in the warning box.
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, folders);
    // Replaces the good path by one that does not exist, so the engine's error message carries the
    // odd name into the box.
    child<QLineEdit>(window, "watermarkDir_entry").setText(QDir(folders.root.path()).filePath(odd + "-logo.png"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pelmora: .+"));
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.warnings.size(), 1, batchTimeoutMs);
    const QString text = desktop.warnings.constFirst().text;
    QVERIFY2(text.contains(shown + "-logo.png"), qPrintable(text));
    QVERIFY(!holdsControlCharacters(text));
}

// A batch that ran to its end without some of its copies (a full disk) has not done its job: a
// warning names them and the cause, not the "Done!" box.
void watermarkGUITests::copiesNotWrittenMakeTheBatchFail() {
    fakeDesktop desktop;
    windowSeams seams = desktop.seams();
    // Stands in for the engine: it reports two failed copies and returns without throwing. The
    // window has to see the failure from the observer's reports alone.
    seams.runBatch = [](const directoryManager&, batchObserver& observer) {
        observer.copyNotWritten("a.jpg.png", "cannot write pictures/a.jpg.png: no space left on the disk");
        observer.copyNotWritten("sub/b.gif.png", "cannot write pictures/sub/b.gif.png: no space left on the disk");
    };
    watermarkGUI window(seams);
    window.show();
    // Any text will do, since the replaced batch reads none of the paths.
    for (const char* field : {"inputDir_entry", "watermarkDir_entry", "outputDir_entry"})
        child<QLineEdit>(window, field).setText(QStringLiteral("x"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pelmora: .+"));
    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.warnings.size(), 1, batchTimeoutMs);
    QCOMPARE(desktop.warnings.constFirst().title, QStringLiteral("Watermarking failed"));
    // Every name is listed but only the first cause is given, even though the second report came
    // with a text of its own.
    QCOMPARE(desktop.warnings.constFirst().text,
             QStringLiteral("The batch ran to its end, but these copies could not be written: a.jpg.png, "
                            "sub/b.gif.png (cannot write pictures/a.jpg.png: no space left on the disk)"));
    QVERIFY(desktop.informations.isEmpty());
}

// "old" means that the field keeps its text. Names in braces stand for full paths, which are known
// only once the temporary folder exists.
void watermarkGUITests::dropsOnTheWindowFillBaseAndWatermark_data() {
    QTest::addColumn<QStringList>("dropped");  // names under a folder holding "photos/", "more/", "logo.png", "notes.txt"
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("watermark");
    QTest::addColumn<QString>("note");  // empty: no note shown

    QTest::newRow("a folder") << QStringList{"photos"} << "photos" << "old" << "";
    QTest::newRow("a picture") << QStringList{"logo.png"} << "old" << "logo.png" << "";
    // In the order dropped: notes.txt fits neither field, photos becomes the base, logo.png the
    // watermark, more comes too late as a second folder, and the web address is not a local file.
    // That leaves 3 items out.
    QTest::newRow("several items")
        << QStringList{"notes.txt", "photos", "logo.png", "more", "https://example.com/a.png"} << "photos"
        << "logo.png" << "Taken: {photos} as the base directory, {logo.png} as the watermark; 3 other items left out";
    // The first folder dropped wins, not the first by name.
    QTest::newRow("two folders") << QStringList{"more", "photos"} << "more" << "old"
                                 << "Taken: {more} as the base directory; 1 other item left out";
    // Nothing fits, so the drop is refused as a whole and no note appears.
    QTest::newRow("no folder and no picture") << QStringList{"notes.txt"} << "old" << "old" << "";
}

void watermarkGUITests::dropsOnTheWindowFillBaseAndWatermark() {
    QFETCH(QStringList, dropped);
    QFETCH(QString, base);
    QFETCH(QString, watermark);
    QFETCH(QString, note);

    QTemporaryDir root;
    const QDir at(root.path());
    QVERIFY(at.mkdir("photos") && at.mkdir("more"));
    QImage(4, 4, QImage::Format_ARGB32).save(at.filePath("logo.png"), "PNG");
    QFile text(at.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("x") == 1);
    text.close();
    // Turns an expected name into the path the field should show, and lets "old" through as it is.
    const auto inRoot = [&](const QString& name) { return name == "old" ? name : at.filePath(name); };
    QList<QUrl> urls;
    for (const QString& name : dropped)
        urls << (name.startsWith("https:") ? QUrl(name) : QUrl::fromLocalFile(at.filePath(name)));

    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    child<QLineEdit>(window, "inputDir_entry").setText("old");
    child<QLineEdit>(window, "watermarkDir_entry").setText("old");
    QMimeData data;
    data.setUrls(urls);
    // On the window's free part, below the placed buttons.
    const QPoint free(250, 180);
    // The enter event decides whether the window accepts the drag, so it is sent first, and its
    // answer is checked below.
    QDragEnterEvent enter(free, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(free), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QApplication::sendEvent(&window, &drop);

    // Worked out from the expected fields: a drag is accepted only when at least one of the two
    // would change.
    const bool taken = base != "old" || watermark != "old";
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(child<QLineEdit>(window, "inputDir_entry").text(), inRoot(base));
    QCOMPARE(child<QLineEdit>(window, "watermarkDir_entry").text(), inRoot(watermark));
    QCOMPARE(child<QLineEdit>(window, "outputDir_entry").text(), QString());
    auto& shown = child<QLabel>(window, "dropNote");
    QCOMPARE(shown.isVisible(), !note.isEmpty());
    QString expected = note;
    expected.replace("{photos}", at.filePath("photos")).replace("{more}", at.filePath("more"));
    expected.replace("{logo.png}", at.filePath("logo.png"));
    // The full note is read from the tool tip, so the check does not depend on how much of the
    // paths the label has room for.
    if (!note.isEmpty()) QCOMPARE(shown.toolTip(), expected);
}

void watermarkGUITests::enterPressesTheFocusedButton() {
    fakeDesktop desktop;
    desktop.directoryAnswer = QStringLiteral("/chosen");
    watermarkGUI window(desktop.seams());
    window.show();
    // Keyboard focus and Alt letters need an active window. Without one, focusWidget() would be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Return and the keypad's Enter are separate keys in Qt, so each is pressed on both buttons.
    // That gives the two addresses and two choosers counted below.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&child<QPushButton>(window, "buttonDonate"), key);
        QTest::keyClick(&child<QPushButton>(window, "inputDir_button"), key);
    }
    QCOMPARE(desktop.openedAddresses.size(), 2);
    QCOMPARE(desktop.choosersAsked, QStringList({"directory", "directory"}));
    QCOMPARE(child<QLineEdit>(window, "inputDir_entry").text(), QStringLiteral("/chosen"));
    // Alt with a letter reaches the same buttons, their texts unchanged.
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(desktop.openedAddresses.size(), 3);
    // The letter belongs to the label "Output directory:", and a label cannot take the focus, so
    // its entry does.
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), &child<QWidget>(window, "outputDir_entry"));
    QCOMPARE(child<QPushButton>(window, "buttonDonate").text(), QStringLiteral("Donate!"));
}

void watermarkGUITests::altLettersAreDistinctAndUnderlinedInPlace_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("letters");  // '-' where a text gets none
    QTest::addColumn<QStringList>("marked");

    // Letters are given in the order of the texts. "Watermark directory:" finds w taken and moves
    // on to a, and "Output directory:" finds o taken and gets u.
    QTest::newRow("the window in English")
        << QStringList{"Watermark!", "Quit", "Donate!", "Options...", "Base directory:", "Watermark directory:",
                       "Output directory:"}
        << "wqdobau"
        << QStringList{"&Watermark!", "&Quit", "&Donate!", "&Options...", "&Base directory:",
                       "W&atermark directory:", "O&utput directory:"};
    // The same rule on other texts: "Basisverzeichnis:" loses b to "Beenden" and gets a, so
    // "Ausgabeverzeichnis:" has to go on to u.
    QTest::newRow("the window in German")
        << QStringList{"Markieren!", "Beenden", "Spenden!", "Optionen...", "Basisverzeichnis:", "Wasserzeichen:",
                       "Ausgabeverzeichnis:"}
        << "mbsoawu"
        << QStringList{"&Markieren!", "&Beenden", "&Spenden!", "&Optionen...", "B&asisverzeichnis:",
                       "&Wasserzeichen:", "A&usgabeverzeichnis:"};
    // "R&D" takes r, which leaves the text "r" with nothing, and digits get no letter. The text's
    // own ampersand is doubled, or Qt would read it as a mark.
    QTest::newRow("an ampersand of its own, digits, letters all taken")
        << QStringList{"R&D", "r", "d", "42"} << "r-d-" << QStringList{"&R&&D", "r", "&d", "42"};
}

// The letters follow the texts in any language, one per control, and only the painting shows
// them: text() stays the plain text.
void watermarkGUITests::altLettersAreDistinctAndUnderlinedInPlace() {
    QFETCH(QStringList, texts);
    QFETCH(QString, letters);
    QFETCH(QStringList, marked);

    const QList<QChar> picked = pickLetters(texts);
    QString got;
    // A text without a letter comes back as a null character, written here as '-' so that the
    // result keeps one sign per text.
    for (const QChar letter : picked) got += letter.isNull() ? QChar('-') : letter;
    QCOMPARE(got, letters);
    for (qsizetype i = 0; i < texts.size(); ++i) QCOMPARE(withLetterMarked(texts[i], picked[i]), marked[i]);

    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    // No ampersand may get into the texts of the real controls.
    QCOMPARE(child<QPushButton>(window, "buttonGo").text(), QStringLiteral("Watermark!"));
    QCOMPARE(child<QLabel>(window, "watermarkDir_label").text(), QStringLiteral("Watermark directory:"));
}

void watermarkGUITests::enterInAFieldStartsTheBatchOnceAllAreFilled() {
    batchFolders folders;
    folders.addPicture("a.png");
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fillFields(window, folders);
    auto& output = child<QLineEdit>(window, "outputDir_entry");
    // Cleared after fillFields(), so that exactly one field is empty and the place Enter should go
    // to is known.
    output.clear();

    // One field empty: Enter goes on to it and starts nothing.
    QTest::keyClick(&child<QLineEdit>(window, "inputDir_entry"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), &output);
    // The batch options are recorded when a batch starts, so an empty list means that none did.
    QCOMPARE(desktop.batchOptions.size(), 0);

    output.setText(folders.output);
    QTest::keyClick(&output, Qt::Key_Return);
    // With the last field filled, the same key starts the batch just as the button would.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    expectDoneBox(desktop);
    QCOMPARE(folders.written(), QStringList({"a.png"}));
}

void watermarkGUITests::doneBoxCountsTheBatchAndDetailsItsSkips_data() {
    QTest::addColumn<bool>("withSkips");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("detailsHold");

    // The two pictures are a.png and b.bmp. The one copy is the PNG made from b.bmp, which counts
    // as a copy and not as another picture.
    QTest::newRow("nothing skipped") << false << "2 pictures watermarked, 1 copy made, 0 entries skipped"
                                     << QStringList{};
    QTest::newRow("a text file and a cut JPEG")
        << true << "2 pictures watermarked, 1 copy made, 2 entries skipped"
        << QStringList{"cut.jpg: not a picture or damaged", "notes.txt: not a picture"};
}

// A name that would move the cursor or reverse the line shows escaped in the details, as it does
// on the terminal.
void watermarkGUITests::doneBoxDetailsShowNamesEscaped() {
    batchFolders folders;
    folders.addPicture("a.png");
    // Holds both kinds of character that need escaping: a control character, and U+202E, which
    // turns the direction of the text after it.
    QFile odd(QDir(folders.base).filePath(QStringLiteral("x\x1b[2J\u202e.txt")));
    QVERIFY(odd.open(QIODevice::WriteOnly) && odd.write("x") == 1);
    odd.close();
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, folders);

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    const QString details = desktop.informations.constFirst().details;
    QVERIFY2(details.contains(QStringLiteral("x\\x1b[2J\\u202e.txt: not a picture")), qPrintable(details));
    // U+202E is not a control character by category, so it is looked for separately.
    QVERIFY(!holdsControlCharacters(details) && !details.contains(QChar(0x202e)));
}

// The box keeps its title and text word for word; below them it sums the batch up, and behind
// "Show Details..." says why each skipped entry was skipped, in the engine's words.
void watermarkGUITests::doneBoxCountsTheBatchAndDetailsItsSkips() {
    QFETCH(bool, withSkips);
    QFETCH(QString, counts);
    QFETCH(QStringList, detailsHold);

    batchFolders folders;
    folders.addPicture("a.png");
    folders.addPicture("b.bmp", "BMP");
    if (withSkips) {
        QFile text(QDir(folders.base).filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
        text.close();
        // A real JPEG is written first so that the cut one starts with a genuine header. Made-up
        // bytes would be just another file that is not a picture.
        folders.addPicture("whole.jpg", "JPEG", {64, 64});
        QFile whole(QDir(folders.base).filePath("whole.jpg"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        // The whole picture must go, or it would be watermarked too and raise the count to three.
        QVERIFY(whole.remove());
        QFile cut(QDir(folders.base).filePath("cut.jpg"));
        // Keeps the first third: enough to look like a JPEG, too little to be decoded in full.
        QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(bytes.left(bytes.size() / 3)) > 0);
        cut.close();
    }
    fakeDesktop desktop;
    watermarkGUI window(desktop.seams());
    window.show();
    fillFields(window, folders);

    QTest::mouseClick(&child<QPushButton>(window, "buttonGo"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(desktop.informations.size(), 1, batchTimeoutMs);
    expectDoneBox(desktop);
    const shownBox& box = desktop.informations.constFirst();
    QCOMPARE(box.counts, counts);
    // Splitting an empty text gives one empty line, not none, so the case without skips is handled
    // apart.
    const QStringList lines = box.details.isEmpty() ? QStringList{} : box.details.split(QLatin1Char('\n'));
    // As many lines as expected entries, so a skip that nobody expected makes the test fail as
    // well.
    QCOMPARE(lines.size(), detailsHold.size());
    for (const QString& expected : detailsHold) {
        // Splits at the first ": ", so "cut.jpg: not a picture or damaged" gives the name
        // "cut.jpg" and the reason after it.
        const QString name = expected.section(QStringLiteral(": "), 0, 0);
        const QString why = expected.section(QStringLiteral(": "), 1);
        // The name and the reason must be on the same line. They may stand apart, so a line that
        // puts something between them still matches.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(name + QStringLiteral(": ") + why) ||
                   (line.contains(name) && line.contains(QStringLiteral(": ") + why));
        });
        QVERIFY2(found, qPrintable(box.details));
    }
    QVERIFY(desktop.warnings.isEmpty());
}

QTEST_MAIN(watermarkGUITests)
#include "watermarkGUI_test.moc"
