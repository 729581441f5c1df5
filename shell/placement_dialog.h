// SPDX-License-Identifier: GPL-3.0-or-later
// The "Placement…" dialog: where the copies go (whole seconds or on the beat), how they
// vary, the further watermark files and their gains, each copy's shape and its level.
// It edits a copy of the settings: OK hands them over, Cancel changes nothing.
#pragma once

#include "engine/render_settings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace shell {

class Dialogs;
class MoreWatermarksEditor;

class PlacementDialog : public QDialog {
    Q_OBJECT
public:
    // Add… asks `dialogs` for files, starting in `watermarkFolder`.
    PlacementDialog(Dialogs& dialogs, const QString& watermarkFolder, QWidget* parent);
    ~PlacementDialog() override;

    // Shows the placement settings of `s`, its watermark file as the first; the level
    // section is offered only while `s` has a tag level.
    void showSettings(const engine::RenderSettings& s);
    // Sets the placement settings of `s` as the controls show them; the others stay.
    void applyTo(engine::RenderSettings& s) const;

private:
    QGroupBox* buildWhere();
    QGroupBox* buildVaried();
    QGroupBox* buildWatermarks(Dialogs& dialogs, const QString& watermarkFolder);
    QGroupBox* buildShape();
    QGroupBox* buildLevel();
    void setTabOrder();

    // A number counts only while its option is on; greyed out, it keeps its value.
    void updateNumbersEnabled();
    // Intervals and jitter are counted in bars on the beat, else in seconds.
    void updateUnits();

    QButtonGroup* whereGroup = nullptr;
    QRadioButton* secondsRadio = nullptr;
    QRadioButton* onBeatRadio = nullptr;
    QSpinBox* everyBarsSpin = nullptr;
    QSpinBox* fromBarSpin = nullptr;
    QButtonGroup* tempoGroup = nullptr;
    QRadioButton* autoTempoRadio = nullptr;
    QRadioButton* typedTempoRadio = nullptr;
    QDoubleSpinBox* bpmSpin = nullptr;
    QCheckBox* variedIntervalCheck = nullptr;
    QSpinBox* intervalMaxSpin = nullptr;
    QLabel* intervalMaxUnit = nullptr;
    QCheckBox* jitterCheck = nullptr;
    QSpinBox* jitterSpin = nullptr;
    QLabel* jitterUnit = nullptr;
    QCheckBox* endTagCheck = nullptr;
    QLabel* firstWatermarkLabel = nullptr;
    QDoubleSpinBox* firstGainSpin = nullptr;
    MoreWatermarksEditor* moreWatermarks = nullptr;
    QButtonGroup* rotationGroup = nullptr;
    QRadioButton* inTurnRadio = nullptr;
    QRadioButton* randomRotationRadio = nullptr;
    QSpinBox* fadeSpin = nullptr;
    QCheckBox* duckCheck = nullptr;
    QDoubleSpinBox* duckSpin = nullptr;
    QSpinBox* duckAttackSpin = nullptr;
    QSpinBox* duckReleaseSpin = nullptr;
    QGroupBox* levelGroup = nullptr;
    QCheckBox* perCopyLevelCheck = nullptr;
    QDoubleSpinBox* perCopyRangeSpin = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

}  // namespace shell
