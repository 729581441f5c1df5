// SPDX-License-Identifier: GPL-3.0-or-later
// A machine without a sound device (SDL given an output driver that does not exist):
// the window still starts, says why its preview is off, and renders.
#include "support/shell_fixture.h"

#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "batch/progress_dialog.h"
#include "batch/render_command.h"
#include "filelist/file_list.h"
#include "shell/component_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using shell::MainControl;
using testing_support::RecordingDialogs;
using testing_support::ShellFixture;
using testing_support::TempDir;
namespace fs = std::filesystem;

class NoAudioOutputTest : public QObject {
    Q_OBJECT
private slots:
    void windowStartsWithThePreviewOffAndRenders();
};

void NoAudioOutputTest::windowStartsWithThePreviewOffAndRenders() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "wm.wav", 0.5, 44100, 2, 1000));
    QVERIFY(testing_support::writeTone(dir / "beat.wav", 2));
    shell::AudioStartup sdl;
    ShellFixture f(sdl);
    QVERIFY(!f.mainWindow().previewAvailable());
    QVERIFY(f.dialogs.texts(RecordingDialogs::Kind::error).isEmpty());
    auto* previewBar = f.find<QWidget>("Panel2");
    QVERIFY(!previewBar->isEnabled());
    QVERIFY2(previewBar->toolTip().startsWith(QStringLiteral("No preview: can't open the audio output (")),
             qPrintable(previewBar->toolTip()));

    f.mainWindow().show();
    QTRY_COMPARE(f.dialogs.texts(RecordingDialogs::Kind::note).size(), 1);
    const QString note = f.dialogs.texts(RecordingDialogs::Kind::note).first();
    // SDL's own words name the driver it could not use.
    QVERIFY2(note.startsWith(QStringLiteral("Can't open the audio output: ")) && note.contains("no_such_driver"),
             qPrintable(note));

    auto* list = f.find<filelist::FileList>(MainControl::fileList);
    list->addFiles(QStringList {QString::fromStdString((dir / "beat.wav").string())});
    QVERIFY(testing_support::settled(*list));
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // A double click would start the preview: without an output nothing plays.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QVERIFY(!f.find<QTimer>(MainControl::previewTimer)->isActive());

    f.find<QComboBox>(MainControl::watermarkFileBox)->setCurrentText(QString::fromStdString((dir / "wm.wav").string()));
    f.find<QCheckBox>(MainControl::sameDirCheck)->setChecked(true);
    f.find<QPushButton>(MainControl::renderButton)->click();
    batch::ProgressDialog& dialog = f.program().progressDialog();
    auto* done = dialog.findChild<QPushButton*>(shell::objectNameOf(shell::ProgressControl::doneButton));
    QVERIFY(QTest::qWaitFor([&] { return done->isEnabled(); }, 20000));
    QVERIFY(fs::file_size(dir / "beat_WATERMARKED.wav") > fs::file_size(dir / "beat.wav") / 2);

    // Closing saves the settings as always, and closes no device.
    done->click();
    f.mainWindow().close();
    QVERIFY(QFileInfo::exists(f.folder() + QStringLiteral("settings.ini")));
}

QTEST_MAIN(NoAudioOutputTest)
#include "no_audio_output_test.moc"
