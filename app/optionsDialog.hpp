// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "presetRow.hpp"
#include "fontChoice.hpp"
#include "marginField.hpp"
#include "markLookControls.hpp"
#include "marksList.hpp"
#include "previewRenderer.hpp"
#include "publishingRows.hpp"
#include "textLookControls.hpp"
#include "watermarkOptions.hpp"
#include "windowSeams.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <functional>

namespace pelmora {

// The paths the main window holds when the dialog opens: what the preview shows.
struct previewPaths {
    std::filesystem::path baseDirectory;
    std::filesystem::path watermark;
};

// "Watermark options": placement and output settings, with a live preview of one picture of the
// base directory as the batch would make it.
class optionsDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize previewBox{400, 300};
    static constexpr int fitDefaultPercent = 30;
    static constexpr int listedPictures = 50;

    // `chooseColour` asks for the text's colour (windowSeams::chooseColour); none: the button is hidden.
    optionsDialog(const watermarkOptions& options, previewPaths paths, QWidget* parent = nullptr,
                  colourChooser chooseColour = {});

    // Offers to add picture marks, each asked of `chooseFile` (windowSeams::chooseFile).
    void setPictureChooser(std::function<QString(QWidget* parent)> chooseFile);
    watermarkOptions options() const;
    // The dialog's size for a screen whose free part, title bars and panels left out, is `room`:
    // all of it where it fits, else as much as fits with the rest scrolled.
    void fitInto(const QSize& room);
    void setOptions(const watermarkOptions& options);
    // The last preview shown, as the worker gave it.
    const previewResult& shownPreview() const { return shown; }
    // A preview is being drawn, or waits to be shown.
    bool previewRendering() const { return renderer.isRendering(); }

signals:
    void previewShown();

private:
    void buildPlacement();
    void buildSizing();
    void buildPositions();
    void buildText();
    void buildOutput();
    void buildPreview();
    void listPictures();
    void showPictureChosen();
    void optionsChanged();
    void updateEnabled();
    void showPreview(const previewResult& result);
    void pickTextColour();
    void showTextColour();
    // The chosen mark's placement as the controls show it, and shown in them.
    watermarkPlacement placementFromControls() const;
    void showPlacement(const watermarkPlacement& placement);
    // Every mark for the preview, the first with the watermark file of the main window.
    std::vector<markRequest> previewMarks() const;

    previewPaths paths;
    QVBoxLayout page;
    // The preview and settings scroll where the screen is too low for them (a laptop at scale 2).
    QScrollArea scroller;
    QWidget scrolled;
    QHBoxLayout columns;
    QVBoxLayout leftColumn;
    QVBoxLayout settingsColumn;

    QGroupBox placementGroup;
    QFormLayout placementForm;
    QVBoxLayout sizingRows;
    QHBoxLayout fitRow;
    QGridLayout positionGrid;
    QHBoxLayout opacityRow;
    QRadioButton stretch;
    QRadioButton fit;
    QSlider size;
    QLabel sizeValue;
    QButtonGroup positions;
    std::array<QToolButton, 10> positionButtons;
    marginField margin;
    QSlider opacity;
    QLabel opacityValue;
    QCheckBox tile;
    QHBoxLayout textRow;
    QPlainTextEdit text;
    fontChoice textFont;
    QToolButton textColour;
    QColor chosenColour{Qt::white};
    colourChooser chooseColour;

    marksList marks{[this] { return placementFromControls(); },
                    [this](const watermarkPlacement& placement) { showPlacement(placement); }};

    QGroupBox outputGroup;
    QFormLayout outputForm;
    QComboBox format;
    QSpinBox quality;
    QCheckBox copies;
    QCheckBox recursive;
    QCheckBox metadata;
    QCheckBox withoutGps;
    publishingRows publishing{[this] { optionsChanged(); }};
    presetRow presetChoice{*this, [this] { return options(); },
                           [this](const watermarkOptions& preset) {
                               watermarkOptions shown = preset;
                               shown.output.threads = options().output.threads;
                               setOptions(shown);
                           }};
    QCheckBox watchBase;
    QCheckBox keepGoing;

    QGroupBox previewGroup;
    QVBoxLayout previewColumn;
    QComboBox picture;
    QLabel previewImage;
    QLabel previewStatus;
    // In the preview's column: declared after it, so destroyed before it.
    markLookControls look;
    textLookControls textLook;
    QDialogButtonBox buttons;
    // What the user wants for copies while a format without copies is chosen.
    bool copiesWanted = true;
    bool settingOptions = false;
    previewResult shown;
    // Last, so it is destroyed first: it waits for the worker.
    previewRenderer renderer;
};

}  // namespace pelmora
