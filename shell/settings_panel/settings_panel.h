// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panel: the controls of every render setting (paths, placement, level,
// suffix, output quality), the preset buttons and the About label, with what keeps them:
// the settings file, the presets and the recent paths.
#pragma once

#include "engine/render_settings.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace shell {

class ClickableLabel;
class ControlPresets;
class ControlStore;
class Dialogs;
class LevelSettings;
class PathBoxes;
class PlacementDialog;
class PlacementSettings;
class RadioGroup;
class RecentPaths;

class SettingsPanel : public QGroupBox {
    Q_OBJECT
public:
    // Builds every control at its place with its first value and connects the preset
    // buttons and path boxes; the files in `programFolder` (ending with "/") are read
    // only by the start-up steps below. Boxes and dialogs go through `dialogs`.
    SettingsPanel(const QString& programFolder, Dialogs& dialogs, QWidget* parent);
    ~SettingsPanel() override;

    // The render settings as the controls show them now.
    engine::RenderSettings renderSettings() const;

    // The controls that take the keyboard, in reading order.
    QList<QWidget*> tabOrder() const;
    // The widget that takes the keyboard when a path box's list closes.
    void setFocusAfterPick(QWidget* widget);

    // Start-up and shut-down steps, run by the window in its order.
    void fillPresetMenu();    // the presets folder as it is now
    void loadRecentPaths();   // both recent lists into their boxes
    void loadSettingsFile();  // the stored controls as the last run left them
    // Writes the settings file; false when it could not be written.
    bool saveSettingsFile();

    // The suffix box gets the default suffix.
    void useDefaultSuffix();
    // An existing file or folder joins its recent list (anything else changes nothing).
    void rememberPath(const QString& path);

signals:
    // The volume slider moved to `percent` (0 to 500).
    void volumeChanged(int percent);
    // The pan slider moved to `position` (-10 to 10), or random pan was switched.
    void panChanged(int position);
    // The user picked another channel count / sample rate.
    void outputChannelsChosen();
    void outputRateChosen();
    // The About label was clicked.
    void aboutRequested();
    // A setting that moves the copies changed: the watermark file, the first insertion,
    // the repeat, keep-length, random pan, or the placement dialog's settings (its OK, a
    // preset or the settings file loaded).
    void placementChanged();

private:
    void buildControls();
    void buildQualityGroup();
    void buildLevelControls();
    void buildPlacementControls();
    void connectHandlers();
    // The store, the presets, the recent paths and the path boxes over the built controls.
    void keepInFiles();

    // Handlers of the controls.
    void raiseNegativeInsertAt();
    void applyVolume();
    void applyPan();
    void resetVolume();
    void resetPan();
    void updateFolderPerFileEnabled();
    void updateLevelNumbersEnabled();
    // "Placement…": the dialog over the settings as they are; its OK takes them.
    void openPlacementDialog();
    void takePlacementFromDialog();
    // The placement settings changed: the summary says so and the copies move.
    void applyPlacement();
    void updatePlacementSummary();

    QString programFolder_;
    Dialogs& dialogs_;
    // What keeps the controls; made once the controls exist.
    std::unique_ptr<ControlStore> store_;
    std::unique_ptr<LevelSettings> levelSettings_;
    std::unique_ptr<RecentPaths> recentPaths_;
    ControlPresets* presets_ = nullptr;
    PathBoxes* pathBoxes_ = nullptr;
    // The placement dialog's settings; its other fields are unused.
    engine::RenderSettings placement_;
    std::unique_ptr<PlacementSettings> placementSettings_;
    PlacementDialog* placementDialog_ = nullptr;  // made at its first opening

    ClickableLabel* watermarkFileLabel = nullptr;
    QComboBox* watermarkFileBox = nullptr;
    QPushButton* chooseWatermarkButton = nullptr;
    ClickableLabel* outputDirLabel = nullptr;
    QComboBox* outputDirBox = nullptr;
    QPushButton* browseOutputDirButton = nullptr;
    QCheckBox* sameDirCheck = nullptr;
    QCheckBox* folderPerFileCheck = nullptr;
    QCheckBox* insertAtCheck = nullptr;
    QSpinBox* insertAtSpin = nullptr;
    QCheckBox* repeatCheck = nullptr;
    QSpinBox* repeatSpin = nullptr;
    QCheckBox* mergeCheck = nullptr;
    QSpinBox* mergeGapSpin = nullptr;
    QCheckBox* keepLengthCheck = nullptr;
    QLabel* suffixLabel = nullptr;
    QLineEdit* suffixBox = nullptr;
    ClickableLabel* volumeLabel = nullptr;
    QSlider* volumeSlider = nullptr;
    QLabel* volumeGainLabel = nullptr;
    ClickableLabel* panLabel = nullptr;
    QSlider* panSlider = nullptr;
    QCheckBox* randomPanCheck = nullptr;
    QPushButton* placementButton = nullptr;
    QLabel* placementSummaryLabel = nullptr;
    QCheckBox* copyTagsCheck = nullptr;
    QCheckBox* limitPeaksCheck = nullptr;
    QDoubleSpinBox* limitCeilingSpin = nullptr;
    QLabel* limitCeilingUnit = nullptr;
    QCheckBox* matchTagLevelCheck = nullptr;
    QDoubleSpinBox* tagLevelSpin = nullptr;
    QLabel* tagLevelUnit = nullptr;
    QPushButton* savePresetButton = nullptr;
    QToolButton* loadPresetButton = nullptr;
    QMenu* presetMenu = nullptr;
    ClickableLabel* aboutLabel = nullptr;
    QGroupBox* qualityGroup = nullptr;
    QLabel* channelsLabel = nullptr;
    QComboBox* channelsBox = nullptr;
    QLabel* sampleRateLabel = nullptr;
    QComboBox* sampleRateBox = nullptr;
    QLabel* mp3BitrateLabel = nullptr;
    QComboBox* mp3BitrateBox = nullptr;
    QLabel* oggQualityLabel = nullptr;
    QComboBox* oggQualityBox = nullptr;
    QLabel* formatLabel = nullptr;
    RadioGroup* formatGroup = nullptr;
};

}  // namespace shell
