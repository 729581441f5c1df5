// The settings controls' handlers, and the render settings value filled from the controls
// for the engine before each use.
#include "shell/main_window.h"

#include "shell/settings_panel/slider_labels.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace shell {

namespace {
std::string text(const QString& value) { return value.toStdString(); }
}  // namespace

void MainWindow::connectSettingsHandlers() {
    // Check boxes, sliders and number boxes run their handler whether the user or code
    // changes them; the pick lists only on a user's choice (activated).
    connect(insertAtSpin, &QSpinBox::valueChanged, this, &MainWindow::raiseNegativeInsertAt);
    connect(volumeSlider, &QSlider::valueChanged, this, &MainWindow::applyVolume);
    connect(panSlider, &QSlider::valueChanged, this, &MainWindow::applyPan);
    connect(randomPanCheck, &QCheckBox::toggled, this, &MainWindow::applyPan);
    connect(volumeLabel, &ClickableLabel::doubleClicked, this, &MainWindow::resetVolume);
    connect(panLabel, &ClickableLabel::doubleClicked, this, &MainWindow::resetPan);
    connect(channelsBox, &QComboBox::activated, this, [this] { renderWithCurrentSettings().deriveOutputChannels(); });
    connect(sampleRateBox, &QComboBox::activated, this, [this] { renderWithCurrentSettings().deriveOutputRate(); });
    connect(mergeCheck, &QCheckBox::toggled, this, &MainWindow::updateFolderPerFileEnabled);
    connect(sameDirCheck, &QCheckBox::toggled, this, &MainWindow::updateFolderPerFileEnabled);
    connect(aboutLabel, &ClickableLabel::clicked, this, &MainWindow::showAbout);
    connect(aboutPicture, &ClickableLabel::clicked, this, &MainWindow::showAbout);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::showAbout);
}

void MainWindow::raiseNegativeInsertAt() {
    if (insertAtSpin->value() < engine::minInsertAt) insertAtSpin->setValue(engine::minInsertAt);
}

// The label and the copies that exist now (a playing preview's included) follow the slider.
void MainWindow::applyVolume() {
    volumeLabel->setText(volumeLabelText(volumeSlider->value()));
    render_->watermark().setCopyVolume(volumeSlider->value());
}

// Random pan draws new pans for the copies; the label shows the slider's all the same.
void MainWindow::applyPan() {
    renderWithCurrentSettings().watermark().setCopyPan(panSlider->value());
    panLabel->setText(panLabelText(panSlider->value()));
}

void MainWindow::resetVolume() { volumeSlider->setValue(engine::RenderSettings {}.volume); }

void MainWindow::resetPan() { panSlider->setValue(engine::RenderSettings {}.pan); }

// A folder per file is offered only as the settings' rule says; the mark stays while
// greyed out.
void MainWindow::updateFolderPerFileEnabled() {
    folderPerFileCheck->setEnabled(settingsFromControls().folderPerFileOffered());
}

engine::RenderSettings MainWindow::settingsFromControls() const {
    engine::RenderSettings s;
    s.insertWatermark = insertAtCheck->isChecked();
    s.insertAt = std::max(engine::minInsertAt, insertAtSpin->value());
    s.repeat = repeatCheck->isChecked();
    s.repeatInterval = engine::repeatIntervalRange.clamp(repeatSpin->value());
    s.keepLength = keepLengthCheck->isChecked();
    s.volume = volumeSlider->value();
    s.pan = panSlider->value();
    s.randomPan = randomPanCheck->isChecked();
    s.watermarkFile = text(watermarkFileBox->currentText());
    const int format = formatGroup->itemIndex();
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
    return s;
}

engine::FileRender& MainWindow::renderWithCurrentSettings() {
    render_->setSettings(settingsFromControls());
    return *render_;
}

}  // namespace shell
