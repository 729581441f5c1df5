// The main window's life: construction, the start-up sequence, the shut-down, and the
// ways the engine reaches the user.
#include "shell/main_window.h"

#include "shell/about_window.h"
#include "shell/component_names.h"
#include "shell/dialogs.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/settings_panel/control_presets.h"
#include "shell/settings_panel/control_store.h"
#include "shell/settings_panel/path_boxes.h"
#include "shell/settings_panel/recent_paths.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/picture_button.h"

#include "settings/stored_settings.h"

#include "audio/audio.h"
#include "batch/progress_dialog.h"
#include "filelist/file_list.h"
#include "filelist/preview_player.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include "shell/widgets/radio_group.h"

namespace shell {

MainWindow::MainWindow(ShellServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(objectNameOf(mainWindowName));
    setWindowTitle(QStringLiteral("Sonoglyph"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    setFixedSize(960, 662);
    // The file render holds the preview's state: the copy lists, the watermark bytes, the
    // handles and the random pan generator. It must exist before settings move sliders.
    render_ = std::make_unique<engine::FileRender>(engine::RenderSettings {}, *this);

    buildSettingsArea();
    buildCommandBar();
    buildPreviewBar();
    buildFileList();
    connectPreview();
    connectSettingsHandlers();
    connectSettingsFiles();
    setTabOrder();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred = rect();
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
    startUp();
}

MainWindow::~MainWindow() {
    // The player refers to the file render, which goes before the child widgets do.
    delete previewPlayer_;
}

void MainWindow::connectSettingsFiles() {
    std::vector<std::string_view> names;
    for (const Component<MainControl>& component : mainWindowComponents)
        names.push_back(component.name);
    store_ = std::make_unique<ControlStore>(this, std::move(names));
    QStringList entries;
    for (const settings::StoredEntry& entry : settings::storedEntries)
        entries << QString::fromUtf8(entry.key.data(), static_cast<qsizetype>(entry.key.size()));
    store_->appendStoredProps(entries);

    recentPaths_ = std::make_unique<RecentPaths>(services_.programFolder, watermarkFileBox, outputDirBox,
                                                 services_.dialogs, this);
    presets_ = new ControlPresets({services_.programFolder, *store_, *recentPaths_, services_.dialogs, watermarkFileBox,
                                   outputDirBox, savePresetButton, loadPresetButton, presetMenu},
                                  this);
    pathBoxes_ = new PathBoxes({services_.programFolder, *recentPaths_, services_.dialogs, watermarkFileLabel,
                                watermarkFileBox, chooseWatermarkButton, outputDirLabel, outputDirBox,
                                browseOutputDirButton, fileList},
                               this);
}

// The start-up sequence, in its fixed order.
void MainWindow::startUp() {
    presets_->fillMenu();                            // the presets folder as it is now
    fileList->setFocus();                            // the list starts with the keyboard
    recentPaths_->load();                            // before the settings: loading them records both paths
    clearPreviewPlaceholders();                      // the preview bar's built-in texts and values go
    presets_->loadPreset(presets_->settingsFile());  // the stored controls as the last run left them
    paintDropHintLikeTheList();                      // the hint reads as part of the empty list
    deriveOutputFormat();                            // output channels and rate follow the lists as loaded
    startAudio();                                    // last: a failure ends the program without saving
}

void MainWindow::clearPreviewPlaceholders() {
    positionLabel->clear();
    positionBar->setValue(0);
}

void MainWindow::paintDropHintLikeTheList() {
    dropHint->setAutoFillBackground(true);
    QPalette hint = dropHint->palette();
    hint.setColor(QPalette::Window, fileList->palette().color(QPalette::Base));
    dropHint->setPalette(hint);
}

// Setting a list's index from code runs no handler, so start-up derives both once.
void MainWindow::deriveOutputFormat() {
    renderWithCurrentSettings().deriveOutputChannels();
    render_->deriveOutputRate();
}

void MainWindow::startAudio() {
    switch (services_.audio.start()) {
    case shell::AudioStartResult::ok:
        audioStarted_ = true;
        break;
    case shell::AudioStartResult::initFailed:
        showAudioError(QStringLiteral("Can't Initialize Bass."));
        startFailed_ = true;
        break;
    case shell::AudioStartResult::wrongVersion:
        showAudioError(QStringLiteral("Wrong Bass Version! Bass 2.4.3.1 Needed!"));
        startFailed_ = true;
        break;
    }
}

void MainWindow::shutDown() {
    presets_->saveSettingsFile();
    services_.audio.stop();
    audioStarted_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A failed start never runs the shut-down: nothing may be written then.
    if (!startFailed_ && audioStarted_) shutDown();
    event->accept();
}

void MainWindow::showAudioError(const QString& message) {
    errorBox(message.toStdString(), static_cast<int>(audio::lastError()));
}

void MainWindow::message(const std::string& text) { services_.dialogs.message(this, QString::fromStdString(text)); }

void MainWindow::errorBox(const std::string& text, int errorCode) {
    services_.dialogs.error(this, QString::fromStdString(engine::errorBoxText(text, errorCode)));
}

void MainWindow::destination(const std::string& path) {
    if (progressDialog_) progressDialog_->showDestination(QString::fromStdString(path));
}

void MainWindow::fileProgress(int percent) {
    if (progressDialog_) progressDialog_->setFileProgress(percent);
}

void MainWindow::processEvents() { QCoreApplication::processEvents(); }

void MainWindow::showAbout() {
    if (aboutWindow_) aboutWindow_->showCentredOver(this);
}

void MainWindow::setTabOrder() {
    // Reading order: the paths, the placement row by row, the level, the presets, the
    // quality group and About, then the command bar, the preview bar and the list.
    QList<QWidget*> order {
        watermarkFileBox,   chooseWatermarkButton, outputDirBox,     browseOutputDirButton, sameDirCheck,
        folderPerFileCheck, insertAtCheck,         insertAtSpin,     repeatCheck,           repeatSpin,
        mergeCheck,         mergeGapSpin,          savePresetButton, loadPresetButton,      keepLengthCheck,
        suffixBox,          volumeSlider,          panSlider,        randomPanCheck,        channelsBox,
        sampleRateBox,      mp3BitrateBox,         oggQualityBox};
    for (int i = 0; i < formatGroup->count(); ++i)
        order << formatGroup->button(i);
    order << aboutLabel << addFilesButton << clearListButton << checkAllButton << uncheckAllButton
          << invertCheckedButton << checkSelectedButton << uncheckSelectedButton << aboutPicture << renderButton
          << playStopPicture << fileList;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace shell
