// The main window: every render setting, the command bar, the preview bar and the file
// list. It owns the file render of its preview, hands it the settings as the controls
// show them before each use, and shows its messages through Dialogs.
#pragma once

#include "engine/file_render.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"
#include "shell/audio_startup.h"

#include "batch/render_command.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace batch {
class RenderCommand;
}  // namespace batch

namespace filelist {
class FileList;
class FolderScan;
class PreviewPlayer;
class ScanDialog;
}  // namespace filelist

namespace shell {

class AboutWindow;
class ClickableLabel;
class Dialogs;
class FlatGauge;
class PathBoxes;
class PictureButton;
class ControlPresets;
class ProgressDialog;
class ControlStore;
class RadioGroup;
class RecentPaths;

// What the window needs from outside; tests pass a temporary folder and substitutes.
struct ShellServices {
    QString programFolder;  // ends with "/"
    Dialogs& dialogs;
    shell::AudioStartup& audio;
};

class MainWindow : public QWidget, public engine::RenderFeedback, private batch::RenderWindow {
    Q_OBJECT
public:
    // Builds every control and runs the start-up sequence. When the audio library cannot
    // start, the error box has been shown and startFailed() is true.
    explicit MainWindow(ShellServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool startFailed() const { return startFailed_; }
    const QString& programFolder() const { return services_.programFolder; }
    engine::FileRender& fileRender() override { return *render_; }
    // The windows created after this one, reached by its handlers. The progress dialog's
    // controls get their names and colours here, and RENDER starts runs in it.
    void setProgressDialog(batch::ProgressDialog* dialog);
    // RENDER's runs: how many files at once (as many as there are cores at first).
    batch::RenderCommand& renderCommand() { return *renderCommand_; }
    void setAboutWindow(AboutWindow* window) { aboutWindow_ = window; }
    // Names the folder-scan dialog's controls and sets up the scan a dropped folder starts.
    void setScanDialog(filelist::ScanDialog* dialog);
    // Lists files and folders given by path (relative to the working folder or absolute)
    // as if they were dropped on the file list: folders are searched.
    void listDropped(const QStringList& paths);

    // The audio library's error box with its last error code and `message`.
    void showAudioError(const QString& message);
    // Opens the About window centred over this one; returns when it is closed.
    void showAbout();

    // The render settings as the controls show them now. Tags, the limiter and the tag
    // level have no controls: they keep their defaults.
    engine::RenderSettings settingsFromControls() const;

    // engine::RenderFeedback: boxes through Dialogs, progress into the progress dialog.
    void message(const std::string& text) override;
    void errorBox(const std::string& text, int errorCode) override;
    void destination(const std::string& path) override;
    void fileProgress(int percent) override;
    void processEvents() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSettingsArea();
    void buildQualityGroup();
    void buildCommandBar();
    void buildPreviewBar();
    void buildFileList();
    void connectPreview();
    void showPlaying(bool playing);
    void addFiles();
    void clearList();
    void connectSettingsHandlers();
    void connectSettingsFiles();
    void setTabOrder();

    // Start-up, in order.
    void startUp();
    void clearPreviewPlaceholders();
    void paintDropHintLikeTheList();
    void deriveOutputFormat();
    void startAudio();
    // Shut-down.
    void shutDown();

    // batch::RenderWindow: what RENDER needs of this window.
    QWidget* window() override { return this; }
    void focusFileList() override;
    void stopPreview() override;
    int rowCount() const override;
    std::vector<std::string> checkedPaths() const override;
    void useDefaultSuffix() override;
    void rememberOutputDirectory(const std::string& dir) override;
    engine::RenderSettings renderSettings() const override { return settingsFromControls(); }
    engine::RenderFeedback& renderFeedback() override { return *this; }

    // The file render, given the settings as the controls show them now.
    engine::FileRender& renderWithCurrentSettings();

    // Handlers of the settings controls.
    void raiseNegativeInsertAt();
    void applyVolume();
    void applyPan();
    void resetVolume();
    void resetPan();
    void updateFolderPerFileEnabled();

    ShellServices services_;
    std::unique_ptr<engine::FileRender> render_;
    batch::ProgressDialog* progressDialog_ = nullptr;
    batch::RenderCommand* renderCommand_ = nullptr;
    AboutWindow* aboutWindow_ = nullptr;
    filelist::FolderScan* folderScan_ = nullptr;
    filelist::PreviewPlayer* previewPlayer_ = nullptr;
    bool startFailed_ = false;
    bool audioStarted_ = false;
    // Settings, presets and the recent paths; made once the controls exist.
    std::unique_ptr<ControlStore> store_;
    std::unique_ptr<RecentPaths> recentPaths_;
    ControlPresets* presets_ = nullptr;
    PathBoxes* pathBoxes_ = nullptr;

    // Settings area.
    QGroupBox* settingsArea = nullptr;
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
    ClickableLabel* panLabel = nullptr;
    QSlider* panSlider = nullptr;
    QCheckBox* randomPanCheck = nullptr;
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

    // Command bar.
    QGroupBox* commandBar = nullptr;
    QPushButton* addFilesButton = nullptr;
    QPushButton* clearListButton = nullptr;
    QPushButton* checkAllButton = nullptr;
    QPushButton* uncheckAllButton = nullptr;
    QPushButton* invertCheckedButton = nullptr;
    QPushButton* checkSelectedButton = nullptr;
    QPushButton* uncheckSelectedButton = nullptr;
    ClickableLabel* aboutPicture = nullptr;
    QPushButton* renderButton = nullptr;

    // Preview bar.
    QFrame* previewBar = nullptr;
    PictureButton* playStopPicture = nullptr;
    FlatGauge* positionBar = nullptr;
    ClickableLabel* positionLabel = nullptr;

    // File list and its drop hint.
    filelist::FileList* fileList = nullptr;
    QLabel* dropHint = nullptr;
};

}  // namespace shell
