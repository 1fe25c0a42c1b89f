// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The window script: builds the window, runs its handlers, and is the program's entry.
#include "watermarkGUI.hpp"

#include "displayCheck.hpp"
#include "droppedItems.hpp"
#include "equiluxTheme.hpp"
#include "optionsDialog.hpp"
#include "takenNamesQuestion.hpp"
#include "translations.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QAction>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace pelmora {
namespace {

constexpr int padding = 5;
constexpr int placedButtonsTop = 110;

// In the file-name encoding that Qt's own file functions use, so a field names the same file
// for the engine as it does for the chooser that filled it.
std::filesystem::path pathFromField(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// Columns of weight 1 share only the width left over (or missing) beyond what their widgets ask
// for, in equal parts. Qt's stretch alone would split the whole width equally and squeeze the
// entries, so each column gets its asked width plus its part as a floor.
void shareSpareWidth(QGridLayout& grid, int width) {
    std::array<int, 3> asked{};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (const QLayoutItem* item = grid.itemAtPosition(row, column)) {
                asked[column] = std::max(asked[column], item->sizeHint().width());
            }
        }
    }
    const int spare = width - (asked[0] + asked[1] + asked[2]);
    for (int column = 0; column < 3; ++column) {
        const int part = spare / 3 + (column < spare % 3 ? 1 : 0);
        grid.setColumnStretch(column, 1);
        grid.setColumnMinimumWidth(column, std::max(0, asked[column] + part));
    }
}

// The placed buttons share one width with room around the longest text; they start 100 pixels
// apart, so they stay a little narrower than that.
constexpr int buttonTextRoom = 24;
constexpr int widestPlacedButton = 92;

void placeButtons(const std::array<QPushButton*, 4>& buttons, const std::array<QPoint, 4>& corners) {
    int width = 0;
    for (const QPushButton* button : buttons) {
        width = std::max({width, button->sizeHint().width(),
                          button->fontMetrics().horizontalAdvance(button->text()) + buttonTextRoom});
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(
            QRect(corners[i], QSize(std::min(width, widestPlacedButton), buttons[i]->sizeHint().height())));
    }
}

// "Options (changed)..." is longer than the shared width allows. Rather than cut its words, the
// button then grows to the left, into the row's free part, keeping its right edge and height.
void fitOptionsText(QPushButton& button, const QRect& placed) {
    const int needed = button.fontMetrics().horizontalAdvance(button.text()) + buttonTextRoom;
    QRect box = placed;
    if (needed > placed.width()) box.setLeft(std::max(padding, placed.right() + 1 - needed));
    button.setGeometry(box);
}

}  // namespace

void captionedProgressBar::setCaption(const QString& text) {
    caption = text;
    update();
}

watermarkGUI::pathRow::pathRow(QWidget& window, QGridLayout& grid, int row, const QString& name, const QString& text)
    : label(text, &window), entry(&window), button(QStringLiteral("..."), &window) {
    label.setObjectName(name + QStringLiteral("_label"));
    entry.setObjectName(name + QStringLiteral("_entry"));
    button.setObjectName(name + QStringLiteral("_button"));

    labelCell.setContentsMargins(padding, padding, padding, padding);
    labelCell.addWidget(&label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    entryCell.setContentsMargins(padding, padding, padding, padding);
    entryCell.addWidget(&entry, 0, Qt::AlignRight | Qt::AlignVCenter);

    // Fusion makes every labelled button at least 80 pixels wide; "..." needs far less.
    const int dotsWidth = button.fontMetrics().horizontalAdvance(button.text()) + 4 * padding;
    button.setFixedWidth(std::max(dotsWidth, entry.sizeHint().height()));

    grid.addLayout(&labelCell, row, 0);
    grid.addLayout(&entryCell, row, 1);
    grid.addWidget(&button, row, 2, Qt::AlignCenter);
}

watermarkGUI::watermarkGUI(windowSeams seams)
    : seams(std::move(seams)),
      // 1. The window: size, title, resizing, column weights (the theme is the application's).
      grid(this),
      // 2.-4. The three rows.
      inputDir(*this, grid, 0, QStringLiteral("inputDir"), tr("Base directory:")),
      watermarkDir(*this, grid, 1, QStringLiteral("watermarkDir"), tr("Watermark directory:")),
      outputDir(*this, grid, 2, QStringLiteral("outputDir"), tr("Output directory:")),
      // 5. The donation page.
      url(QString::fromLatin1(donationUrl)),
      // 6. The placed buttons.
      buttonOptions(tr("Options..."), this),
      buttonDonate(tr("Donate!"), this),
      buttonGo(tr("Watermark!"), this),
      buttonQuit(tr("Quit"), this),
      progress(this),
      runner(this->seams.runBatch) {
    QPalette background = palette();
    background.setColor(QPalette::Window, equiluxBackground());
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(tr("Pelmora by Ostrevin"));
    setWindowIcon(QIcon(QString::fromLatin1(windowIconPath)));
    setFixedSize(500, 200);
    grid.setContentsMargins(0, 0, 0, 0);
    grid.setSpacing(0);
    shareSpareWidth(grid, width());
    // Rows take no spare height: they stay at the top, as on an unweighted grid.
    grid.setRowStretch(3, 1);

    connect(&inputDir.button, &QPushButton::clicked, this, &watermarkGUI::setInputPath);
    connect(&watermarkDir.button, &QPushButton::clicked, this, &watermarkGUI::setWatermarkPath);
    connect(&outputDir.button, &QPushButton::clicked, this, &watermarkGUI::setOutputPath);

    buttonOptions.setObjectName(QStringLiteral("buttonOptions"));
    buttonDonate.setObjectName(QStringLiteral("buttonDonate"));
    buttonGo.setObjectName(QStringLiteral("buttonGo"));
    buttonQuit.setObjectName(QStringLiteral("buttonQuit"));
    placeButtons({&buttonOptions, &buttonDonate, &buttonGo, &buttonQuit},
                 {QPoint(100, placedButtonsTop), QPoint(200, placedButtonsTop), QPoint(300, placedButtonsTop),
                  QPoint(400, placedButtonsTop)});
    optionsPlace = buttonOptions.geometry();
    connect(&buttonOptions, &QPushButton::clicked, this, &watermarkGUI::openOptions);
    connect(&buttonDonate, &QPushButton::clicked, this, &watermarkGUI::openDonate);
    // During a batch the same button reads "Stop".
    connect(&buttonGo, &QPushButton::clicked, this, [this] { batchRunning ? stopBatch() : runScript(); });
    connect(&buttonQuit, &QPushButton::clicked, this, &QWidget::close);

    // Below the placed buttons, as wide as the rows above; shown only while a batch runs.
    progress.setObjectName(QStringLiteral("progress"));
    const int progressTop = buttonGo.geometry().bottom() + 2 * padding;
    progress.setGeometry(padding, progressTop, buttonQuit.geometry().right() + 1 - padding,
                         progress.sizeHint().height());
    progress.setTextVisible(true);
    progress.hide();
    dropNote.setParent(this);
    dropNote.setObjectName(QStringLiteral("dropNote"));
    dropNote.setGeometry(progress.geometry());
    dropNote.hide();
    setAcceptDrops(true);
    addKeyboardShortcuts();

    QSettings settings;
    options = loadOptions(settings);
    showOptionsState();

    connect(&runner, &batchRunner::copiesCounted, this, &watermarkGUI::showCopiesCounted);
    connect(&runner, &batchRunner::copyStarted, this, &watermarkGUI::showCopyStarted);
    connect(&runner, &batchRunner::picturesCounted, this, &watermarkGUI::showPicturesCounted);
    connect(&runner, &batchRunner::pictureStarted, this, &watermarkGUI::showPictureStarted);
    connect(&runner, &batchRunner::pictureDone, this, &watermarkGUI::showPictureDone);
    connect(&runner, &batchRunner::finished, this, &watermarkGUI::finishBatch);
}

void watermarkGUI::addKeyboardShortcuts() {
    for (pathRow* row : {&inputDir, &watermarkDir, &outputDir}) {
        connect(&row->entry, &QLineEdit::returnPressed, this, [this, row] { pressEnterInField(*row); });
    }
    for (QPushButton* button : findChildren<QPushButton*>()) button->installEventFilter(this);
    // Alt with a letter of each text, underlined; the texts themselves stay as they are. The
    // buttons pick first, "Watermark!" before all, then the fields through their labels.
    struct keyed {
        QString text;
        std::function<void(QChar)> underline;
        std::function<void()> action;
    };
    const std::array<keyed, 7> keys{{
        {buttonGo.text(), [this](QChar c) { buttonGo.setUnderlined(c); }, [this] { buttonGo.click(); }},
        {buttonQuit.text(), [this](QChar c) { buttonQuit.setUnderlined(c); }, [this] { buttonQuit.click(); }},
        {buttonDonate.text(), [this](QChar c) { buttonDonate.setUnderlined(c); }, [this] { buttonDonate.click(); }},
        {buttonOptions.text(), [this](QChar c) { buttonOptions.setUnderlined(c); }, [this] { buttonOptions.click(); }},
        {inputDir.label.text(), [this](QChar c) { inputDir.label.setUnderlined(c); }, [this] { inputDir.entry.setFocus(); }},
        {watermarkDir.label.text(), [this](QChar c) { watermarkDir.label.setUnderlined(c); },
         [this] { watermarkDir.entry.setFocus(); }},
        {outputDir.label.text(), [this](QChar c) { outputDir.label.setUnderlined(c); },
         [this] { outputDir.entry.setFocus(); }},
    }};
    QStringList texts;
    for (const keyed& key : keys) texts << key.text;
    const QList<QChar> letters = pickLetters(texts);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QChar letter = letters[static_cast<qsizetype>(i)];
        if (letter.isNull()) continue;
        keys[i].underline(letter);
        connect(addAction(QString(), QKeySequence(QStringLiteral("Alt+") + letter.toUpper())), &QAction::triggered,
                this, keys[i].action);
    }
}

// Enter in a field starts the batch once all three are filled, and otherwise goes on to the
// first empty one.
void watermarkGUI::pressEnterInField(pathRow& row) {
    for (pathRow* next : {&inputDir, &watermarkDir, &outputDir}) {
        if (next->entry.text().isEmpty()) {
            if (next != &row) next->entry.setFocus();
            return;
        }
    }
    buttonGo.click();
}

bool watermarkGUI::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (button->isEnabled()) button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void watermarkGUI::dragEnterEvent(QDragEnterEvent* event) {
    if (!batchRunning && !sortDroppedItems(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void watermarkGUI::dragMoveEvent(QDragMoveEvent* event) {
    if (!batchRunning && !sortDroppedItems(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void watermarkGUI::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const droppedItems items = sortDroppedItems(urls);
    if (batchRunning || items.isEmpty()) return;
    event->acceptProposedAction();
    if (!items.folder.isEmpty()) inputDir.entry.setText(items.folder);
    if (!items.picture.isEmpty()) watermarkDir.entry.setText(items.picture);
    if (urls.size() < 2) {
        dropNote.hide();
        return;
    }
    QStringList taken;
    if (!items.folder.isEmpty()) taken << tr("%1 as the base directory").arg(items.folder);
    if (!items.picture.isEmpty()) taken << tr("%1 as the watermark").arg(items.picture);
    const QString note = tr("Taken: %1").arg(taken.join(QStringLiteral(", ")));
    showDropNote(items.leftOut == 0 ? note
                 : items.leftOut == 1
                     ? tr("%1; 1 other item left out").arg(note)
                     : tr("%1; %2 other items left out").arg(note).arg(items.leftOut));
}

void watermarkGUI::showDropNote(const QString& text) {
    dropNote.setText(dropNote.fontMetrics().elidedText(text, Qt::ElideMiddle, dropNote.width()));
    dropNote.setToolTip(text);
    dropNote.show();
}

void watermarkGUI::setInputPath() { setPathFromChooser(seams.chooseDirectory, inputDir); }

void watermarkGUI::setWatermarkPath() { setPathFromChooser(seams.chooseFile, watermarkDir); }

void watermarkGUI::setOutputPath() { setPathFromChooser(seams.chooseDirectory, outputDir); }

void watermarkGUI::setPathFromChooser(const std::function<QString(QWidget*)>& chooser, pathRow& row) {
    // A cancelled chooser answers with an empty text; the field keeps what the user had.
    if (const QString chosen = chooser(this); !chosen.isEmpty()) {
        row.entry.setText(chosen);
    }
}

void watermarkGUI::openDonate() { seams.openBrowser(url); }

void watermarkGUI::openOptions() {
    if (batchRunning) {
        return;
    }
    optionsDialog dialog(options, {pathFromField(inputDir.entry.text()), pathFromField(watermarkDir.entry.text())},
                         this, seams.chooseColour);
    dialog.setPictureChooser(seams.chooseFile);
    if (!seams.runDialog(dialog)) {
        return;
    }
    options = dialog.options();
    QSettings settings;
    saveOptions(settings, options);
    showOptionsState();
}

// Nobody should be surprised by a batch that is not the plain one.
void watermarkGUI::showOptionsState() {
    buttonOptions.setText(isDefault(options) ? tr("Options...") : tr("Options (changed)..."));
    fitOptionsText(buttonOptions, optionsPlace);
}

void watermarkGUI::runScript() {
    if (batchRunning) {
        return;
    }
    // The fields exactly as they stand: the engine reports what is wrong with them.
    const auto jobWith = [&](const outputSettings& output) {
        directoryManager made(pathFromField(inputDir.entry.text()), pathFromField(watermarkDir.entry.text()),
                              pathFromField(outputDir.entry.text()), options.placement, output);
        made.setMoreMarks(options.moreMarks);
        return made;
    };
    directoryManager job = jobWith(options.output);
    if (const std::optional<conflictChoice> choice = takenNamesChoice(job); !choice) {
        return;
    } else if (*choice != options.output.onConflict) {
        outputSettings answered = options.output;
        answered.onConflict = *choice;
        job = jobWith(answered);
    }
    if (options.watch)
        job.setScope({.shard = std::nullopt, .listedFiles = std::nullopt, .skipDone = false, .watch = true});
    showBatchRunning(true);
    runner.start(std::move(job));
}

// Asked once, before anything is written; the answer holds for this batch alone.
std::optional<conflictChoice> watermarkGUI::takenNamesChoice(const directoryManager& job) {
    if (!asksAboutTakenNames(job.returnOutputSettings())) {
        return job.returnOutputSettings().onConflict;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::size_t taken = job.heldTargets();
    QApplication::restoreOverrideCursor();
    if (taken == 0) {
        return job.returnOutputSettings().onConflict;
    }
    return seams.askTakenNames(this, taken);
}

void watermarkGUI::stopBatch() {
    if (!batchRunning) {
        return;
    }
    stopAsked = true;
    runner.requestStop();
    buttonGo.setEnabled(false);
    showProgressCaption(tr("Stopping: the finished pictures are kept..."));
}

void watermarkGUI::closeEvent(QCloseEvent* event) {
    if (!batchRunning) {
        event->accept();
        return;
    }
    closeWhenStopped = true;
    stopBatch();
    buttonDonate.setEnabled(false);
    buttonQuit.setEnabled(false);
    event->ignore();
}

void watermarkGUI::showBatchRunning(bool running) {
    batchRunning = running;
    for (pathRow* row : {&inputDir, &watermarkDir, &outputDir}) {
        row->entry.setEnabled(!running);
        row->button.setEnabled(!running);
    }
    buttonOptions.setEnabled(!running);
    buttonGo.setText(running ? tr("Stop") : tr("Watermark!"));
    buttonGo.setEnabled(true);
    if (running) {
        stopAsked = false;
        watermarking = false;
        picturesDone = 0;
        copiesLookedAt = 0;
        dropNote.hide();
        progress.setRange(0, 1);
        progress.setValue(0);
        showProgressCaption(tr("Making PNG copies of the other pictures..."));
        progress.show();
    }
}

// The conversion pass fills the bar once over the entries that may need a copy, then the
// watermark pass fills it again over the pictures.
void watermarkGUI::showCopiesCounted(int total) {
    progress.setRange(0, std::max(total, 1));
    progress.setValue(0);
}

void watermarkGUI::showCopyStarted(const QString& name) {
    progress.setValue(copiesLookedAt++);
    if (!stopAsked) {
        showProgressCaption(tr("Copying %1 of %2: %3").arg(copiesLookedAt).arg(progress.maximum()).arg(name));
    }
}

void watermarkGUI::showPicturesCounted(int total) {
    watermarking = true;
    picturesTotal = total;
    progress.setRange(0, std::max(total, 1));
    progress.setValue(0);
    if (!stopAsked) {
        showProgressCaption(tr("0 of %1").arg(total));
    }
}

void watermarkGUI::showPictureStarted(const QString& name) {
    if (!stopAsked) {
        showProgressCaption(tr("%1 of %2: %3").arg(picturesDone).arg(picturesTotal).arg(name));
    }
}

void watermarkGUI::showPictureDone(const QString& name) {
    progress.setValue(++picturesDone);
    if (!stopAsked) {
        showProgressCaption(tr("%1 of %2: %3").arg(picturesDone).arg(picturesTotal).arg(name));
    }
}

void watermarkGUI::showProgressCaption(const QString& text) {
    const int room = progress.width() - 4 * padding;
    progress.setCaption(progress.fontMetrics().elidedText(text, Qt::ElideMiddle, room));
}

void watermarkGUI::finishBatch(const batchOutcome& outcome) {
    if (outcome.result == batchOutcome::kind::failed) {
        qWarning().noquote() << "pelmora:" << outcome.message;
    }
    showBatchRunning(false);
    if (closeWhenStopped) {
        close();
        return;
    }
    if (outcome.result == batchOutcome::kind::stopped) {
        // The bar stays, saying how far the batch got, until the next one starts.
        showProgressCaption(stoppedCaption());
        return;
    }
    if (outcome.result == batchOutcome::kind::done) {
        seams.showDone(this, tr("Done!"), tr("Your pictures are now watermarked!"), countsText(outcome),
                       outcome.skips.join(QLatin1Char('\n')));
    } else {
        seams.showWarning(this, tr("Watermarking failed"), outcome.message);
    }
    progress.hide();
}

// "3 pictures watermarked, 1 copy made, 2 entries skipped", as the command line sums a batch up.
QString watermarkGUI::countsText(const batchOutcome& outcome) {
    const int skipped = static_cast<int>(outcome.skips.size());
    return tr("%1, %2, %3")
        .arg(outcome.watermarked == 1 ? tr("1 picture watermarked")
                                      : tr("%1 pictures watermarked").arg(outcome.watermarked),
             outcome.copies == 1 ? tr("1 copy made") : tr("%1 copies made").arg(outcome.copies),
             skipped == 1 ? tr("1 entry skipped") : tr("%1 entries skipped").arg(skipped));
}

QString watermarkGUI::stoppedCaption() const {
    if (!watermarking) {
        return tr("Stopped while making copies (%1 of %2 looked at); no pictures watermarked")
            .arg(copiesLookedAt)
            .arg(progress.maximum());
    }
    return tr("Stopped: %1 of %2 pictures watermarked").arg(picturesDone).arg(picturesTotal);
}

}  // namespace pelmora

#ifndef PELMORA_WINDOW_WITHOUT_MAIN
int main(int argc, char* argv[]) {
    // Without a display Qt would abort; say why and name the command line instead.
    const std::filesystem::path program = argc > 0 ? argv[0] : "pelmora";
    if (const std::string message = pelmora::missingDisplayMessage(program); !message.empty()) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    std::optional<pelmora::displayFailureGuard> displayGuard(std::in_place, program);
    QApplication application(argc, argv);
    displayGuard.reset();
    // At logout the session sends SIGTERM: a batch's temporary file goes with the process.
    pelmora::removeTemporaryFilesOnSignals();
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    // Options are kept in ~/.config/pelmora/pelmora.conf.
    QApplication::setOrganizationName(QStringLiteral("pelmora"));
    // The name of the installed .desktop file, so desktops show its icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ostrevin.Pelmora"));
    const pelmora::windowTranslations translations;
    pelmora::applyEquiluxTheme();
    pelmora::watermarkGUI window;
    window.show();
    // 7. The event loop; it returns once the window has closed.
    return QApplication::exec();
}
#endif
