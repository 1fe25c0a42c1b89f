// Presets from the window: saved in the options dialog, listed, renamed, deleted, chosen again,
// and read by pelmora-cli --preset to the very bytes the same options typed give.
#include "optionsDialog.hpp"
#include "windowFixtures.hpp"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace pelmora;
using namespace pelmora::windowTesting;

namespace {

// Answers the next name question with `name`, once it is shown.
void answerName(const QString& name) {
    QTimer::singleShot(0, [name] {
        auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!ask || ask->objectName() != QLatin1String("presetName")) return;
        ask->setTextValue(name);
        ask->accept();
    });
}

QStringList listed(optionsDialog& dialog) {
    QStringList names;
    auto& box = child<QComboBox>(dialog, "presets");
    for (int i = 1; i < box.count(); ++i) names << box.itemText(i);
    return names;
}

int runCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(PELMORA_CLI_PATH), arguments);
    cli.waitForFinished(60000);
    return cli.exitCode();
}

QByteArray bytesOf(const QString& file) {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("missing");
}

}  // namespace

class presetsTests : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void savedRenamedDeletedAndChosen();
    void theCommandLineReadsWhatTheWindowSaved();
};

void presetsTests::savedRenamedDeletedAndChosen() {
    optionsDialog dialog({}, {});
    child<QSpinBox>(dialog, "quality").setValue(61);
    answerName(QStringLiteral("Print proof"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_save"), Qt::LeftButton);
    QCOMPARE(listed(dialog), QStringList{"Print proof"});
    answerName(QStringLiteral("Proof"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_rename"), Qt::LeftButton);
    QCOMPARE(listed(dialog), QStringList{"Proof"});
    QVERIFY(QFile::exists(config.filePath("pelmora/presets/Proof.toml")));

    // Chosen again in a new dialog, it fills every control.
    optionsDialog again({}, {});
    auto& box = child<QComboBox>(again, "presets");
    box.setCurrentIndex(1);
    emit box.activated(1);
    QCOMPARE(again.options().output.quality, 61);

    QTest::mouseClick(&child<QPushButton>(again, "preset_delete"), Qt::LeftButton);
    QVERIFY(listed(again).isEmpty());
    QVERIFY(!QFile::exists(config.filePath("pelmora/presets/Proof.toml")));
}

void presetsTests::theCommandLineReadsWhatTheWindowSaved() {
    QTemporaryDir folders;
    const QString base = folders.filePath("base"), viaPreset = folders.filePath("a"), typed = folders.filePath("b");
    for (const QString& folder : {base, viaPreset, typed}) QVERIFY(QDir().mkpath(folder));
    QImage photo(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    QVERIFY(photo.save(base + "/photo.jpg", "JPEG"));

    optionsDialog dialog({}, {});
    child<QRadioButton>(dialog, "sizing_fit").setChecked(true);
    child<QSlider>(dialog, "size_slider").setValue(40);
    QTest::mouseClick(&child<QToolButton>(dialog, "position_bottomRight"), Qt::LeftButton);
    child<QPlainTextEdit>(dialog, "text").setPlainText(QStringLiteral("Ostrevin"));
    child<QComboBox>(dialog, "format").setCurrentIndex(child<QComboBox>(dialog, "format").findText("WebP"));
    child<QSpinBox>(dialog, "quality").setValue(70);
    child<QSpinBox>(dialog, "maxSize").setValue(150);
    child<QCheckBox>(dialog, "sharpen").setChecked(true);
    child<QLineEdit>(dialog, "namePattern").setText(QStringLiteral("{stem}-{width}.{ext}"));
    answerName(QStringLiteral("Web gallery"));
    QTest::mouseClick(&child<QPushButton>(dialog, "preset_save"), Qt::LeftButton);

    QCOMPARE(runCli({"--preset", "Web gallery", base, viaPreset}), 0);
    QCOMPARE(runCli({"--size", "40", "--position", "bottom-right", "--text", "Ostrevin", "--format", "webp",
                     "--quality", "70", "--max-size", "150", "--sharpen", "--name", "{stem}-{width}.{ext}", base,
                     typed}),
             0);
    const QByteArray written = bytesOf(viaPreset + "/photo-150.webp");
    QVERIFY(written.startsWith("RIFF"));
    QCOMPARE(written, bytesOf(typed + "/photo-150.webp"));
    // Typed options win over the preset's.
    QCOMPARE(runCli({"--preset", "Web gallery", "--max-size", "100", base, viaPreset}), 0);
    QVERIFY(QFile::exists(viaPreset + "/photo-100.webp"));
}

QTEST_MAIN(presetsTests)
#include "presets_test.moc"
