// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once
// What the window's tests share: a desktop that answers from a script, folders of pictures, a
// batch held at a gate, and settings kept in a temporary folder.
#include "pelmora.hpp"
#include "watermarkGUI.hpp"
#include "watermarkOptions.hpp"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace pelmora::windowTesting {

// Options are read from and written to `folder`, never the user's own settings.
inline bool isolateSettings(const QTemporaryDir& folder) {
    if (!folder.isValid()) return false;
    QCoreApplication::setOrganizationName(QStringLiteral("pelmora-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    return QSettings().fileName().startsWith(folder.path());
}

inline constexpr int batchTimeoutMs = 30000;

// Holds the worker inside its first pictureDone until the test opens it.
class workerGate {
public:
    void holdFirstTime() {
        std::unique_lock lock(mutex);
        if (held) {
            return;
        }
        held = true;
        // Bounded, so a window that waits for its worker on the event thread fails instead of hanging.
        opened.wait_for(lock, std::chrono::seconds(20), [this] { return isOpen; });
    }
    void open() {
        {
            std::lock_guard lock(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool held = false;
    bool isOpen = false;
};

// Passes everything on to the window's observer, then waits at the gate after the first picture
// (or, with `holdAfterCopy`, after the first copy).
class gatedObserver : public batchObserver {
public:
    gatedObserver(batchObserver& inner, workerGate& gate, bool holdAfterCopy)
        : inner(inner), gate(gate), holdAfterCopy(holdAfterCopy) {}
    void conversionStarted(std::size_t entries) override { inner.conversionStarted(entries); }
    void copyStarted(const std::filesystem::path& name) override { inner.copyStarted(name); }
    void copyMade(const std::filesystem::path& source, const std::filesystem::path& copy) override {
        inner.copyMade(source, copy);
        if (holdAfterCopy) gate.holdFirstTime();
    }
    void entrySkipped(const std::filesystem::path& name, const std::string& reason) override {
        inner.entrySkipped(name, reason);
    }
    void watermarkStarted(std::size_t pictures) override { inner.watermarkStarted(pictures); }
    void pictureStarted(const std::filesystem::path& name) override { inner.pictureStarted(name); }
    void pictureDone(const std::filesystem::path& name) override {
        inner.pictureDone(name);
        gate.holdFirstTime();
    }
    bool stopRequested() override { return inner.stopRequested(); }

private:
    batchObserver& inner;
    workerGate& gate;
    bool holdAfterCopy;
};

struct shownBox {
    QString title;
    QString text;
    QString counts{};   // the Done box's line below its text
    QString details{};  // behind its "Show Details..."
};

// Stands in for the desktop: answers choosers from a script and records every box and address.
struct fakeDesktop {
    QString directoryAnswer;
    QString fileAnswer;
    QColor colourAnswer;  // invalid: the colour chooser was cancelled
    QStringList choosersAsked;
    QList<shownBox> informations;
    QList<shownBox> warnings;
    QList<QUrl> openedAddresses;
    workerGate* gate = nullptr;
    bool holdAfterFirstCopy = false;
    // Plays the user's part in a modal dialog; true accepts it. By default it cancels.
    std::function<bool(QDialog&)> dialogAction = [](QDialog&) { return false; };
    int dialogsShown = 0;
    // The settings of every batch started, as the engine got them; false: only recorded, not run.
    QList<watermarkOptions> batchOptions;
    bool runsEngine = true;
    // The question about result names held by files Pelmora did not make: the count it was asked
    // with each time, and the answer given (nothing: cancelled); or the real box, for the test to
    // answer.
    QList<std::size_t> takenNamesAsked;
    std::optional<conflictChoice> takenNamesAnswer = conflictChoice::replace;
    bool realTakenNamesBox = false;

    windowSeams seams() {
        windowSeams fake = desktopSeams();
        fake.chooseDirectory = [this](QWidget*) {
            choosersAsked << QStringLiteral("directory");
            return directoryAnswer;
        };
        fake.chooseFile = [this](QWidget*) {
            choosersAsked << QStringLiteral("file");
            return fileAnswer;
        };
        fake.showDone = [this](QWidget*, const QString& title, const QString& text, const QString& counts,
                               const QString& details) { informations.append({title, text, counts, details}); };
        fake.showWarning = [this](QWidget*, const QString& title, const QString& text) {
            warnings.append({title, text});
        };
        fake.openBrowser = [this](const QUrl& address) { openedAddresses.append(address); };
        fake.chooseColour = [this](QWidget*, const QColor&) {
            choosersAsked << QStringLiteral("colour");
            return colourAnswer;
        };
        fake.runDialog = [this](QDialog& dialog) {
            ++dialogsShown;
            return dialogAction(dialog);
        };
        const auto realQuestion = fake.askTakenNames;
        fake.askTakenNames = [this, realQuestion](QWidget* parent, std::size_t taken) {
            takenNamesAsked << taken;
            return realTakenNamesBox ? realQuestion(parent, taken) : takenNamesAnswer;
        };
        fake.runBatch = [this](const directoryManager& job, batchObserver& observer) {
            batchOptions.append({job.returnPlacement(), job.returnOutputSettings(), job.returnScope().watch});
            if (!runsEngine) {
                return;
            }
            if (gate == nullptr) {
                job.runScript(&observer);
                return;
            }
            gatedObserver gated(observer, *gate, holdAfterFirstCopy);
            job.runScript(&gated);
        };
        return fake;
    }
};

// A base folder of pictures, a watermark and an empty output folder, all in one temporary folder.
// The watermark is opaque red on its left half and clear on its right half.
struct batchFolders {
    QTemporaryDir root;
    QString base;
    QString watermark;
    QString output;

    explicit batchFolders(const QString& baseName = QStringLiteral("pictures"),
                          const QString& watermarkName = QStringLiteral("logo.png"),
                          const QString& outputName = QStringLiteral("marked")) {
        base = root.filePath(baseName);
        watermark = root.filePath(watermarkName);
        output = root.filePath(outputName);
        QDir().mkpath(base);
        QDir().mkpath(output);
        QImage logo(8, 8, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        for (int y = 0; y < logo.height(); ++y) {
            for (int x = 0; x < logo.width() / 2; ++x) {
                logo.setPixelColor(x, y, Qt::red);
            }
        }
        logo.save(watermark, "PNG");
    }

    void addPicture(const QString& name, const char* format = "PNG", QSize size = {40, 30}) const {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(QDir(base).filePath(name), format));
    }

    QStringList baseEntries() const { return QDir(base).entryList(QDir::Files | QDir::Hidden); }
    QStringList written() const { return QDir(output).entryList(QDir::Files | QDir::Hidden); }
};

template <typename T>
T& child(QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) {
        throw std::logic_error("no " + name.toStdString() + " in " + parent.objectName().toStdString());
    }
    return *found;
}

// Types the folders' three paths into the window's fields.
inline void fillFields(watermarkGUI& window, const batchFolders& folders) {
    child<QLineEdit>(window, "inputDir_entry").setText(folders.base);
    child<QLineEdit>(window, "watermarkDir_entry").setText(folders.watermark);
    child<QLineEdit>(window, "outputDir_entry").setText(folders.output);
}

// A shown window over `folders` whose batch waits at a gate after its first picture (or copy).
struct gatedWindow {
    workerGate gate;
    fakeDesktop desktop;
    watermarkGUI window{desktop.seams()};

    explicit gatedWindow(const batchFolders& folders, bool holdAfterFirstCopy = false) {
        desktop.gate = &gate;
        desktop.holdAfterFirstCopy = holdAfterFirstCopy;
        window.show();
        fillFields(window, folders);
    }
};

}  // namespace pelmora::windowTesting
