// The main window TForm1: every render setting, the command bar, the preview bar and
// the file list. It owns the render engine, answers its settings from the controls
// and shows its messages through Dialogs.
#pragma once

#include "engine/audio_startup.h"
#include "engine/engine.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"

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
class QTreeWidget;

namespace shell {

class ClickableLabel;
class Dialogs;
class FlatGauge;
class RadioGroup;
class TForm3;
class TForm5;

// What the window needs from outside; tests pass a temporary folder and substitutes.
struct ShellServices {
    QString programFolder;  // ends with "/"
    Dialogs& dialogs;
    engine::AudioStartup& audio;
};

class TForm1 : public QWidget, public engine::RenderSettings, public engine::RenderFeedback {
    Q_OBJECT
public:
    // Builds every control and runs FormCreate. When the audio library cannot start,
    // the error box has been shown and startFailed() is true.
    explicit TForm1(ShellServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    bool startFailed() const { return startFailed_; }
    const QString& programFolder() const { return services_.programFolder; }
    QString settingsFile() const { return services_.programFolder + QStringLiteral("settings.ini"); }
    engine::Engine& renderEngine() { return *engine_; }
    // The windows created after this one, reached by its handlers.
    void setProgressDialog(TForm3* form3) { form3_ = form3; }
    void setAboutWindow(TForm5* form5) { form5_ = form5; }

    // The audio library's error box with its last error code and `message`.
    void errorbox(const QString& message);

    // engine::RenderSettings: each value read from its control now.
    bool insertWatermark() const override;
    int insertAt() const override;
    bool repeat() const override;
    int repeatInterval() const override;
    bool keepLength() const override;
    int volume() const override;
    int pan() const override;
    bool randomPan() const override;
    std::string watermarkFile() const override;
    engine::OutputFormat outputFormat() const override;
    int channelsIndex() const override;
    std::string sampleRateText() const override;
    std::string mp3BitrateText() const override;
    std::string oggQualityText() const override;
    std::string suffix() const override;
    bool sameDirectory() const override;
    std::string outputDirectory() const override;
    bool folderPerFile() const override;
    bool merge() const override;
    int mergeGap() const override;

    // engine::RenderFeedback: boxes through Dialogs, progress into the progress dialog.
    void message(const std::string& text) override;
    void errorBox(const std::string& text, int errorCode) override;
    void destination(const std::string& path) override;
    void fileProgress(int percent) override;
    void processEvents() override;

    // Handlers of the settings controls.
    void SpinEdit1Change();
    void TrackBar1Change();
    void TrackBar2Change();
    void CheckBox4Click();
    void Label10DblClick();
    void Label13DblClick();
    void ComboBox1Change();
    void ComboBox2Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void Label1Click();
    void Image4Click();

    // Settings area.
    QGroupBox* GroupBox2 = nullptr;
    ClickableLabel* Label3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QPushButton* Button8 = nullptr;
    ClickableLabel* Label15 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QPushButton* Button9 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Edit3 = nullptr;
    ClickableLabel* Label10 = nullptr;
    QSlider* TrackBar1 = nullptr;
    ClickableLabel* Label13 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QPushButton* Button10 = nullptr;
    QToolButton* Button11 = nullptr;
    QMenu* PopupActionBar2 = nullptr;
    ClickableLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* ComboBox6 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLabel* Label12 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;

    // Command bar.
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button13 = nullptr;
    QPushButton* Button14 = nullptr;
    ClickableLabel* Image4 = nullptr;
    QPushButton* Button4 = nullptr;

    // Preview bar.
    QFrame* Panel2 = nullptr;
    ClickableLabel* Image3 = nullptr;
    FlatGauge* FlatGauge1 = nullptr;
    ClickableLabel* Label9 = nullptr;

    // File list, drop hint and the controls that only serve as operations.
    QTreeWidget* ListView1 = nullptr;
    QMenu* PopupActionBar1 = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    ClickableLabel* Label2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSettingsArea();
    void buildQualityGroup();
    void buildCommandBar();
    void buildPreviewBar();
    void buildFileList();
    void connectSettingsHandlers();
    void setTabOrder();
    void FormCreate();
    void FormClose();

    ShellServices services_;
    std::unique_ptr<engine::Engine> engine_;
    TForm3* form3_ = nullptr;
    TForm5* form5_ = nullptr;
    bool startFailed_ = false;
    bool audioStarted_ = false;
};

// Shows `box` as a plain box without a drop-down button, or gives the button back.
void setPlainBox(QComboBox* box, bool plain);
// True while `box` is shown as a plain box.
bool isPlainBox(const QComboBox* box);

}  // namespace shell
