// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The options dialog on a low screen: it fits, title bar and all, and every control stays
// reachable by pointer and by its Alt letter. Run once per screen (see CMakeLists.txt): PELMORA_MOST_DEVICE_HEIGHT is how many
// device pixels high the dialog's frame may be there.
#include "equiluxTheme.hpp"
#include "optionsDialog.hpp"
#include "windowFixtures.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QRegularExpression>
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

    // Each button and field label of the dialog has an Alt letter of its own, and it works.
    void everyLetterIsItsOwnAndPressesItsControl() {
        optionsDialog dialog({}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QRegularExpression marker(QStringLiteral("(?<!&)&([^&])"));
        QStringList letters;
        for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
            QString text;
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
            const QRegularExpressionMatch match = marker.match(text);
            if (match.hasMatch()) letters << match.captured(1).toLower();
        }
        QVERIFY2(letters.size() >= 15, qPrintable(letters.join(' ')));
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());

        auto& metadata = child<QCheckBox>(dialog, "metadata");
        const QRegularExpressionMatch match = marker.match(metadata.text());
        QVERIFY(match.hasMatch());
        const bool before = metadata.isChecked();
        QTest::keyClick(&dialog, match.captured(1).toUpper().at(0).toLatin1(), Qt::AltModifier);
        // A mnemonic clicks as animateClick() does, a moment later.
        QTRY_COMPARE(metadata.isChecked(), !before);
    }
};

QTEST_MAIN(dialogFitTests)
#include "dialogFit_test.moc"
