// The settings controls' handlers and the engine's view of the settings: every value
// is read from its control at the moment the engine asks.
#include "shell/main_window.h"

#include "shell/clickable_label.h"
#include "shell/radio_group.h"
#include "shell/slider_labels.h"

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
    connect(channelsBox, &QComboBox::activated, this, [this] { engine_->deriveOutputChannels(); });
    connect(sampleRateBox, &QComboBox::activated, this, [this] { engine_->deriveOutputRate(); });
    connect(mergeCheck, &QCheckBox::toggled, this, &MainWindow::updateFolderPerFileEnabled);
    connect(sameDirCheck, &QCheckBox::toggled, this, &MainWindow::updateFolderPerFileEnabled);
    connect(aboutLabel, &ClickableLabel::clicked, this, &MainWindow::showAbout);
    connect(aboutPicture, &ClickableLabel::clicked, this, &MainWindow::showAbout);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::showAbout);
}

void MainWindow::raiseNegativeInsertAt() {
    if (insertAtSpin->value() < 0) insertAtSpin->setValue(0);
}

// The label and the copies that exist now (a playing preview's included) follow the slider.
void MainWindow::applyVolume() {
    volumeLabel->setText(volumeLabelText(volumeSlider->value()));
    engine_->setCopyVolume(volumeSlider->value());
}

// Random pan draws new pans for the copies; the label shows the slider's all the same.
void MainWindow::applyPan() {
    engine_->setCopyPan(panSlider->value());
    panLabel->setText(panLabelText(panSlider->value()));
}

void MainWindow::resetVolume() { volumeSlider->setValue(100); }

void MainWindow::resetPan() { panSlider->setValue(0); }

// A folder per file only makes sense for separate outputs in a chosen directory; the
// mark stays while greyed out.
void MainWindow::updateFolderPerFileEnabled() {
    folderPerFileCheck->setEnabled(!mergeCheck->isChecked() && !sameDirCheck->isChecked());
}

bool MainWindow::insertWatermark() const { return insertAtCheck->isChecked(); }
int MainWindow::insertAt() const { return std::max(0, insertAtSpin->value()); }
bool MainWindow::repeat() const { return repeatCheck->isChecked(); }
int MainWindow::repeatInterval() const { return std::clamp(repeatSpin->value(), 1, 3600); }
bool MainWindow::keepLength() const { return keepLengthCheck->isChecked(); }
int MainWindow::volume() const { return volumeSlider->value(); }
int MainWindow::pan() const { return panSlider->value(); }
bool MainWindow::randomPan() const { return randomPanCheck->isChecked(); }
std::string MainWindow::watermarkFile() const { return text(watermarkFileBox->currentText()); }

engine::OutputFormat MainWindow::outputFormat() const {
    const int index = formatGroup->itemIndex();
    return index >= 0 && index <= 3 ? static_cast<engine::OutputFormat>(index) : engine::OutputFormat::wav;
}

int MainWindow::channelsIndex() const { return channelsBox->currentIndex(); }
std::string MainWindow::sampleRateText() const { return text(sampleRateBox->currentText()); }
std::string MainWindow::mp3BitrateText() const { return text(mp3BitrateBox->currentText()); }
std::string MainWindow::oggQualityText() const { return text(oggQualityBox->currentText()); }
std::string MainWindow::suffix() const { return text(suffixBox->text()); }
bool MainWindow::sameDirectory() const { return sameDirCheck->isChecked(); }
std::string MainWindow::outputDirectory() const { return text(outputDirBox->currentText()); }
bool MainWindow::folderPerFile() const {
    return folderPerFileCheck->isChecked() && folderPerFileCheck->isEnabledTo(this);
}
bool MainWindow::merge() const { return mergeCheck->isChecked(); }
int MainWindow::mergeGap() const { return std::clamp(mergeGapSpin->value(), 0, 20); }

}  // namespace shell
