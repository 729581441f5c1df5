// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its parts composed and connected, the start-up sequence, the
// shut-down, the file list's place, and the ways the engine and RENDER reach the user.
#include "shell/main_window.h"

#include "shell/about_window.h"
#include "shell/command_bar.h"
#include "shell/component_names.h"
#include "shell/dialog_names.h"
#include "shell/dialogs.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/preview_bar.h"
#include "shell/settings_panel/settings_panel.h"
#include "shell/waveform_feed.h"

#include "batch/progress_dialog.h"
#include "filelist/file_list.h"
#include "filelist/folder_scan.h"
#include "filelist/preview_player.h"
#include "filelist/scan_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace shell {

namespace {

// Where the file list starts, under the waveform strip: everything above it keeps its
// place and size.
constexpr int fileListTop = 336 + waveformExtraHeight;
// The drop hint's place in the list at the window's first size.
constexpr QRect firstDropHintPlace {3, 422 + waveformExtraHeight, 955, 118};

// Grid lines between the cells of the file list.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(47, 59, 70));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

// "Passed over 3 files Sonoglyph does not read: 2 .flac, 1 .m4a", largest count first.
QString passedOverText(const std::map<std::string, int>& types) {
    std::vector<std::pair<std::string, int>> byCount(types.begin(), types.end());
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    int total = 0;
    QStringList parts;
    for (const auto& [type, count] : byCount) {
        total += count;
        parts << QStringLiteral("%1 %2").arg(count).arg(type.empty() ? QStringLiteral("without an extension")
                                                                     : QString::fromStdString(type));
    }
    return QStringLiteral("Passed over %1 %2 Sonoglyph does not read (it reads WAV, MP3, OGG and AIFF): %3.")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("file") : QStringLiteral("files"))
        .arg(parts.join(QStringLiteral(", ")));
}

}  // namespace

MainWindow::MainWindow(ShellServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(objectNameOf(mainWindowName));
    setWindowTitle(QStringLiteral("Sonoglyph"));
    setWindowIcon(programIcon());
    setFont(windowFont());
    resize(960, 662);
    // The file render holds the preview's state: the copy lists, the watermark bytes, the
    // handles and the random pan generator. It must exist before settings move sliders.
    render_ = std::make_unique<engine::FileRender>(engine::RenderSettings {}, *this);

    settingsPanel = new SettingsPanel(services_.programFolder, services_.dialogs, this);
    commandBar = new CommandBar(this);
    previewBar = new PreviewBar(this);
    buildFileList();
    connectPreview();
    connectSettingsPanel();
    connectCommandBar();
    setTabOrder();
    setMinimumSize(smallestSize());
    placeOnScreen();
    startUp();
}

MainWindow::~MainWindow() {
    // The player refers to the file render, which goes before the child widgets do.
    delete previewPlayer_;
}

QSize MainWindow::smallestSize() const {
    const int rowHeight
        = fileList->topLevelItemCount() > 0 ? fileList->sizeHintForRow(0) : fileList->fontMetrics().height() + 4;
    const int listHeight = fileList->header()->sizeHint().height() + 4 * rowHeight + 2 * fileList->frameWidth();
    return {960, fileListTop + listHeight};
}

void MainWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A window taller than the screen keeps its title bar reachable; the user can shrink it.
    const QRect available = screen->availableGeometry();
    QRect placed = rect();
    placed.moveCenter(available.center());
    placed.moveTop(std::max(placed.top(), available.top()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    move(placed.topLeft());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fileList->setGeometry(0, fileListTop, width(), height() - fileListTop);
    // The hint keeps its first place while it fits, and is centred in a smaller list.
    const int listHeight = height() - fileListTop;
    const int firstOffset = firstDropHintPlace.top() - fileListTop;
    const int hintHeight = std::min(firstDropHintPlace.height(), std::max(0, listHeight - 2 * 3));
    const int hintOffset = std::min(firstOffset, std::max(0, (listHeight - hintHeight) / 2));
    dropHint->setGeometry(firstDropHintPlace.left(), fileListTop + hintOffset, width() - 5, hintHeight);
}

void MainWindow::buildFileList() {
    fileList = named(new filelist::FileList(this), MainControl::fileList);
    fileList->setGeometry(0, fileListTop, 960, 662 - fileListTop);
    fileList->setColumnWidth(filelist::FileList::fileColumn, 200);
    fileList->setColumnWidth(filelist::FileList::pathColumn, 500);
    fileList->setColumnWidth(filelist::FileList::createdColumn, 150);
    fileList->header()->setStretchLastSection(false);
    fileList->setItemDelegate(new GridDelegate(fileList));
    fileList->setAccessibleName(QStringLiteral("File list"));
    named(fileList->contextMenu(), MainControl::fileListMenu);
    connect(fileList, &filelist::FileList::clearRequested, this, &MainWindow::clearList);
    connect(fileList, &filelist::FileList::addingFinished, this, &MainWindow::notePassedOverFiles);

    // The drop hint takes no input: clicks and drops fall through to the list beneath.
    dropHint = named(new QLabel(QStringLiteral("drag and drop files here"), this), MainControl::dropHint);
    dropHint->setGeometry(firstDropHintPlace);
    dropHint->setAlignment(Qt::AlignCenter);
    dropHint->setEnabled(false);
    dropHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont hint = dropHint->font();
    hint.setPixelSize(16);
    dropHint->setFont(hint);
    keepOwnColors(dropHint, QStringLiteral("QLabel { color: rgb(128, 128, 128); }"));
    fileList->setDropHint(dropHint);
}

void MainWindow::connectPreview() {
    previewPlayer_ = new filelist::PreviewPlayer(
        *fileList, *render_, [this] { return settingsFromControls(); }, *this, this);
    waveformFeed_ = new WaveformFeed(
        *fileList, previewBar->waveformStrip(), [this] { return settingsFromControls(); }, this);
    named(&previewPlayer_->positionTimer(), MainControl::previewTimer);
    previewBar->showPlaying(false);
    connect(previewPlayer_, &filelist::PreviewPlayer::playingChanged, previewBar, &PreviewBar::showPlaying);
    connect(previewPlayer_, &filelist::PreviewPlayer::positionTextChanged, previewBar, &PreviewBar::showPositionText);
    connect(previewPlayer_, &filelist::PreviewPlayer::positionPercentChanged, previewBar,
            &PreviewBar::showPositionPercent);
    connect(previewBar, &PreviewBar::playStopRequested, previewPlayer_, &filelist::PreviewPlayer::togglePreview);
    connect(previewBar, &PreviewBar::seekRequested, previewPlayer_, &filelist::PreviewPlayer::seekTo);
}

// The copies that exist now (a playing preview's included) follow the sliders; the
// output format follows the user's picks.
void MainWindow::connectSettingsPanel() {
    connect(settingsPanel, &SettingsPanel::volumeChanged, this,
            [this](int percent) { render_->watermark().setCopyVolumeAtLevel(percent); });
    connect(settingsPanel, &SettingsPanel::panChanged, this,
            [this](int position) { renderWithCurrentSettings().watermark().setCopyPan(position); });
    connect(settingsPanel, &SettingsPanel::outputChannelsChosen, this,
            [this] { renderWithCurrentSettings().deriveOutputChannels(); });
    connect(settingsPanel, &SettingsPanel::outputRateChosen, this,
            [this] { renderWithCurrentSettings().deriveOutputRate(); });
    connect(settingsPanel, &SettingsPanel::aboutRequested, this, &MainWindow::showAbout);
    connect(settingsPanel, &SettingsPanel::placementChanged, waveformFeed_, &WaveformFeed::placeCopies);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::showAbout);
    settingsPanel->setFocusAfterPick(fileList);
}

void MainWindow::connectCommandBar() {
    // The list buttons hand the keyboard back to the list; the menu's items need not, as
    // opening the menu gives the list the focus.
    const std::pair<void (CommandBar::*)(), void (filelist::FileList::*)()> listCommands[] = {
        {&CommandBar::checkAllRequested, &filelist::FileList::checkAll},
        {&CommandBar::uncheckAllRequested, &filelist::FileList::uncheckAll},
        {&CommandBar::invertCheckedRequested, &filelist::FileList::invertChecked},
        {&CommandBar::checkSelectedRequested, &filelist::FileList::checkSelected},
        {&CommandBar::uncheckSelectedRequested, &filelist::FileList::uncheckSelected},
        {&CommandBar::removeSelectedRequested, &filelist::FileList::removeSelected},
    };
    for (const auto& [request, command] : listCommands) {
        connect(commandBar, request, fileList, command);
        connect(commandBar, request, fileList, qOverload<>(&QWidget::setFocus));
    }
    connect(commandBar, &CommandBar::addFilesRequested, this, &MainWindow::addFiles);
    connect(commandBar, &CommandBar::clearListRequested, this, &MainWindow::clearList);
    connect(commandBar, &CommandBar::aboutRequested, this, &MainWindow::showAbout);

    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { addFiles(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        shortcut(keys, [this] { emit commandBar->renderRequested(); });
}

void MainWindow::setTabOrder() {
    // Reading order: the settings panel, the command bar, the preview bar and the list.
    const QList<QWidget*> order
        = settingsPanel->tabOrder() + commandBar->tabOrder() + previewBar->tabOrder() + QList<QWidget*> {fileList};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The start-up sequence, in its fixed order.
void MainWindow::startUp() {
    settingsPanel->fillPresetMenu();    // the presets folder as it is now
    fileList->setFocus();               // the list starts with the keyboard
    settingsPanel->loadRecentPaths();   // before the settings: loading them records both paths
    previewBar->clearPlaceholders();    // the preview bar's built-in texts and values go
    settingsPanel->loadSettingsFile();  // the stored controls as the last run left them
    paintDropHintLikeTheList();         // the hint reads as part of the empty list
    deriveOutputFormat();               // output channels and rate follow the lists as loaded
    startAudio();                       // without an output the preview is off, nothing else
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
    const std::string failure = services_.audio.start();
    audioStarted_ = failure.empty();
    if (!audioStarted_) turnPreviewOff(QString::fromStdString(failure));
}

void MainWindow::turnPreviewOff(const QString& reason) {
    previewPlayer_->setOutputAvailable(false);
    previewBar->setEnabled(false);
    previewBar->setToolTip(QStringLiteral("No preview: can't open the audio output (%1).").arg(reason));
    // Said once the window is up, without holding it: rendering works as usual.
    QTimer::singleShot(0, this, [this, reason] {
        services_.dialogs.note(this,
                               QStringLiteral("Can't open the audio output: %1\n\nRendering works as usual; "
                                              "the preview stays off until Sonoglyph starts with one.")
                                   .arg(reason));
    });
}

void MainWindow::shutDown() {
    settingsPanel->saveSettingsFile();
    if (audioStarted_) services_.audio.stop();
    audioStarted_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close during a run (a stop signal) ends the run first; the window closes after it,
    // so neither the dialog nor a run outlives the window.
    if (renderCommand_ && renderCommand_->isOpen()) {
        renderCommand_->stop();
        if (renderCommand_->isOpen()) {
            closeAfterRun_ = true;
            event->ignore();
            return;
        }
    }
    if (!shutDown_) shutDown();
    shutDown_ = true;
    event->accept();
}

bool MainWindow::confirm(QWidget* over, const QString& question) {
    return services_.dialogs.question(over, question) == Dialogs::Answer::yes;
}

void MainWindow::openFolder(const std::string& folder) {
    services_.dialogs.openFolder(QFile::decodeName(QByteArray::fromStdString(folder)));
}

void MainWindow::setProgressDialog(batch::ProgressDialog* dialog) {
    progressDialog_ = dialog;
    nameProgressDialog(*dialog);
    renderCommand_ = new batch::RenderCommand(*this, *dialog, std::max(1, QThread::idealThreadCount()), this);
    connect(commandBar, &CommandBar::renderRequested, renderCommand_, &batch::RenderCommand::start);
    connect(
        renderCommand_, &batch::RenderCommand::closed, this,
        [this] {
            if (!closeAfterRun_) return;
            closeAfterRun_ = false;
            close();
        },
        Qt::QueuedConnection);
}

void MainWindow::setScanDialog(filelist::ScanDialog* dialog) {
    nameScanDialog(*dialog);
    folderScan_ = new filelist::FolderScan(*fileList, *dialog, *this, this);
    named(folderScan_->startTimer(), MainControl::scanTimer);
    connect(fileList, &filelist::FileList::foldersDropped, folderScan_, &filelist::FolderScan::schedule);
    connect(folderScan_, &filelist::FolderScan::finished, this, &MainWindow::notePassedOverFiles);
}

void MainWindow::listDropped(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!urls.isEmpty()) fileList->addDropped(urls);
}

void MainWindow::addFiles() {
    const QStringList files = services_.dialogs.openFiles(
        this, QStringLiteral("Open"), QString(), QStringLiteral("Supported files (*.wav *.aiff *.aif *.ogg *.mp3)"));
    if (files.isEmpty()) return;
    fileList->addFiles(files);
}

void MainWindow::notePassedOverFiles() {
    const bool scanPending = folderScan_ && (folderScan_->isRunning() || folderScan_->startTimer()->isActive());
    if (fileList->isAdding() || scanPending) return;
    const std::map<std::string, int> types = fileList->takePassedOverTypes();
    if (!types.empty()) services_.dialogs.note(this, passedOverText(types));
}

void MainWindow::clearList() {
    previewPlayer_->stopForClearList();
    fileList->clearRows();
    fileList->setFocus();
}

void MainWindow::showAbout() {
    if (aboutWindow_) aboutWindow_->showCentredOver(this);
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

engine::RenderSettings MainWindow::settingsFromControls() const { return settingsPanel->renderSettings(); }

engine::FileRender& MainWindow::renderWithCurrentSettings() {
    render_->setSettings(settingsFromControls());
    return *render_;
}

void MainWindow::focusFileList() { fileList->setFocus(); }

// A run does not play over its render: the preview stops as its own stop button does.
void MainWindow::stopPreview() {
    if (previewPlayer_->isPlaying()) previewPlayer_->stop();
}

int MainWindow::rowCount() const { return fileList->topLevelItemCount(); }

std::vector<std::string> MainWindow::checkedPaths() const { return fileList->checkedPaths(); }

std::vector<double> MainWindow::checkedLengths() const { return fileList->checkedLengths(); }

void MainWindow::useDefaultSuffix() { settingsPanel->useDefaultSuffix(); }

void MainWindow::rememberOutputDirectory(const std::string& dir) {
    settingsPanel->rememberPath(QString::fromStdString(dir));
}

}  // namespace shell
