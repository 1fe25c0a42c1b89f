#pragma once

#include "presetRow.hpp"
#include "fontChoice.hpp"
#include "marginField.hpp"
#include "markLookControls.hpp"
#include "previewRenderer.hpp"
#include "publishingRows.hpp"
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
#include <QRadioButton>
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

    watermarkOptions options() const;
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

    previewPaths paths;
    QVBoxLayout page;
    QHBoxLayout columns;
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
    QLineEdit text;
    fontChoice textFont;
    QToolButton textColour;
    QColor chosenColour{Qt::white};
    colourChooser chooseColour;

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
    QDialogButtonBox buttons;
    // What the user wants for copies while a format without copies is chosen.
    bool copiesWanted = true;
    bool settingOptions = false;
    previewResult shown;
    // Last, so it is destroyed first: it waits for the worker.
    previewRenderer renderer;
};

}  // namespace pelmora
