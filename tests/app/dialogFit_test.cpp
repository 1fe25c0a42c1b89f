// The options dialog on a low screen: it fits, title bar and all, and every control stays
// reachable. Run once per screen (see CMakeLists.txt): PELMORA_MOST_DEVICE_HEIGHT is how many
// device pixels high the dialog's frame may be there.
#include "equiluxTheme.hpp"
#include "optionsDialog.hpp"
#include "windowFixtures.hpp"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// A title bar as window managers draw it, in logical pixels.
constexpr int titleBar = 24;

}  // namespace

class dialogFitTests : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder;

private slots:
    void initTestCase() {
        applyEquiluxTheme();
        QVERIFY(isolateSettings(settingsFolder));
    }

    void dialogFitsTheScreenWithEveryControlReachable() {
        const int mostDeviceHeight = qEnvironmentVariableIntValue("PELMORA_MOST_DEVICE_HEIGHT");
        QVERIFY2(mostDeviceHeight > 0, "PELMORA_MOST_DEVICE_HEIGHT is not set");
        batchFolders folders;
        folders.addPicture("a.png", "PNG", {400, 300});
        optionsDialog dialog({}, {folders.base.toStdString(), folders.watermark.toStdString()});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const QScreen& screen = *dialog.screen();
        const qreal scale = screen.devicePixelRatio();
        const QSize device = QSize(dialog.width(), dialog.height() + titleBar) * scale;
        qInfo("screen %dx%d at scale %g, dialog frame %dx%d device pixels", screen.geometry().width(),
              screen.geometry().height(), scale, device.width(), device.height());
        QVERIFY(device.width() <= screen.geometry().width() * scale);
        QVERIFY(device.height() <= mostDeviceHeight);

        // OK and Cancel are on the dialog, not below its edge.
        auto& buttons = child<QDialogButtonBox>(dialog, "buttons");
        for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
            const QPushButton& button = *buttons.button(which);
            QVERIFY(button.isVisible());
            QVERIFY(dialog.rect().contains(QRect(button.mapTo(&dialog, QPoint(0, 0)), button.size())));
        }
        // What does not fit scrolls, squeezed nowhere: the scrolled page keeps the height it asks for.
        auto& scroller = child<QScrollArea>(dialog, "scroller");
        QVERIFY(scroller.widget()->height() >= scroller.widget()->sizeHint().height());
        QVERIFY(scroller.widget()->width() >= scroller.widget()->minimumSizeHint().width());
        const bool scrolls = scroller.verticalScrollBar()->isVisible();
        QCOMPARE(scrolls, scroller.widget()->height() > scroller.viewport()->height());
        QVERIFY(!scroller.horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(dialogFitTests)
#include "dialogFit_test.moc"
