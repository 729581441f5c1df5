// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine reports during a run reaches the progress dialog.
#include "support/shell_fixture.h"

#include "batch/progress_dialog.h"
#include "shell/component_names.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using shell::ProgressControl;
using testing_support::ShellFixture;

// Drives the progress dialog along two routes and reads the result back from its child widgets,
// which are found by object name. One slot goes through the main window's reporting methods, the
// other calls the dialog directly. Each slot builds its own ShellFixture, so no text or bar value
// carries over between them.
class ProgressDialogTest : public QObject {
    Q_OBJECT
private slots:
    void engineReportsReachTheDialog();
    void runReportsShowInTheDialog();
};

void ProgressDialogTest::engineReportsReachTheDialog() {
    ShellFixture f;
    batch::ProgressDialog& dialog = f.program().progressDialog();
    auto* destination = dialog.findChild<QLabel*>(shell::objectNameOf(ProgressControl::destinationLabel));
    auto* fileBar = dialog.findChild<QProgressBar*>(shell::objectNameOf(ProgressControl::fileBar));
    QCOMPARE(destination->text(), QStringLiteral("file"));

    f.mainWindow().destination("/music/out/song_WATERMARKED.mp3");
    QCOMPARE(destination->text(), QStringLiteral("/music/out/song_WATERMARKED.mp3"));

    // QProgressBar ignores a setValue outside its range, so an unclamped 130 after 37 would leave
    // 37 on the bar. Seeing 100 needs the value clamped first, as does seeing 0 for -4.
    const struct {
        int reported;
        int shown;
    } progress[] = {{37, 37}, {130, 100}, {-4, 0}, {100, 100}};
    for (const auto& p : progress) {
        f.mainWindow().fileProgress(p.reported);
        QCOMPARE(fileBar->value(), p.shown);
    }
}

void ProgressDialogTest::runReportsShowInTheDialog() {
    ShellFixture f;
    batch::ProgressDialog& dialog = f.program().progressDialog();
    auto* source = dialog.findChild<QLabel*>(shell::objectNameOf(ProgressControl::sourceLabel));
    auto* overallBar = dialog.findChild<QProgressBar*>(shell::objectNameOf(ProgressControl::overallBar));
    dialog.showFile(QStringLiteral("/music/song.mp3"));
    QCOMPARE(source->text(), QStringLiteral("/music/song.mp3"));
    // The order matters: 250 follows 50 and -1 follows the full bar, so a value that was dropped
    // instead of clamped would show as the previous row's number.
    const struct {
        int reported;
        int shown;
    } progress[] = {{50, 50}, {250, 100}, {-1, 0}};
    for (const auto& p : progress) {
        dialog.setOverallProgress(p.reported);
        QCOMPARE(overallBar->value(), p.shown);
    }
}

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
