// The main window's life: construction, the start-up sequence FormCreate, the
// shut-down FormClose, and the ways the engine reaches the user.
#include "shell/main_window.h"

#include "shell/about_window.h"
#include "shell/clickable_label.h"
#include "shell/dialogs.h"
#include "shell/flat_gauge.h"
#include "shell/icons.h"
#include "shell/progress_dialog.h"
#include "shell/theme.h"

#include "audio/audio.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include "shell/radio_group.h"

namespace shell {

TForm1::TForm1(ShellServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sonoglyph"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setFixedSize(960, 662);
    // The engine holds the render state: the copy lists, the watermark bytes, the
    // handles and the random pan generator. It must exist before settings move sliders.
    engine_ = std::make_unique<engine::Engine>(*this, *this);

    buildSettingsArea();
    buildCommandBar();
    buildPreviewBar();
    buildFileList();
    connectSettingsHandlers();
    setTabOrder();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // 1. The preset menu comes from the presets folder (presets are filled in later).
    // 2. The file list starts with the keyboard focus.
    ListView1->setFocus();
    // 3. The "About" label keeps its own colour (set where it is built).
    // 4-7. Recent lists: both path boxes start as plain boxes.
    setPlainBox(ComboBox4, true);
    setPlainBox(ComboBox5, true);
    // 8. The time label's design text is a placeholder.
    Label9->clear();
    // 9. The copy lists exist from the engine's construction.
    // 10-12. The settings file is read here once the property store exists.
    // 13. The file list's bookkeeping lists start empty.
    // 14. The engine seeded the random pan generator when it was made.
    // 15. The drop hint wears the list's background.
    Panel1->setAutoFillBackground(true);
    QPalette hint = Panel1->palette();
    hint.setColor(QPalette::Window, ListView1->palette().color(QPalette::Base));
    Panel1->setPalette(hint);
    // 16. The position bar's design value is 25.
    FlatGauge1->setValue(0);
    // 17. The derived values follow the lists as loaded.
    ComboBox1Change();
    ComboBox2Change();
    // 18. watermarkdata is created empty by the engine.
    // 19-21. The audio library; a failed start ends the program without saving.
    switch (services_.audio.start()) {
    case engine::AudioStartResult::ok:
        audioStarted_ = true;
        break;
    case engine::AudioStartResult::initFailed:
        errorbox(QStringLiteral("Can't Initialize Bass."));
        startFailed_ = true;
        break;
    case engine::AudioStartResult::wrongVersion:
        errorbox(QStringLiteral("Wrong Bass Version! Bass 2.4.3.1 Needed!"));
        startFailed_ = true;
        break;
    }
}

void TForm1::FormClose() {
    // 1. Settings are written by the property store, once it exists.
    // 2. The audio library goes last.
    services_.audio.stop();
    audioStarted_ = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A failed start never runs the shut-down: nothing may be written then.
    if (!startFailed_ && audioStarted_) FormClose();
    event->accept();
}

void TForm1::errorbox(const QString& message) { errorBox(message.toStdString(), static_cast<int>(audio::lastError())); }

void TForm1::message(const std::string& text) { services_.dialogs.message(this, QString::fromStdString(text)); }

void TForm1::errorBox(const std::string& text, int errorCode) {
    services_.dialogs.error(this, QString::fromStdString(engine::errorBoxText(text, errorCode)));
}

void TForm1::destination(const std::string& path) {
    if (form3_) form3_->Label5->setText(QString::fromStdString(path));
}

void TForm1::fileProgress(int percent) {
    if (form3_) form3_->ProgressBar1->setValue(std::clamp(percent, 0, 100));
}

void TForm1::processEvents() { QCoreApplication::processEvents(); }

void TForm1::Label1Click() {
    if (form5_) form5_->showCentredOver(this);
}

void TForm1::Image4Click() { Label1Click(); }

void TForm1::setTabOrder() {
    // Reading order: the paths, the placement row by row, the level, the presets, the
    // quality group, then the command bar and the list.
    QList<QWidget*> order {ComboBox4, Button8,   ComboBox5, Button9,   CheckBox2, CheckBox5, CheckBox7, SpinEdit1,
                           CheckBox8, SpinEdit2, CheckBox1, SpinEdit3, Button10,  Button11,  CheckBox3, Edit3,
                           TrackBar1, TrackBar2, CheckBox4, ComboBox1, ComboBox2, ComboBox6, ComboBox3};
    for (int i = 0; i < RadioGroup1->count(); ++i)
        order << RadioGroup1->button(i);
    order << Button6 << Button5 << Button12 << Button2 << Button7 << Button13 << Button14 << Button4 << ListView1;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace shell
