// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the settings panel, the command bar, the preview bar and the file list,
// composed. It owns the file render of its preview, hands it the panel's settings before
// each use, starts RENDER's runs and shows the engine's messages through Dialogs.
#pragma once

#include "shell/audio_startup.h"

#include "batch/render_command.h"
#include "engine/file_render.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace filelist {
class FileList;
class FolderScan;
class PreviewPlayer;
class ScanDialog;
}  // namespace filelist

namespace shell {

class AboutWindow;
class CommandBar;
class Dialogs;
class PreviewBar;
class SettingsPanel;
class WaveformFeed;

// What the window needs from outside; tests pass a temporary folder and substitutes.
struct ShellServices {
    QString programFolder;  // ends with "/"
    Dialogs& dialogs;
    shell::AudioStartup& audio;
};

class MainWindow : public QWidget, public engine::RenderFeedback, private batch::RenderWindow {
    Q_OBJECT
public:
    // Builds every control and runs the start-up sequence. Without an audio output the
    // window works with its preview off, and says so in a note once it is shown.
    explicit MainWindow(ShellServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // True when the preview can play: the audio output opened at start-up.
    bool previewAvailable() const { return audioStarted_; }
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

    // Opens the About window centred over this one; returns when it is closed.
    void showAbout();

    // The render settings as the settings panel's controls show them now.
    engine::RenderSettings settingsFromControls() const;

    // engine::RenderFeedback: boxes through Dialogs, progress into the progress dialog.
    void message(const std::string& text) override;
    void errorBox(const std::string& text, int errorCode) override;
    void destination(const std::string& path) override;
    void fileProgress(int percent) override;
    void processEvents() override;

protected:
    // Saves and shuts down; a run going is stopped first and the window closes after it.
    void closeEvent(QCloseEvent* event) override;
    // The file list and its drop hint take every change of the window's size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFileList();
    void connectSettingsPanel();
    void connectCommandBar();
    void connectPreview();
    void setTabOrder();
    void addFiles();
    void clearList();
    // Once adding has ended (files measured, folder scan done), says which dropped files
    // were passed over for their type, in one note.
    void notePassedOverFiles();

    // Start-up, in order.
    void startUp();
    void paintDropHintLikeTheList();
    // The smallest size that keeps the settings whole and four rows of the list.
    QSize smallestSize() const;
    // Centres the window in the screen's available area, its top kept on the screen.
    void placeOnScreen();
    void deriveOutputFormat();
    void startAudio();
    // Turns the preview off for want of an audio output, for `reason`.
    void turnPreviewOff(const QString& reason);
    // Shut-down.
    void shutDown();

    // batch::RenderWindow: what RENDER needs of this window.
    QWidget* window() override { return this; }
    void focusFileList() override;
    void stopPreview() override;
    int rowCount() const override;
    std::vector<std::string> checkedPaths() const override;
    std::vector<double> checkedLengths() const override;
    void useDefaultSuffix() override;
    void rememberOutputDirectory(const std::string& dir) override;
    engine::RenderSettings renderSettings() const override { return settingsFromControls(); }
    engine::RenderFeedback& renderFeedback() override { return *this; }
    bool confirm(QWidget* over, const QString& question) override;
    void openFolder(const std::string& folder) override;

    // The file render, given the settings as the controls show them now.
    engine::FileRender& renderWithCurrentSettings();

    ShellServices services_;
    std::unique_ptr<engine::FileRender> render_;
    batch::ProgressDialog* progressDialog_ = nullptr;
    batch::RenderCommand* renderCommand_ = nullptr;
    bool closeAfterRun_ = false;  // a close waits for the run to stop
    AboutWindow* aboutWindow_ = nullptr;
    filelist::FolderScan* folderScan_ = nullptr;
    filelist::PreviewPlayer* previewPlayer_ = nullptr;
    WaveformFeed* waveformFeed_ = nullptr;
    bool audioStarted_ = false;
    bool shutDown_ = false;

    SettingsPanel* settingsPanel = nullptr;
    CommandBar* commandBar = nullptr;
    PreviewBar* previewBar = nullptr;
    filelist::FileList* fileList = nullptr;
    QLabel* dropHint = nullptr;
};

}  // namespace shell
