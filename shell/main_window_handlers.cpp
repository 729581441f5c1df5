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
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace shell {

namespace {
std::string text(const QString& value) { return value.toStdString(); }
}  // namespace

void TForm1::connectSettingsHandlers() {
    // Check boxes, sliders and number boxes run their handler whether the user or code
    // changes them; the pick lists only on a user's choice (activated).
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm1::TrackBar2Change);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Click);
    connect(Label10, &ClickableLabel::doubleClicked, this, &TForm1::Label10DblClick);
    connect(Label13, &ClickableLabel::doubleClicked, this, &TForm1::Label13DblClick);
    connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TForm1::ComboBox2Change);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
    connect(Label1, &ClickableLabel::clicked, this, &TForm1::Label1Click);
    connect(Image4, &ClickableLabel::clicked, this, &TForm1::Image4Click);
    connect(Button1, &QPushButton::clicked, this,
            [this] { engine_->scheduleWatermarks(static_cast<engine::ScheduleTarget>(Button1->property("Tag").toInt())); });
}

void TForm1::SpinEdit1Change() {
    if (SpinEdit1->value() < 0) SpinEdit1->setValue(0);
}

void TForm1::TrackBar1Change() {
    Label10->setText(volumeLabelText(TrackBar1->value()));
    engine_->setCopyVolume(TrackBar1->value());
}

void TForm1::TrackBar2Change() {
    engine_->setCopyPan(TrackBar2->value());
    Label13->setText(panLabelText(TrackBar2->value()));
}

void TForm1::CheckBox4Click() { TrackBar2Change(); }

void TForm1::Label10DblClick() { TrackBar1->setValue(100); }

void TForm1::Label13DblClick() { TrackBar2->setValue(0); }

void TForm1::ComboBox1Change() { engine_->deriveOutputChannels(); }

void TForm1::ComboBox2Change() { engine_->deriveOutputRate(); }

void TForm1::CheckBox1Click() { CheckBox5->setEnabled(!CheckBox1->isChecked() && !CheckBox2->isChecked()); }

void TForm1::CheckBox2Click() { CheckBox1Click(); }

bool TForm1::insertWatermark() const { return CheckBox7->isChecked(); }
int TForm1::insertAt() const { return std::max(0, SpinEdit1->value()); }
bool TForm1::repeat() const { return CheckBox8->isChecked(); }
int TForm1::repeatInterval() const { return std::clamp(SpinEdit2->value(), 1, 3600); }
bool TForm1::keepLength() const { return CheckBox3->isChecked(); }
int TForm1::volume() const { return TrackBar1->value(); }
int TForm1::pan() const { return TrackBar2->value(); }
bool TForm1::randomPan() const { return CheckBox4->isChecked(); }
std::string TForm1::watermarkFile() const { return text(ComboBox4->currentText()); }

engine::OutputFormat TForm1::outputFormat() const {
    const int index = RadioGroup1->itemIndex();
    return index >= 0 && index <= 3 ? static_cast<engine::OutputFormat>(index) : engine::OutputFormat::wav;
}

int TForm1::channelsIndex() const { return ComboBox1->currentIndex(); }
std::string TForm1::sampleRateText() const { return text(ComboBox2->currentText()); }
std::string TForm1::mp3BitrateText() const { return text(ComboBox6->currentText()); }
std::string TForm1::oggQualityText() const { return text(ComboBox3->currentText()); }
std::string TForm1::suffix() const { return text(Edit3->text()); }
bool TForm1::sameDirectory() const { return CheckBox2->isChecked(); }
std::string TForm1::outputDirectory() const { return text(ComboBox5->currentText()); }
bool TForm1::folderPerFile() const { return CheckBox5->isChecked() && CheckBox5->isEnabledTo(this); }
bool TForm1::merge() const { return CheckBox1->isChecked(); }
int TForm1::mergeGap() const { return std::clamp(SpinEdit3->value(), 0, 20); }

}  // namespace shell
