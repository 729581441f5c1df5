// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the settings panel's controls at their places, runs their handlers and keeps
// them in the settings file, the presets and the recent paths.
#include "shell/settings_panel/settings_panel.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/placement_dialog.h"
#include "shell/settings_panel/control_presets.h"
#include "shell/settings_panel/control_store.h"
#include "shell/settings_panel/level_settings.h"
#include "shell/settings_panel/path_boxes.h"
#include "shell/settings_panel/placement_settings.h"
#include "shell/settings_panel/placement_summary.h"
#include "shell/settings_panel/recent_paths.h"
#include "shell/settings_panel/slider_labels.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/pick_list.h"
#include "shell/widgets/radio_group.h"

#include "engine/render_settings.h"
#include "engine/setting_lists.h"
#include "settings/stored_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace shell {

namespace {

// Gives UTF-8, the encoding that qt() reads on the way back.
std::string text(const QString& value) { return value.toStdString(); }

// The tag level the box offers first: copies clearly under the track, yet heard.
constexpr double defaultTagLevel = -16;

// Places a widget at x, y with its natural size (captions size themselves).
void placeAt(QWidget* widget, int x, int y) {
    // The size comes from the caption and font the widget has now; a later change of either needs
    // another call.
    widget->adjustSize();
    widget->move(x, y);
}

// The mark is set while nothing is connected to the box yet, so building the panel runs no
// handler.
QCheckBox* checkBox(QWidget* parent, MainControl role, const QString& caption, int x, int y, bool checked) {
    auto* box = named(new QCheckBox(caption, parent), role);
    box->setChecked(checked);
    placeAt(box, x, y);
    return box;
}

// The range must be set before the value: a new QSpinBox covers 0 to 99 and would hold a value of
// 120 at 99.
QSpinBox* numberBox(QWidget* parent, MainControl role, engine::IntRange range, int value, int x, int y,
                    const QString& accessibleName) {
    auto* spin = named(new QSpinBox(parent), role);
    spin->setRange(range.min, range.max);
    spin->setValue(value);
    spin->setGeometry(x, y, 54, 22);
    spin->setAccessibleName(accessibleName);
    return spin;
}

// A number box of one decimal over `min`..`max`, showing `value`.
QDoubleSpinBox* decimalBox(QWidget* parent, MainControl role, double min, double max, double value, int x, int y,
                           const QString& accessibleName) {
    // Decimals come first because the box rounds its range and value to them, then the range,
    // since a new box starts at 0 and would turn -16 into 0.
    auto* spin = named(new QDoubleSpinBox(parent), role);
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setGeometry(x, y, 60, 22);
    spin->setAccessibleName(accessibleName);
    return spin;
}

// A string_view need not end in a null character, so the length is passed along.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A pick list of `items` showing `current`.
template <std::size_t N>
QComboBox* pickList(QWidget* parent, MainControl role, const std::array<std::string_view, N>& items,
                    std::string_view current, int x, int y, QLabel* label) {
    // Items go in before the current one is looked up. A text that is not among them makes
    // findText return -1, and the box then shows no choice. The label must already have its
    // caption, which becomes the list's accessible name.
    auto* box = named(new PickList(parent), role);
    for (const std::string_view item : items)
        box->addItem(qt(item));
    box->setCurrentIndex(box->findText(qt(current)));
    box->setGeometry(x, y, 121, 22);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
}

// An editable path box across the settings area; `label` names it for screen readers
// and, being clickable, shows a pointing hand.
QComboBox* pathBox(QWidget* parent, MainControl role, int y, ClickableLabel* label) {
    // PathBoxes relies on the box being editable, as it watches the box's line editor for drops.
    auto* box = named(new QComboBox(parent), role);
    box->setEditable(true);
    box->setGeometry(99, y, 523, 21);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    label->setCursor(Qt::PointingHandCursor);
    return box;
}

QLabel* plainLabel(QWidget* parent, MainControl role, const QString& caption, int x, int y) {
    auto* label = named(new QLabel(caption, parent), role);
    placeAt(label, x, y);
    return label;
}

// Page Up and Page Down move by 10 on a range that ends above 100 and by 1 on a shorter one: a
// maximum of 200 gives 10, a maximum of 100 gives 1. As in numberBox, the range precedes the
// value.
QSlider* slider(QWidget* parent, MainControl role, engine::IntRange range, int value, int x, int y,
                const QString& accessibleName) {
    auto* bar = named(new QSlider(Qt::Horizontal, parent), role);
    bar->setRange(range.min, range.max);
    bar->setSingleStep(1);
    bar->setPageStep(range.max > 100 ? 10 : 1);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setValue(value);
    bar->setGeometry(x, y, 203, 20);
    bar->setAccessibleName(accessibleName);
    return bar;
}

}  // namespace

// Each control starts from a fresh RenderSettings, so the first values are the engine's and not a
// second set kept here. Positions are fixed pixels within the panel. No signal is connected yet,
// so whatever depends on another control's state is set directly.
void SettingsPanel::buildControls() {
    const engine::RenderSettings defaults;
    QWidget* area = this;

    watermarkFileLabel
        = named(new ClickableLabel(QStringLiteral("Watermark file:"), area), MainControl::watermarkFileLabel);
    placeAt(watermarkFileLabel, 12, 24);
    // The label comes before its box because pathBox reads the label's text.
    watermarkFileBox = pathBox(area, MainControl::watermarkFileBox, 20, watermarkFileLabel);
    chooseWatermarkButton = named(new QPushButton(imageListIcon(ImageIndex::add), QStringLiteral("Choose"), area),
                                  MainControl::chooseWatermarkButton);
    chooseWatermarkButton->setGeometry(631, 19, 75, 25);

    outputDirLabel = named(new ClickableLabel(QStringLiteral("Output directory:"), area), MainControl::outputDirLabel);
    placeAt(outputDirLabel, 12, 51);
    outputDirBox = pathBox(area, MainControl::outputDirBox, 47, outputDirLabel);
    browseOutputDirButton = named(new QPushButton(imageListIcon(ImageIndex::add), QStringLiteral("Browse"), area),
                                  MainControl::browseOutputDirButton);
    browseOutputDirButton->setGeometry(631, 47, 75, 25);

    sameDirCheck = checkBox(area, MainControl::sameDirCheck,
                            QStringLiteral("Output files to the same directory as original files"), 12, 75,
                            defaults.sameDirectory);
    folderPerFileCheck
        = checkBox(area, MainControl::folderPerFileCheck, QStringLiteral("Create separate folder for each file"), 430,
                   75, defaults.folderPerFile);
    // The handler that keeps this up to date runs only on later changes of the merge and
    // same-directory boxes, so the first state is set here by the same rule.
    folderPerFileCheck->setEnabled(defaults.folderPerFileOffered());

    insertAtCheck = checkBox(area, MainControl::insertAtCheck, QStringLiteral("Insert watermark at (sec)"), 12, 102,
                             defaults.insertWatermark);
    // No bounds of its own: the change handler raises negatives to the least.
    constexpr engine::IntRange anyNumber {-std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    // A negative number can be entered and is then corrected by raiseNegativeInsertAt. The spin
    // box has no caption of its own, so it borrows that of its check box for screen readers, as
    // the next two number boxes do.
    insertAtSpin
        = numberBox(area, MainControl::insertAtSpin, anyNumber, defaults.insertAt, 12, 125, insertAtCheck->text());
    repeatCheck
        = checkBox(area, MainControl::repeatCheck, QStringLiteral("Repeat after (sec)"), 167, 102, defaults.repeat);
    repeatSpin = numberBox(area, MainControl::repeatSpin, engine::repeatIntervalRange, defaults.repeatInterval, 167,
                           125, repeatCheck->text());
    mergeCheck = checkBox(area, MainControl::mergeCheck, QStringLiteral("Merge and separate tracks (sec)"), 288, 102,
                          defaults.merge);
    mergeGapSpin = numberBox(area, MainControl::mergeGapSpin, engine::mergeGapRange, defaults.mergeGap, 288, 125,
                             mergeCheck->text());

    keepLengthCheck = checkBox(area, MainControl::keepLengthCheck,
                               QStringLiteral("Keep original  length (prevent file ending with watermark tail)"), 12,
                               156, defaults.keepLength);

    suffixLabel = plainLabel(area, MainControl::suffixLabel, QStringLiteral("Output file suffix:"), 12, 183);
    suffixBox = named(new QLineEdit(QString::fromStdString(defaults.suffix), area), MainControl::suffixBox);
    suffixBox->setGeometry(104, 180, 95, 21);
    // The box is narrow for its default: take back the margin the editor keeps inside
    // its frame and set the letters a little closer, so "_WATERMARKED" shows whole.
    suffixBox->setTextMargins(-1, 0, -1, 0);
    QFont tight = suffixBox->font();
    tight.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    suffixBox->setFont(tight);
    suffixBox->setAccessibleName(suffixLabel->text());
    suffixLabel->setBuddy(suffixBox);

    volumeLabel = named(new ClickableLabel(QStringLiteral("Watermark volume: 1"), area), MainControl::volumeLabel);
    volumeLabel->setGeometry(12, 210, 131, 15);
    volumeSlider = slider(area, MainControl::volumeSlider, engine::volumeRange, defaults.volume, 143, 206,
                          QStringLiteral("Watermark volume"));
    // The volume label has no room left for the gain in dB: it shows right of the slider.
    volumeGainLabel = named(new QLabel(volumeGainText(defaults.volume), area), MainControl::volumeGainLabel);
    volumeGainLabel->setGeometry(350, 210, 58, 15);
    // The dB text stands in a separate label that is not tied to the slider, so a screen reader
    // gets it as the slider's description. applyVolume must keep the two equal.
    volumeSlider->setAccessibleDescription(volumeGainLabel->text());
    panLabel = named(new ClickableLabel(QStringLiteral("Watermark pan: Center"), area), MainControl::panLabel);
    panLabel->setGeometry(12, 235, 131, 15);
    panSlider = slider(area, MainControl::panSlider, engine::panRange, defaults.pan, 143, 232,
                       QStringLiteral("Watermark pan"));
    randomPanCheck
        = checkBox(area, MainControl::randomPanCheck, QStringLiteral("randomize pan"), 352, 232, defaults.randomPan);
    for (ClickableLabel* label : {volumeLabel, panLabel})
        label->setToolTip(QStringLiteral("Double-click to reset"));

    savePresetButton = named(new QPushButton(imageListIcon(ImageIndex::save), QStringLiteral("Save preset"), area),
                             MainControl::savePresetButton);
    savePresetButton->setGeometry(602, 107, 104, 25);
    // The menu belongs to the panel, as setMenu below does not take ownership. It has no entries
    // yet; they come with fillPresetMenu.
    presetMenu = named(new QMenu(this), MainControl::presetMenu);
    loadPresetButton = named(new QToolButton(area), MainControl::loadPresetButton);
    loadPresetButton->setText(QStringLiteral("Load preset"));
    loadPresetButton->setIcon(imageListIcon(ImageIndex::add));
    loadPresetButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    loadPresetButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu part of the split button from the keyboard, as a drop-down list opens.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::Key_F4)}) {
        // WidgetShortcut limits the keys to the moments when this button has the focus. With a
        // wider scope, F4 and Alt+Down would be taken from the drop-down lists, which open with
        // them too.
        auto* openMenu = new QShortcut(keys, loadPresetButton, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(openMenu, &QShortcut::activated, loadPresetButton, &QToolButton::showMenu);
    }
    loadPresetButton->setMenu(presetMenu);
    loadPresetButton->setGeometry(602, 138, 104, 25);

    // The "About" label keeps the preview bar's fill colour on a light chip of its own,
    // so that dark text stays readable on the dark settings area.
    aboutLabel = named(new ClickableLabel(QStringLiteral("About"), area), MainControl::aboutLabel);
    QFont bold = aboutLabel->font();
    bold.setBold(true);
    aboutLabel->setFont(bold);
    aboutLabel->setCursor(Qt::PointingHandCursor);
    keepOwnColors(aboutLabel,
                  QStringLiteral("QLabel { color: rgb(31, 63, 95); background: rgb(127, 214, 228);"
                                 " border-radius: 3px; padding: 0px 3px; }"));
    // Placed after the bold font is set, since placeAt measures the label and would cut a caption
    // measured in the normal weight.
    placeAt(aboutLabel, 912, 6);
    aboutLabel->setAccessibleName(QStringLiteral("About"));
    // A label takes no focus by default; without this the Tab key would pass over the last entry
    // of tabOrder().
    aboutLabel->setFocusPolicy(Qt::StrongFocus);

    buildLevelControls();
    buildPlacementControls();
    buildQualityGroup();
}

// "Placement…" and what it has set, in the free room right of the merge gap, level with
// the number boxes.
void SettingsPanel::buildPlacementControls() {
    // The summary label stays empty here, because its text needs renderSettings(), which reads
    // controls that are built later. The constructor fills it once everything exists.
    QWidget* area = this;
    placementButton = named(new QPushButton(QStringLiteral("Placement…"), area), MainControl::placementButton);
    placementButton->setGeometry(352, 123, 88, 25);
    placementButton->setToolTip(
        QStringLiteral("On the beat, varied gaps, several watermark files, fades, ducking and a level per copy"));
    placementSummaryLabel = named(new QLabel(area), MainControl::placementSummary);
    // updatePlacementSummary measures its text against exactly this size, 152 by 34, with word
    // wrap. A change of size needs no other edit, but wrapping has to stay on for the measure to
    // hold.
    placementSummaryLabel->setGeometry(446, 118, 152, 34);
    placementSummaryLabel->setWordWrap(true);
    placementSummaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// What an output carries beyond the mix, in the free room right of the suffix and the
// sliders: a column beside the existing rows, every other control where it was.
void SettingsPanel::buildLevelControls() {
    const engine::RenderSettings defaults;
    QWidget* area = this;
    constexpr int checkX = 410;
    constexpr int numberX = 580;
    constexpr int unitX = 646;

    // An optional without a value means that the feature is off: has_value() gives the mark of the
    // check box, and value_or() gives its number box something to show meanwhile.
    copyTagsCheck = checkBox(area, MainControl::copyTagsCheck, QStringLiteral("Copy tags and cover"), checkX, 156,
                             defaults.copyTags);
    copyTagsCheck->setToolTip(QStringLiteral("Outputs carry their source's tags and cover picture"));

    limitPeaksCheck = checkBox(area, MainControl::limitPeaksCheck, QStringLiteral("Limit peaks to"), checkX, 183,
                               defaults.limitCeiling.has_value());
    // One decimal: the highest ceiling the box shows is the one under 0 dBTP.
    limitCeilingSpin = decimalBox(area, MainControl::limitCeilingSpin, engine::minCeiling, -0.1,
                                  defaults.limitCeiling.value_or(engine::defaultCeiling), numberX, 180,
                                  QStringLiteral("Limit peaks to, dBTP"));
    limitCeilingUnit = plainLabel(area, MainControl::limitCeilingUnit, QStringLiteral("dBTP"), unitX, 183);
    limitPeaksCheck->setToolTip(QStringLiteral("A limiter keeps the mix's true peak at or under this level"));

    matchTagLevelCheck = checkBox(area, MainControl::matchTagLevelCheck, QStringLiteral("Match tag to track loudness"),
                                  checkX, 209, defaults.tagLevel.has_value());
    // With no default tag level the box shows -16, greyed out until the check box is marked, and
    // renderSettings() leaves the number out until then.
    tagLevelSpin = decimalBox(area, MainControl::tagLevelSpin, engine::minTagLevel, engine::maxTagLevel,
                              defaults.tagLevel.value_or(defaultTagLevel), numberX, 206,
                              QStringLiteral("Match tag to track loudness, LU"));
    tagLevelUnit = plainLabel(area, MainControl::tagLevelUnit, QStringLiteral("LU"), unitX, 209);
    matchTagLevelCheck->setToolTip(
        QStringLiteral("The copies' loudness this far from each track's, the volume setting on top"));
    // Needs all four level controls to exist, so it comes last. No toggled signal will do this for
    // the initial state.
    updateLevelNumbersEnabled();
}

// The controls inside are children of the group box, so their positions count from its corner and
// not from the panel's.
void SettingsPanel::buildQualityGroup() {
    const engine::RenderSettings defaults;
    qualityGroup = named(new QGroupBox(QStringLiteral("Output file quality"), this), MainControl::qualityGroup);
    qualityGroup->setGeometry(717, 18, 238, 237);
    QWidget* group = qualityGroup;

    channelsLabel = plainLabel(group, MainControl::channelsLabel, QStringLiteral("Channels"), 15, 25);
    // The channels are stored as an index and the other three lists as text. The index is turned
    // into its item here, as pickList selects by text, and must lie within channelItems.
    channelsBox
        = pickList(group, MainControl::channelsBox, engine::channelItems,
                   engine::channelItems[static_cast<std::size_t>(defaults.channelsIndex)], 15, 41, channelsLabel);
    sampleRateLabel = plainLabel(group, MainControl::sampleRateLabel, QStringLiteral("Samplerate"), 15, 73);
    sampleRateBox = pickList(group, MainControl::sampleRateBox, engine::sampleRateItems, defaults.sampleRateText, 15,
                             89, sampleRateLabel);
    mp3BitrateLabel = plainLabel(group, MainControl::mp3BitrateLabel, QStringLiteral("MP3 bitrate"), 15, 122);
    mp3BitrateBox = pickList(group, MainControl::mp3BitrateBox, engine::mp3BitrateItems, defaults.mp3BitrateText, 15,
                             138, mp3BitrateLabel);
    oggQualityLabel = plainLabel(group, MainControl::oggQualityLabel, QStringLiteral("Ogg quality"), 15, 169);
    oggQualityBox = pickList(group, MainControl::oggQualityBox, engine::oggQualityItems, defaults.oggQualityText, 15,
                             185, oggQualityLabel);

    formatLabel = plainLabel(group, MainControl::formatLabel, QStringLiteral("Output format"), 151, 25);
    // The order of the buttons has to match the values of engine::OutputFormat, because the index
    // is cast to and from that type without a table.
    formatGroup = named(
        new RadioGroup({QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("AIFF")},
                       group),
        MainControl::formatGroup);
    formatGroup->setItemIndex(static_cast<int>(defaults.outputFormat));
    formatGroup->setGeometry(151, 41, 72, 111);
    formatGroup->setAccessibleName(formatLabel->text());
}

// The order matters: handlers and file keeping need the controls, and the summary reads nearly all
// of them through renderSettings(). The recent lists are not read here; loadRecentPaths does that.
SettingsPanel::SettingsPanel(const QString& programFolder, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(parent), programFolder_(programFolder), dialogs_(dialogs) {
    setObjectName(objectNameOf(MainControl::settingsArea));
    setGeometry(0, 0, 960, 260);
    buildControls();
    connectHandlers();
    keepInFiles();
    updatePlacementSummary();
}

// Defined in this file because the owned helpers are complete types here, which deleting them
// through a unique_ptr requires.
SettingsPanel::~SettingsPanel() = default;

// Slots of one signal run in the order in which they were connected. For a negative insert time,
// raiseNegativeInsertAt thus corrects the box before placementChanged is sent. The correction is a
// change of value itself, so the signal goes out twice, both times with the corrected number in
// the box.
void SettingsPanel::connectHandlers() {
    // Check boxes, sliders and number boxes run their handler whether the user or code
    // changes them; the pick lists only on a user's choice (activated).
    connect(insertAtSpin, &QSpinBox::valueChanged, this, &SettingsPanel::raiseNegativeInsertAt);
    connect(volumeSlider, &QSlider::valueChanged, this, &SettingsPanel::applyVolume);
    connect(panSlider, &QSlider::valueChanged, this, &SettingsPanel::applyPan);
    // Switching random pan leaves the slider alone, yet the copies need new pans, so the toggle
    // runs the same handler as a move of the slider.
    connect(randomPanCheck, &QCheckBox::toggled, this, &SettingsPanel::applyPan);
    connect(volumeLabel, &ClickableLabel::doubleClicked, this, &SettingsPanel::resetVolume);
    connect(panLabel, &ClickableLabel::doubleClicked, this, &SettingsPanel::resetPan);
    connect(channelsBox, &QComboBox::activated, this, &SettingsPanel::outputChannelsChosen);
    connect(sampleRateBox, &QComboBox::activated, this, &SettingsPanel::outputRateChosen);
    // These two check boxes call for a new look at the folder-per-file rule, which
    // updateFolderPerFileEnabled takes from the settings as a whole.
    connect(mergeCheck, &QCheckBox::toggled, this, &SettingsPanel::updateFolderPerFileEnabled);
    connect(sameDirCheck, &QCheckBox::toggled, this, &SettingsPanel::updateFolderPerFileEnabled);
    connect(aboutLabel, &ClickableLabel::clicked, this, &SettingsPanel::aboutRequested);
    for (QCheckBox* check : {limitPeaksCheck, matchTagLevelCheck})
        connect(check, &QCheckBox::toggled, this, &SettingsPanel::updateLevelNumbersEnabled);
    // These settings have no handler that announces them, so they are passed on directly as
    // placementChanged. Volume and pan have signals of their own.
    for (QCheckBox* check : {insertAtCheck, repeatCheck, keepLengthCheck, randomPanCheck})
        connect(check, &QCheckBox::toggled, this, &SettingsPanel::placementChanged);
    for (QSpinBox* spin : {insertAtSpin, repeatSpin})
        connect(spin, &QSpinBox::valueChanged, this, &SettingsPanel::placementChanged);
    // Follows the text and not only a pick from the list, so typing sends the signal for each
    // changed letter, and a rebuild of the recent items can send it as well.
    connect(watermarkFileBox, &QComboBox::currentTextChanged, this, &SettingsPanel::placementChanged);
    connect(placementButton, &QPushButton::clicked, this, &SettingsPanel::openPlacementDialog);
    // The level per copy counts only with a tag level.
    connect(matchTagLevelCheck, &QCheckBox::toggled, this, &SettingsPanel::updatePlacementSummary);
}

// Must run after buildControls, since the helpers take the finished controls. Within it the order
// is fixed too: the store exists before settings are added to it, and the store and recent paths
// exist before the helpers that hold references to them.
void SettingsPanel::keepInFiles() {
    std::vector<std::string_view> names;
    for (const Component<MainControl>& component : mainWindowComponents)
        names.push_back(component.name);
    store_ = std::make_unique<ControlStore>(this, settings::settingsSection, std::move(names));
    QStringList entries;
    for (const settings::StoredEntry& entry : settings::storedEntries)
        entries << QString::fromUtf8(entry.key.data(), static_cast<qsizetype>(entry.key.size()));
    store_->appendStoredProps(entries);
    // The level controls and the placement dialog's settings under the command line's
    // keys, so a preset means the same there.
    levelSettings_ = std::make_unique<LevelSettings>(
        LevelSettings::Controls {copyTagsCheck, limitPeaksCheck, limitCeilingSpin, matchTagLevelCheck, tagLevelSpin});
    // The store gets a plain pointer; levelSettings_ keeps the ownership and has to live for as
    // long as the store may use it. The same goes for placementSettings_ below.
    store_->addKeyedSettings(levelSettings_.get());
    // PlacementSettings works on placement_ by reference and calls back only when a completed load
    // has changed it. That makes the summary and listeners follow a preset just as they follow the
    // dialog.
    placementSettings_ = std::make_unique<PlacementSettings>(placement_, [this] { applyPlacement(); });
    store_->addKeyedSettings(placementSettings_.get());

    recentPaths_ = std::make_unique<RecentPaths>(programFolder_, watermarkFileBox, outputDirBox, dialogs_, this);
    presets_ = new ControlPresets({programFolder_, *store_, *recentPaths_, dialogs_, watermarkFileBox, outputDirBox,
                                   savePresetButton, loadPresetButton, presetMenu},
                                  this);
    // Owned through the Qt parent, so it is deleted with the panel's other children, after the
    // panel's own members such as recentPaths_ are gone. Its destruction must therefore not touch
    // the reference it holds.
    pathBoxes_ = new PathBoxes({programFolder_, *recentPaths_, dialogs_, watermarkFileLabel, watermarkFileBox,
                                chooseWatermarkButton, outputDirLabel, outputDirBox, browseOutputDirButton},
                               this);
}

// Only lists the widgets and changes no focus order itself. A new control that should be reached
// with Tab belongs in this list.
QList<QWidget*> SettingsPanel::tabOrder() const {
    // The paths, the placement row by row with "Placement…" after the merge gap, the level controls row by row beside the suffix
    // and the sliders, the quality group and About.
    QList<QWidget*> order {watermarkFileBox, chooseWatermarkButton,
                           outputDirBox,     browseOutputDirButton,
                           sameDirCheck,     folderPerFileCheck,
                           insertAtCheck,    insertAtSpin,
                           repeatCheck,      repeatSpin,
                           mergeCheck,       mergeGapSpin,
                           placementButton,  savePresetButton,
                           loadPresetButton, keepLengthCheck,
                           copyTagsCheck,    suffixBox,
                           limitPeaksCheck,  limitCeilingSpin,
                           volumeSlider,     matchTagLevelCheck,
                           tagLevelSpin,     panSlider,
                           randomPanCheck,   channelsBox,
                           sampleRateBox,    mp3BitrateBox,
                           oggQualityBox};
    // The radio buttons are separate widgets, so each goes in, whatever their number.
    for (int i = 0; i < formatGroup->count(); ++i)
        order << formatGroup->button(i);
    order << aboutLabel;
    return order;
}

// Passed on to PathBoxes, which gives this widget the focus when the list of either path box
// closes.
void SettingsPanel::setFocusAfterPick(QWidget* widget) { pathBoxes_->setFocusAfterPick(widget); }

void SettingsPanel::fillPresetMenu() { presets_->fillMenu(); }

void SettingsPanel::loadRecentPaths() { recentPaths_->load(); }

// The settings file is loaded by the same routine as a preset, so a change to preset loading
// affects the start state too.
void SettingsPanel::loadSettingsFile() { presets_->loadPreset(presets_->settingsFile()); }

bool SettingsPanel::saveSettingsFile() { return presets_->saveSettingsFile(); }

// Replaces whatever suffix the box holds, an empty one included.
void SettingsPanel::useDefaultSuffix() { suffixBox->setText(QString::fromUtf8(engine::defaultSuffix)); }

// Adds to the recent lists without touching the text of a path box, unlike a choice made through
// PathBoxes.
void SettingsPanel::rememberPath(const QString& path) { recentPaths_->add(path); }

// setValue sends valueChanged again and so enters this handler a second time. The value is then no
// longer below the least, and the repetition ends there.
void SettingsPanel::raiseNegativeInsertAt() {
    if (insertAtSpin->value() < engine::minInsertAt) insertAtSpin->setValue(engine::minInsertAt);
}

// The label and the copies that exist now (a playing preview's included) follow the slider.
void SettingsPanel::applyVolume() {
    volumeLabel->setText(volumeLabelText(volumeSlider->value()));
    volumeGainLabel->setText(volumeGainText(volumeSlider->value()));
    volumeSlider->setAccessibleDescription(volumeGainLabel->text());
    // Sent after the labels are set, so a listener that looks at the panel finds them in step with
    // the slider.
    emit volumeChanged(volumeSlider->value());
}

// Random pan draws new pans for the copies; the label shows the slider's all the same.
void SettingsPanel::applyPan() {
    emit panChanged(panSlider->value());
    panLabel->setText(panLabelText(panSlider->value()));
}

// Going through the slider lets applyVolume update the labels and send the signal. When the slider
// already stands at the default nothing changes, and neither happens.
void SettingsPanel::resetVolume() { volumeSlider->setValue(engine::RenderSettings {}.volume); }

void SettingsPanel::resetPan() { panSlider->setValue(engine::RenderSettings {}.pan); }

// A folder per file is offered only as the settings' rule says; the mark stays while
// greyed out.
void SettingsPanel::updateFolderPerFileEnabled() {
    // Asks the rule of a full RenderSettings instead of repeating it here, so the panel and the
    // engine can't disagree about when a folder per file is offered.
    folderPerFileCheck->setEnabled(renderSettings().folderPerFileOffered());
}

// A number counts only while its box is checked; greyed out, it keeps its value.
void SettingsPanel::updateLevelNumbersEnabled() {
    limitCeilingSpin->setEnabled(limitPeaksCheck->isChecked());
    tagLevelSpin->setEnabled(matchTagLevelCheck->isChecked());
}

// The dialog is made at the first use and kept, so the accepted signal is connected just once;
// connecting on each opening would take the settings over several times. open() returns at once,
// and the result comes later through takePlacementFromDialog. Showing the current settings each
// time discards what a cancelled visit left in the dialog.
void SettingsPanel::openPlacementDialog() {
    if (!placementDialog_) {
        placementDialog_ = new PlacementDialog(dialogs_, programFolder_ + QStringLiteral("watermarks"), this);
        connect(placementDialog_, &QDialog::accepted, this, &SettingsPanel::takePlacementFromDialog);
    }
    placementDialog_->showSettings(renderSettings());
    placementDialog_->open();
}

// Comparing with a copy taken beforehand means that OK without a change sends no placementChanged.
void SettingsPanel::takePlacementFromDialog() {
    const engine::RenderSettings before = placement_;
    placementDialog_->applyTo(placement_);
    if (!(placement_ == before)) applyPlacement();
}

// The common end of both ways in which placement_ changes, the dialog and a loaded file. Code that
// changes placement_ elsewhere has to call this too.
void SettingsPanel::applyPlacement() {
    updatePlacementSummary();
    emit placementChanged();
}

// As many of the summary's parts as two lines hold, "…" for the rest; the whole as the tip.
void SettingsPanel::updatePlacementSummary() {
    // Built from the full settings and not from placement_ alone, because the level per copy
    // depends on the tag level, which is a control of the panel.
    const QString whole = placementSummary(renderSettings());
    const QFontMetrics metrics(placementSummaryLabel->font());
    const QRect room(QPoint(), placementSummaryLabel->size());
    // Lets the text wrap at the label's width and compares the resulting height with the label's,
    // so the number of parts shown follows the font in use.
    const auto fits = [&](const QString& text) {
        return metrics.boundingRect(room, Qt::TextWordWrap, text).height() <= room.height();
    };
    QString shown;
    // Parts are added whole, in order. If "every 8 bars from bar 1, 2 tags in turn" fits but ",
    // ducked 6 dB" no longer does, the label reads "every 8 bars from bar 1, 2 tags in turn …".
    // The loop stops there, so a later, shorter part is never shown out of turn. Without active
    // settings the label, tip and description are all empty.
    for (const QString& part : whole.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QString longer = shown.isEmpty() ? part : shown + QStringLiteral(", ") + part;
        if (!fits(longer)) {
            shown += QStringLiteral(" …");
            break;
        }
        shown = longer;
    }
    placementSummaryLabel->setText(shown);
    placementSummaryLabel->setToolTip(whole);
    placementButton->setAccessibleDescription(whole);
}

// Reads the controls afresh on each call and keeps nothing, so the result is a snapshot that later
// edits don't alter. Fields that are not set below keep their defaults.
engine::RenderSettings SettingsPanel::renderSettings() const {
    engine::RenderSettings s;
    s.insertWatermark = insertAtCheck->isChecked();
    // Holds the least even while raiseNegativeInsertAt has yet to correct the box.
    s.insertAt = std::max(engine::minInsertAt, insertAtSpin->value());
    s.repeat = repeatCheck->isChecked();
    s.repeatInterval = engine::repeatIntervalRange.clamp(repeatSpin->value());
    s.keepLength = keepLengthCheck->isChecked();
    s.volume = volumeSlider->value();
    s.pan = panSlider->value();
    s.randomPan = randomPanCheck->isChecked();
    s.watermarkFile = text(watermarkFileBox->currentText());
    const int format = formatGroup->itemIndex();
    // With no format selected, or an index outside the enumeration, the default format stays; the
    // cast is made only for an index that has been checked.
    if (format >= 0 && format < engine::outputFormatCount) s.outputFormat = static_cast<engine::OutputFormat>(format);
    s.channelsIndex = channelsBox->currentIndex();
    s.sampleRateText = text(sampleRateBox->currentText());
    s.mp3BitrateText = text(mp3BitrateBox->currentText());
    s.oggQualityText = text(oggQualityBox->currentText());
    s.suffix = text(suffixBox->text());
    s.sameDirectory = sameDirCheck->isChecked();
    s.outputDirectory = text(outputDirBox->currentText());
    s.folderPerFile = folderPerFileCheck->isChecked();
    s.merge = mergeCheck->isChecked();
    s.mergeGap = engine::mergeGapRange.clamp(mergeGapSpin->value());
    s.copyTags = copyTagsCheck->isChecked();
    // An unchecked box leaves the optional untouched, so the greyed number never reaches the
    // engine.
    if (limitPeaksCheck->isChecked()) s.limitCeiling = limitCeilingSpin->value();
    if (matchTagLevelCheck->isChecked()) s.tagLevel = tagLevelSpin->value();
    // Adds what the dialog or a loaded file has set and no control of the panel holds. It comes
    // last, so for the fields that copyPlacement covers, placement_ has the final word.
    engine::copyPlacement(placement_, s);
    return s;
}

}  // namespace shell
