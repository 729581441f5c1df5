// What the engine reports during a run reaches the progress dialog.
#include "support/shell_fixture.h"

#include "shell/component_names.h"
#include "shell/progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using shell::ProgressControl;
using testing_support::ShellFixture;

class ProgressDialogTest : public QObject {
    Q_OBJECT
private slots:
    void engineReportsReachTheDialog();
};

void ProgressDialogTest::engineReportsReachTheDialog() {
    ShellFixture f;
    shell::ProgressDialog& dialog = f.program().progressDialog();
    auto* destination = dialog.findChild<QLabel*>(shell::objectNameOf(ProgressControl::destinationLabel));
    auto* fileBar = dialog.findChild<QProgressBar*>(shell::objectNameOf(ProgressControl::fileBar));
    QCOMPARE(destination->text(), QStringLiteral("file"));

    f.mainWindow().destination("/music/out/song_WATERMARKED.mp3");
    QCOMPARE(destination->text(), QStringLiteral("/music/out/song_WATERMARKED.mp3"));

    const struct {
        int reported;
        int shown;
    } progress[] = {{37, 37}, {130, 100}, {-4, 0}, {100, 100}};
    for (const auto& p : progress) {
        f.mainWindow().fileProgress(p.reported);
        QCOMPARE(fileBar->value(), p.shown);
    }
}

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
