// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "optionsDialog.hpp"

#include "underlinedLetters.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelmora {
namespace {

// Builds the dialog's controls, turns them into watermarkOptions and back, and keeps a preview in
// step with them. Controls report their changes to optionsChanged, which refreshes what is
// enabled, tells the marks list and requests a new preview; the result comes back to showPreview.
// setOptions fills the controls with settingOptions raised, so that optionsChanged ignores the
// signals this causes until setOptions calls it itself. options reads the controls back, the
// chosen mark coming through placementFromControls by way of the marks list. The constructor keeps
// an order: build the controls, set the options, list the pictures, then size the window.
struct positionChoice {
    watermarkPosition position;
    const char* name;  // object name after "position_"
    const char* symbol;
    // Kept untranslated, since the table is built at compile time; buildPositions passes it
    // through tr when it makes the button.
    const char* tip;
};

// The 3x3 grid row by row, then the engine's own choice below it.
constexpr std::array<positionChoice, 10> positionChoices{{
    {watermarkPosition::topLeft, "topLeft", "\u2196", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Top left")},
    {watermarkPosition::top, "top", "\u2191", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Top")},
    {watermarkPosition::topRight, "topRight", "\u2197", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Top right")},
    {watermarkPosition::left, "left", "\u2190", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Left")},
    {watermarkPosition::center, "center", "\u2022", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Centre")},
    {watermarkPosition::right, "right", "\u2192", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Right")},
    {watermarkPosition::bottomLeft, "bottomLeft", "\u2199", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Bottom left")},
    {watermarkPosition::bottom, "bottom", "\u2193", QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Bottom")},
    {watermarkPosition::bottomRight, "bottomRight", "\u2198",
     QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Bottom right")},
    {watermarkPosition::automatic, "auto", "Auto",
     QT_TRANSLATE_NOOP("pelmora::optionsDialog", "For each picture, the corner with the least detail")},
}};

// One entry of the format list. The text is only marked for translation here; buildOutput
// translates it and stores the format beside it as item data.
struct formatChoice {
    outputFormat format;
    const char* text;
};

// The order is the order shown in the list. Reading and setting go by the stored format, not by
// the row, so entries can be moved without changing what is chosen.
constexpr std::array<formatChoice, 5> formatChoices{{
    {outputFormat::png, QT_TRANSLATE_NOOP("pelmora::optionsDialog", "PNG")},
    {outputFormat::same, QT_TRANSLATE_NOOP("pelmora::optionsDialog", "Same as source")},
    {outputFormat::jpeg, QT_TRANSLATE_NOOP("pelmora::optionsDialog", "JPEG")},
    {outputFormat::webp, QT_TRANSLATE_NOOP("pelmora::optionsDialog", "WebP")},
    {outputFormat::avif, QT_TRANSLATE_NOOP("pelmora::optionsDialog", "AVIF")},
}};

// Endings of the pictures offered for the preview; the engine itself decides what opens.
const QStringList pictureNameFilters{"*.png",  "*.jpg",  "*.jpeg", "*.jpe",  "*.tif", "*.tiff", "*.webp", "*.gif",
                                     "*.bmp",  "*.heic", "*.heif", "*.avif", "*.jxl", "*.jp2",  "*.j2k",  "*.ppm",
                                     "*.pgm",  "*.pnm",  "*.tga",  "*.psd",  "*.PNG", "*.JPG",  "*.JPEG", "*.TIF",
                                     "*.TIFF", "*.WEBP", "*.GIF",  "*.BMP",  "*.HEIC"};

// The engine's rule, so that the window, the command line and the batch agree on what draws.
bool drawsInk(const QPlainTextEdit& field) { return drawsSomething(field.toPlainText().toStdString()); }

// Goes through the file system's own encoding rather than plain UTF-8, so that a name read by QDir
// leads back to the same file. Empty text gives an empty path, which stands for "no picture" in
// setPictureChooser.
std::filesystem::path pathFromText(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// The reverse of pathFromText: the path's native bytes are decoded as a file name. It relies on
// native() being a byte string.
QString textFromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// The preview with the rectangles the sized watermark covers drawn over it.
QPixmap withMarks(const previewResult& result) {
    // The marks are drawn on this pixmap, so result.image stays as the worker gave it and
    // shownPreview returns it without outlines.
    QPixmap pixmap = QPixmap::fromImage(result.image);
    if (result.marks.isEmpty()) return pixmap;
    QPainter painter(&pixmap);
    QPen pen(QColor(255, 210, 60), 1, Qt::DashLine);
    painter.setPen(pen);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height. A
    // mark 10 wide from x = 0 would be outlined at columns 0 and 10; less one, the line falls on
    // column 9, the mark's own last.
    for (const QRect& mark : result.marks) painter.drawRect(mark.adjusted(0, 0, -1, -1));
    return pixmap;
}

// What a window manager takes around a dialog: its title bar and borders, and a panel's margin.
const QSize frameRoom{16, 48};

}  // namespace

// The build functions come first, since setOptions looks through the format list and the position
// buttons they fill. The parameter `paths` is moved from in the initializer list and hides the
// member in this body, so use this->paths if the body ever needs them.
optionsDialog::optionsDialog(const watermarkOptions& options, previewPaths paths, QWidget* parent,
                             colourChooser chooseColour)
    : QDialog(parent),
      paths(std::move(paths)),
      page(this),
      buttons(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    // Has to be stored before buildPlacement runs: buildText shows or hides the colour button by
    // whether a chooser is held.
    this->chooseColour = std::move(chooseColour);
    setWindowTitle(tr("Watermark options"));
    setModal(true);
    buildPreview();
    buildPlacement();
    buildOutput();
    settingsColumn.addWidget(&placementGroup);
    settingsColumn.addWidget(&outputGroup);
    settingsColumn.addStretch(1);
    leftColumn.addWidget(&previewGroup);
    leftColumn.addStretch(1);
    columns.addLayout(&leftColumn);
    columns.addLayout(&settingsColumn, 1);
    columns.setContentsMargins(0, 0, 0, 0);
    scrolled.setLayout(&columns);
    // Below the preview, but made after the other columns: the older controls pick their Alt
    // letters first.
    textLook.setObjectName(QStringLiteral("text_look"));
    // Index 1 lies between the preview group at 0 and the stretch added after it, so the stretch
    // keeps taking the spare height at the bottom.
    leftColumn.insertWidget(1, &textLook);
    scroller.setObjectName(QStringLiteral("scroller"));
    scroller.setFrameShape(QFrame::NoFrame);
    scroller.setWidgetResizable(true);
    scroller.setWidget(&scrolled);
    page.addLayout(&presetChoice.layout());
    page.addWidget(&scroller, 1);
    // Shown above the columns, but made after them: the older controls pick their Alt letters first.
    marks.setObjectName(QStringLiteral("marks_row"));
    // The preset row is item 0 of the page and the scroller item 1. Inserting at the scroller's
    // index puts the marks between them and moves the scroller down.
    page.insertWidget(page.indexOf(&scroller), &marks);
    page.addWidget(&buttons);
    buttons.setObjectName(QStringLiteral("buttons"));
    connect(&buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons.button(QDialogButtonBox::RestoreDefaults)->setText(tr("Restore defaults"));
    for (QAbstractButton* button : buttons.buttons()) button->setIcon(QIcon());
    // Goes through setOptions with default options, so further marks are dropped as well and the
    // first mark loses its text settings. The dialog stays open and Cancel still discards the
    // change.
    connect(buttons.button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setOptions(watermarkOptions{}); });
    connect(&renderer, &previewRenderer::rendered, this, &optionsDialog::showPreview);

    // At this point the picture list is empty, so optionsChanged requests no preview. listPictures
    // then makes the first request with the options already in place.
    setOptions(options);
    listPictures();
    // Runs when all the controls are in the dialog, after their texts have been set.
    markLetters(*this);
    // The parent's screen is used where there is one, as the main window may not be on the primary
    // screen. With no screen at all the dialog keeps its natural size.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) fitInto(screen->availableGeometry().size() - frameRoom);
}

// Worked example: a page of 800x900 in a room of 1350x720 is first cut to 800x720. The height was
// cut, so a vertical scroll bar will appear; if that is 14 wide, the width becomes min(1350, 814)
// = 814.
void optionsDialog::fitInto(const QSize& room) {
    // The whole page as it would be without scrolling, then cut to the room.
    scroller.setMinimumSize(scrolled.sizeHint());
    const QSize whole = page.sizeHint();
    // The minimum was set just for measuring. Left in place, it would keep the dialog from
    // shrinking to the room.
    scroller.setMinimumSize(0, 0);
    QSize fitted = whole.boundedTo(room);
    // A vertical scroll bar takes width from the settings: give it that width where there is room.
    if (fitted.height() < whole.height())
        fitted.setWidth(std::min(room.width(), whole.width() + scroller.verticalScrollBar()->sizeHint().width()));
    resize(fitted);
}

// Form rows appear in the order they are added: size, position, margin, opacity, tile, text.
// Moving a call here moves its row. The signals are connected at the end, after ranges and texts
// are set.
void optionsDialog::buildPlacement() {
    placementGroup.setTitle(tr("Watermark"));
    placementGroup.setLayout(&placementForm);

    buildSizing();
    buildPositions();

    placementForm.addRow(tr("Margin:"), &margin);

    opacity.setOrientation(Qt::Horizontal);
    opacity.setObjectName(QStringLiteral("opacity_slider"));
    opacity.setRange(0, int(largestOpacityPercent));
    opacityValue.setObjectName(QStringLiteral("opacity_value"));
    // Reserves the width of the widest value, so the slider beside it doesn't change length as the
    // number goes from one digit to three.
    opacityValue.setMinimumWidth(opacityValue.fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    opacityRow.addWidget(&opacity, 1);
    opacityRow.addWidget(&opacityValue);
    placementForm.addRow(tr("Opacity:"), &opacityRow);

    tile.setText(tr("Tile over the whole picture"));
    tile.setObjectName(QStringLiteral("tile"));
    placementForm.addRow(QString(), &tile);

    buildText();

    connect(&margin, &marginField::changed, this, &optionsDialog::optionsChanged);
    connect(&margin, &marginField::unitChanged, &look, &markLookControls::setMarginUnit);
    connect(&opacity, &QSlider::valueChanged, this, &optionsDialog::optionsChanged);
    // Ticking the box by hand lowers a text's opacity from 100 to 40. While settingOptions is
    // raised this is skipped, so options stored with tiled text at 100 are shown as stored.
    connect(&tile, &QCheckBox::toggled, this, [this](bool tiled) {
        // Tiled text at full strength buries the picture.
        if (tiled && !settingOptions && !text.toPlainText().trimmed().isEmpty() && opacity.value() == 100) {
            // Moving the slider already runs optionsChanged once through valueChanged. The call
            // below is still needed for the cases where the opacity stays as it was.
            opacity.setValue(40);
        }
        optionsChanged();
    });
}

// Lines of text instead of the watermark file, and the colour of its glyphs.
void optionsDialog::buildText() {
    // Called from buildPlacement. Besides the text row it connects the text look controls and the
    // marks list, which are placed in the window by the constructor.
    text.setObjectName(QStringLiteral("text"));
    text.setPlaceholderText(tr("Instead of the watermark file"));
    text.setToolTip(tr("Fields fill in from each picture: {name}, {n}, {exif:Artist}, {date:%Y}..."));
    // Tab moves on to the next control instead of typing a tab into the text.
    text.setTabChangesFocus(true);
    // Room for three lines: with a line spacing of 17 the field is 3 * 17 + 12 = 63 pixels high.
    // Longer text scrolls inside it.
    text.setFixedHeight(3 * text.fontMetrics().lineSpacing() + 12);
    textColour.setObjectName(QStringLiteral("text_colour"));
    textColour.setToolTip(tr("The colour of the text"));
    textColour.setVisible(bool(chooseColour));
    textRow.addWidget(&text, 1);
    textRow.addWidget(&textFont);
    textRow.addWidget(&textColour);
    placementForm.addRow(tr("Text:"), &textRow);
    connect(&text, &QPlainTextEdit::textChanged, this, &optionsDialog::optionsChanged);
    connect(&textLook, &textLookControls::changed, this, &optionsDialog::optionsChanged);
    connect(&marks, &marksList::marksChanged, this, &optionsDialog::optionsChanged);
    connect(&textColour, &QToolButton::clicked, this, &optionsDialog::pickTextColour);
    connect(&textFont, &QComboBox::currentIndexChanged, this, &optionsDialog::optionsChanged);
}

// The two radio buttons need no button group: they end up with the same parent widget, where Qt
// makes radio buttons exclude each other. Neither is checked until showPlacement picks one.
void optionsDialog::buildSizing() {
    stretch.setText(tr("Stretch over the picture"));
    stretch.setObjectName(QStringLiteral("sizing_stretch"));
    fit.setText(tr("Fit inside"));
    fit.setObjectName(QStringLiteral("sizing_fit"));
    size.setOrientation(Qt::Horizontal);
    size.setObjectName(QStringLiteral("size_slider"));
    // Starts at 1, so a fitted size is never zero; showPlacement clamps stored sizes to match.
    size.setRange(1, int(largestSizePercent));
    size.setToolTip(tr("The largest size, keeping its shape, that fits this share of the picture's width and height"));
    sizeValue.setObjectName(QStringLiteral("size_value"));
    sizeValue.setMinimumWidth(sizeValue.fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    fitRow.addWidget(&fit);
    fitRow.addWidget(&size, 1);
    fitRow.addWidget(&sizeValue);
    sizingRows.addWidget(&stretch);
    sizingRows.addLayout(&fitRow);
    placementForm.addRow(tr("Size:"), &sizingRows);

    // A switch makes both buttons emit toggled, so optionsChanged runs twice. That does no harm,
    // as each run reads the whole state afresh.
    for (QRadioButton* button : {&stretch, &fit}) {
        connect(button, &QRadioButton::toggled, this, &optionsDialog::optionsChanged);
    }
    connect(&size, &QSlider::valueChanged, this, &optionsDialog::optionsChanged);
}

// The nine places as a 3x3 grid of arrows, the engine's own choice beside them.
void optionsDialog::buildPositions() {
    positions.setExclusive(true);
    for (std::size_t i = 0; i < positionChoices.size(); ++i) {
        const positionChoice& choice = positionChoices[i];
        QToolButton& button = positionButtons[i];
        button.setObjectName(QStringLiteral("position_") + QLatin1String(choice.name));
        button.setText(QString::fromUtf8(choice.symbol));
        button.setToolTip(tr(choice.tip));
        button.setCheckable(true);
        // Fusion's sunken look is too faint on our dark theme to tell the chosen place.
        button.setStyleSheet(
            QStringLiteral("QToolButton:checked { background-color: %1; color: white; "
                           "border: 1px solid %2; border-radius: 2px; }")
                .arg(palette().color(QPalette::Highlight).name(), palette().color(QPalette::Shadow).name()));
        // The button's id is its index in positionChoices. placementFromControls uses the checked
        // id to look the position up again, so the two must stay equal.
        positions.addButton(&button, int(i));
        if (choice.position == watermarkPosition::automatic) {
            button.setMinimumWidth(3 * button.sizeHint().height());
            // Row 0, column 3, three rows high: the button stands to the right of the whole grid.
            positionGrid.addWidget(&button, 0, 3, 3, 1);
        } else {
            button.setFixedSize(button.sizeHint().height() + 6, button.sizeHint().height() + 2);
            // Relies on the first nine entries being in grid order. "bottom" has index 7, so it
            // goes to row 7 / 3 = 2, column 7 % 3 = 1.
            positionGrid.addWidget(&button, int(i) / 3, int(i) % 3);
        }
    }
    // Column 4 holds nothing and takes the spare width, which keeps the buttons together at the
    // left.
    positionGrid.setColumnStretch(4, 1);
    placementForm.addRow(tr("Position:"), &positionGrid);

    // Changing the place toggles two buttons, the old one off and the new one on. Answering just
    // the second gives one update for each change.
    connect(&positions, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) optionsChanged();
    });
}

void optionsDialog::buildOutput() {
    outputGroup.setTitle(tr("Output"));
    outputGroup.setLayout(&outputForm);

    format.setObjectName(QStringLiteral("format"));
    // The enum value goes in as item data, so the choice can be read back whatever language the
    // text is in.
    for (const formatChoice& choice : formatChoices) format.addItem(tr(choice.text), int(choice.format));
    outputForm.addRow(tr("Format:"), &format);

    quality.setObjectName(QStringLiteral("quality"));
    quality.setRange(lowestQuality, highestQuality);
    quality.setToolTip(tr("For JPEG, WebP and AVIF results"));
    outputForm.addRow(tr("Quality:"), &quality);

    copies.setText(tr("Make PNG copies in the base directory"));
    copies.setObjectName(QStringLiteral("copies"));
    recursive.setText(tr("Include sub-folders"));
    recursive.setObjectName(QStringLiteral("recursive"));
    metadata.setText(tr("Keep metadata"));
    metadata.setObjectName(QStringLiteral("metadata"));
    metadata.setToolTip(tr("EXIF, XMP and IPTC: copyright, description, camera"));
    withoutGps.setText(tr("Leave out the GPS location"));
    withoutGps.setObjectName(QStringLiteral("metadata_noGps"));
    watchBase.setText(tr("Keep watching the base directory"));
    watchBase.setObjectName(QStringLiteral("watch"));
    watchBase.setToolTip(tr("After the batch, watermark each picture that arrives, until Stop"));
    keepGoing.setText(tr("Go on past pictures that cannot be read"));
    keepGoing.setObjectName(QStringLiteral("keepGoing"));
    keepGoing.setToolTip(tr("Each is named when the batch ends, which then counts as failed"));
    for (QCheckBox* box : {&copies, &recursive, &metadata, &withoutGps, &watchBase, &keepGoing})
        outputForm.addRow(QString(), box);

    connect(&format, &QComboBox::currentIndexChanged, this, &optionsDialog::optionsChanged);
    connect(&quality, &QSpinBox::valueChanged, this, &optionsDialog::optionsChanged);
    connect(&copies, &QCheckBox::toggled, this, [this](bool checked) {
        // Records the user's wish while the box can be used. A box disabled by another format
        // shows "off" without that being what the user wants.
        if (copies.isEnabled()) copiesWanted = checked;
        optionsChanged();
    });
    for (QCheckBox* box : {&recursive, &metadata, &withoutGps, &watchBase, &keepGoing})
        connect(box, &QCheckBox::toggled, this, &optionsDialog::optionsChanged);
    publishing.addTo(outputForm);
}

void optionsDialog::buildPreview() {
    previewGroup.setTitle(tr("Preview"));
    previewGroup.setLayout(&previewColumn);
    picture.setObjectName(QStringLiteral("preview_picture"));
    previewImage.setObjectName(QStringLiteral("preview_image"));
    // A fixed size keeps the dialog from changing its layout when a picture of another shape, or
    // none, is shown.
    previewImage.setFixedSize(previewBox);
    previewImage.setAlignment(Qt::AlignCenter);
    previewStatus.setObjectName(QStringLiteral("preview_status"));
    previewStatus.setWordWrap(true);
    // With a fixed width and word wrap a long message grows downwards and doesn't widen the
    // column.
    previewStatus.setFixedWidth(previewBox.width());
    previewColumn.addWidget(&picture);
    previewColumn.addWidget(&previewImage);
    previewColumn.addWidget(&previewStatus);
    // Beside the taller settings, below the preview: the dialog grows no taller for it.
    look.setObjectName(QStringLiteral("look"));
    previewColumn.addWidget(&look);
    connect(&look, &markLookControls::changed, this, &optionsDialog::optionsChanged);
    previewColumn.addStretch(1);
    connect(&picture, &QComboBox::currentIndexChanged, this, &optionsDialog::showPictureChosen);
}

// Called once, from the constructor, so pictures added to the directory while the dialog is open
// are not listed.
void optionsDialog::listPictures() {
    const QDir base(textFromPath(paths.baseDirectory));
    QStringList names;
    // The empty check is needed because QDir takes an empty path as the working directory, whose
    // pictures would be listed instead.
    if (!paths.baseDirectory.empty() && base.exists()) {
        names = base.entryList(pictureNameFilters, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Keeps the first names in sorted order, which also bounds the place number given to the
    // renderer.
    if (names.size() > listedPictures) names.resize(listedPictures);
    // Filling the list makes its first item current, which would run showPictureChosen by signal
    // and then again by the call at the end.
    const QSignalBlocker quiet(picture);
    picture.clear();
    picture.addItems(names);
    picture.setEnabled(!names.isEmpty());
    if (names.isEmpty()) {
        previewStatus.setText(paths.baseDirectory.empty() ? tr("Choose a base directory to see a preview.")
                                                          : tr("No pictures in the base directory to preview."));
        return;
    }
    showPictureChosen();
}

void optionsDialog::showPictureChosen() {
    const QString name = picture.currentText();
    if (name.isEmpty()) return;
    previewStatus.setText(tr("Opening %1...").arg(name));
    // {n} is the picture's place among those listed, as the batch's listing has it.
    renderer.setPicture(paths.baseDirectory / pathFromText(name), previewBox, std::size_t(picture.currentIndex()) + 1);
    // The renderer is given the picture before the marks, so that this request is for the new
    // picture and not the one before.
    renderer.request(previewMarks());
}

void optionsDialog::optionsChanged() {
    // While setOptions or showPlacement fills the controls, they hold a mixture of old and new
    // values, which must not be read back into a mark or drawn.
    if (settingOptions) return;
    updateEnabled();
    marks.controlsChanged();
    // With no picture listed there is nothing to draw on, and the status text written by
    // listPictures stays.
    if (picture.count() > 0) renderer.request(previewMarks());
}

void optionsDialog::setPictureChooser(std::function<QString(QWidget* parent)> chooseFile) {
    if (!chooseFile) return;
    // When the user cancels and chooseFile returns empty text, the path is empty too, which the
    // marks list takes as no picture.
    marks.setPictureChooser([this, chooseFile = std::move(chooseFile)] { return pathFromText(chooseFile(this)); });
}

// Built from options(), so it follows the controls as they stand and leaves out further marks that
// have neither text nor picture. The first mark takes the file from `paths`.
std::vector<markRequest> optionsDialog::previewMarks() const {
    const watermarkOptions shown = options();
    std::vector<markRequest> all{{paths.watermark, shown.placement}};
    all.insert(all.end(), shown.moreMarks.begin(), shown.moreMarks.end());
    return all;
}

void optionsDialog::updateEnabled() {
    // A watermark file stretched over the picture has no place, margin or tiling to choose; a
    // fitted file or a text has. With "Stretch" checked and no text those controls are off, and
    // typing "A" turns them on, while the size slider stays off until "Fit inside" is checked.
    const bool sized = fit.isChecked() || drawsInk(text);
    size.setEnabled(fit.isChecked());
    sizeValue.setText(tr("%1 %").arg(size.value()));
    tile.setEnabled(sized);
    // Tiles cover the whole picture, so a single place means nothing for them. The checked button
    // stays checked for when tiling is turned off.
    for (QToolButton& button : positionButtons) button.setEnabled(sized && !tile.isChecked());
    look.updateEnabled(sized, tile.isChecked());
    margin.setEnabled(sized);
    textColour.setEnabled(drawsInk(text) && textLook.usesGivenColour());
    textFont.setEnabled(drawsInk(text));
    textLook.updateEnabled(drawsInk(text));
    opacityValue.setText(tr("%1 %").arg(opacity.value()));

    const auto chosen = outputFormat(format.currentData().toInt());
    quality.setEnabled(chosen != outputFormat::png);
    const bool copiesPossible = chosen == outputFormat::png;
    if (copies.isEnabled() != copiesPossible) {
        // Other formats are written straight from the sources: the box shows that, and keeps the wish.
        const QSignalBlocker quiet(copies);
        copies.setEnabled(copiesPossible);
        // Example: PNG with copies ticked, then JPEG: the box is cleared and disabled,
        // copiesWanted stays true. Back to PNG, the box is enabled and ticked again.
        copies.setChecked(copiesPossible && copiesWanted);
    }
    withoutGps.setEnabled(metadata.isChecked());
}

watermarkPlacement optionsDialog::placementFromControls() const {
    watermarkPlacement placement;
    // An unset size is how a placement says "stretch", so nothing is written in that case.
    if (fit.isChecked()) placement.size = size.value();
    const int position = positions.checkedId();
    // checkedId is -1 when no button is checked; the placement then keeps its default position.
    if (position >= 0) placement.position = positionChoices[std::size_t(position)].position;
    placement.margin = margin.value();
    placement.marginInPixels = margin.inPixels();
    placement.opacity = opacity.value();
    // A text that draws nothing (spaces, joiners alone) leaves the watermark file in use.
    if (drawsInk(text)) placement.text = text.toPlainText().toStdString();
    // The colour belongs to the text: without one it stays the default, so nothing reads as changed.
    if (placement.isText()) {
        placement.font = textFont.fontName();
        placement.colour = {std::uint8_t(chosenColour.red()), std::uint8_t(chosenColour.green()),
                            std::uint8_t(chosenColour.blue())};
    }
    // Comes after the size and the text are filled in, since sizeInEffect is asked of the
    // placement itself. A tick left on a disabled box isn't passed on when no size is in effect.
    placement.tile = tile.isChecked() && placement.sizeInEffect().has_value();
    look.applyTo(placement);
    textLook.applyTo(placement);
    return placement;
}

// Runs inside setOptions, with the flag already raised, and also when another mark is chosen, with
// the flag down. Putting the former value back lets both work: a plain "false" here would end
// setOptions' quiet period halfway.
void optionsDialog::showPlacement(const watermarkPlacement& placement) {
    const bool wasSetting = std::exchange(settingOptions, true);
    (placement.size ? fit : stretch).setChecked(true);
    // The slider holds whole percents: 62.5 becomes 63 and 0.4 is raised to 1, and those are the
    // values read back later. For a stretched mark the slider waits at the default, ready for a
    // switch to "Fit inside".
    size.setValue(placement.size ? int(std::lround(std::clamp(*placement.size, 1.0, 100.0))) : fitDefaultPercent);
    for (std::size_t i = 0; i < positionChoices.size(); ++i) {
        if (positionChoices[i].position == placement.position) positionButtons[i].setChecked(true);
    }
    margin.setMargin(placement.margin, placement.marginInPixels);
    opacity.setValue(int(std::lround(placement.opacity)));
    tile.setChecked(placement.tile);
    look.setFrom(placement);
    textLook.setFrom(placement);
    text.setPlainText(QString::fromStdString(placement.text));
    textFont.setFontName(placement.font);
    chosenColour = QColor(placement.colour[0], placement.colour[1], placement.colour[2]);
    showTextColour();
    settingOptions = wasSetting;
    // Within setOptions this is left to its closing optionsChanged, when the output controls are
    // set too. No preview is requested from here.
    if (!settingOptions) updateEnabled();
}

watermarkOptions optionsDialog::options() const {
    watermarkOptions options;
    std::vector<markRequest> all = marks.marks();
    // Needs at least one mark in the list, which setOptions provides by putting the first one in
    // itself.
    options.placement = all[0].placement;
    // A further mark left with neither a text nor a picture lays nothing on.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i].placement.isText() || !all[i].watermarkdir.empty()) options.moreMarks.push_back(std::move(all[i]));

    outputSettings& output = options.output;
    output.format = outputFormat(format.currentData().toInt());
    output.quality = quality.value();
    // Taken from the wish and not from the box, which reads "off" whenever a format other than PNG
    // is chosen.
    output.copies = copiesWanted;
    output.recursive = recursive.isChecked();
    output.keepGoing = keepGoing.isChecked();
    // The metadata box decides first: with it off, a tick left on the disabled GPS box has no
    // effect.
    output.metadata = !metadata.isChecked()    ? metadataKeeping::off
                      : withoutGps.isChecked() ? metadataKeeping::noGps
                                               : metadataKeeping::all;
    publishing.readInto(output);
    options.watch = watchBase.isChecked();
    return options;
}

// Replaces everything shown, including the list of marks. Marks go in first, and the first of them
// is given the main window's watermark file, as in previewMarks.
void optionsDialog::setOptions(const watermarkOptions& options) {
    settingOptions = true;
    std::vector<markRequest> all{{paths.watermark, options.placement}};
    all.insert(all.end(), options.moreMarks.begin(), options.moreMarks.end());
    marks.setMarks(std::move(all));

    const outputSettings& output = options.output;
    // A format that isn't in the list matches no item and leaves the current choice as it is.
    for (int i = 0; i < format.count(); ++i) {
        if (outputFormat(format.itemData(i).toInt()) == output.format) format.setCurrentIndex(i);
    }
    quality.setValue(output.quality);
    copiesWanted = output.copies;
    // Enabling the box first matters when the format is not PNG: updateEnabled changes the box
    // when its enabled state differs from what it should be. Were it still disabled, the tick set
    // on the next line would stay visible.
    copies.setEnabled(true);
    copies.setChecked(output.copies);
    recursive.setChecked(output.recursive);
    keepGoing.setChecked(output.keepGoing);
    // noGps ticks both boxes, `all` just this one, and `off` neither, which options() turns back
    // into the same three values.
    metadata.setChecked(output.metadata != metadataKeeping::off);
    withoutGps.setChecked(output.metadata == metadataKeeping::noGps);
    publishing.show(output);
    watchBase.setChecked(options.watch);
    // Must come before the call below, which returns at once while the flag is raised.
    settingOptions = false;
    optionsChanged();
}

void optionsDialog::pickTextColour() {
    const QColor picked = chooseColour ? chooseColour(this, chosenColour) : QColor();
    // An invalid colour means that there is no chooser or that it gave none; the colour in use is
    // kept.
    if (!picked.isValid()) return;
    chosenColour = picked;
    showTextColour();
    optionsChanged();
}

// The button is a swatch of the colour.
void optionsDialog::showTextColour() {
    // The icon doesn't follow chosenColour by itself, so this has to be called after each change
    // to it, as showPlacement and pickTextColour do.
    QPixmap swatch(14, 14);
    swatch.fill(chosenColour);
    textColour.setIcon(QIcon(swatch));
}

void optionsDialog::showPreview(const previewResult& result) {
    // Stored before previewShown is emitted, so a receiver that calls shownPreview gets this
    // result.
    shown = result;
    if (result.image.isNull()) {
        previewImage.clear();
        previewStatus.setText(result.problem);
    } else {
        previewImage.setPixmap(withMarks(result));
        // The text is set for a good picture as well: an empty problem clears the "Opening..."
        // message.
        previewStatus.setText(result.problem);
    }
    // Sent for a failed preview too, so a receiver has to look at the result to tell the two
    // apart.
    emit previewShown();
}

}  // namespace pelmora
