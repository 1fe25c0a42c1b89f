// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchRunner.hpp"
#include "pathEntry.hpp"
#include "underlinedLetters.hpp"
#include "watermarkOptions.hpp"
#include "windowSeams.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace pelmora {

// The maker's donation page, opened by "Donate!".
inline constexpr char donationUrl[] = "https://ko-fi.com/ostrevin";
// The program's icon, built into the program as a Qt resource.
inline constexpr char windowIconPath[] = ":/pelmora/pelmora.svg";

// A progress bar that shows our own caption verbatim: file names may hold "%v" or "%m".
class captionedProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    void setCaption(const QString& text);
    QString text() const override { return caption; }

private:
    QString caption;
};

// The one window: three path rows, three buttons, and a progress bar while a batch runs.
class watermarkGUI : public QWidget {
    Q_OBJECT

public:
    explicit watermarkGUI(windowSeams seams = desktopSeams());

    // Handlers of the buttons.
    void setInputPath();
    void setWatermarkPath();
    void setOutputPath();
    void openDonate();
    // "Options...": the watermark options dialog; what it sets is kept for later runs.
    void openOptions();
    void runScript();
    // "Stop": the batch ends after its current picture; the progress bar then says how far it got.
    void stopBatch();

protected:
    // Closing during a batch stops it after the current picture and closes once it has stopped.
    void closeEvent(QCloseEvent* event) override;
    // A drop on the window: the first folder fills the base directory, the first picture the
    // watermark. A drop onto a field is the field's own.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Enter on a focused button presses it, as Space does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One grid row: label on the left, path field on the right, "..." chooser in the middle of
    // its cell. The cell layouts give the label and field their padding.
    struct pathRow {
        pathRow(QWidget& window, QGridLayout& grid, int row, const QString& name, const QString& text);

        underlinedLabel label;
        pathEntry entry;
        QPushButton button;
        QHBoxLayout labelCell;
        QHBoxLayout entryCell;
    };

    void pressEnterInField(pathRow& row);
    void addKeyboardShortcuts();
    void showDropNote(const QString& text);
    void setPathFromChooser(const std::function<QString(QWidget*)>& chooser, pathRow& row);
    void showOptionsState();
    // The batch's answer for result names held by files Pelmora did not make: the options', or
    // the user's where the window asks; nothing when the user cancels.
    std::optional<conflictChoice> takenNamesChoice(const directoryManager& job);
    void showBatchRunning(bool running);
    void showCopiesCounted(int total);
    void showCopyStarted(const QString& name);
    void showPicturesCounted(int total);
    void showPictureStarted(const QString& name);
    void showPictureDone(const QString& name);
    void showProgressCaption(const QString& text);
    void finishBatch(const batchOutcome& outcome);
    QString stoppedCaption() const;
    static QString countsText(const batchOutcome& outcome);

    windowSeams seams;
    QGridLayout grid;
    pathRow inputDir;
    pathRow watermarkDir;
    pathRow outputDir;
    QUrl url;
    underlinedButton buttonOptions;
    underlinedButton buttonDonate;
    underlinedButton buttonGo;
    underlinedButton buttonQuit;
    captionedProgressBar progress;
    QLabel dropNote;  // in the progress bar's place: what a drop of several items took
    QRect optionsPlace;  // where "Options..." sits, beside the other placed buttons
    watermarkOptions options;

    bool batchRunning = false;
    bool closeWhenStopped = false;
    bool stopAsked = false;
    bool watermarking = false;  // past the copies, in the watermark pass
    int picturesTotal = 0;
    int picturesDone = 0;
    int copiesLookedAt = 0;
    // Last, so it is destroyed first: it waits for the worker while the widgets still exist.
    batchRunner runner;
};

}  // namespace pelmora
