// SPDX-License-Identifier: GPL-3.0-or-later
// The file list in the main window: "Add files", the list buttons and the context
// menu, Clear list with the preview bar, and a dropped folder scanned while the window
// takes no input.
#include "support/shell_fixture.h"

#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "filelist/file_list.h"
#include "filelist/scan_dialog.h"
#include "shell/component_names.h"
#include "shell/widgets/flat_gauge.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using filelist::FileList;
using shell::MainControl;
using testing_support::column;
using testing_support::RecordingDialogs;
using testing_support::settled;
using testing_support::ShellFixture;
using testing_support::TempDir;

namespace {

// fromStdString reads the bytes as UTF-8, so names beyond ASCII survive where paths are UTF-8.
QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// Each test declares its TempDir before its ShellFixture. Locals are destroyed in reverse order,
// so the window is gone before the folder it lists from.
class FileListWindowTest : public QObject {
    Q_OBJECT
private slots:
    void addFilesListsTheChosenFiles();
    void listButtonsActAndHandTheFocusBack();
    void clearListEmptiesTheListAndResetsThePreviewBar();
    void droppedFolderIsScannedWhileTheWindowWaits();
    void passedOverTypesAreNotedOncePerDrop();
    void pathsFromTheCommandLineAreListedAsIfDropped();
    void countLineAndRemoveSelectedFollowTheRows();
};

void FileListWindowTest::addFilesListsTheChosenFiles() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    QVERIFY(testing_support::writeTone(dir / "b.wav", 1, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    auto* list = f.find<FileList>(MainControl::fileList);
    auto* hint = f.find<QLabel>(MainControl::dropHint);
    QVERIFY(hint->isVisible());

    f.find<QPushButton>(MainControl::addFilesButton)->click();  // cancelled: nothing changes
    QCOMPARE(list->topLevelItemCount(), 0);
    // notes.txt is not created on disk, so the note about it rests on the name alone.
    f.dialogs.setNextFileNames({qpath(dir / "a.wav"), qpath(dir / "notes.txt"), qpath(dir / "b.wav")});
    f.find<QPushButton>(MainControl::addFilesButton)->click();
    QVERIFY(settled(*list));
    QCOMPARE(column(*list, FileList::fileColumn), (QStringList {"a.wav", "b.wav"}));
    QVERIFY(!hint->isVisible());
    // Three dialogs in all: the cancelled choice of files, the second choice, which is index 1,
    // and the note about the .txt file.
    QCOMPARE(f.dialogs.shown().size(), 3);
    QCOMPARE(f.dialogs.shown()[1].kind, RecordingDialogs::Kind::openFiles);
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::note),
             (QStringList {"Passed over 1 file Sonoglyph does not read (it reads WAV, MP3, OGG and AIFF): 1 .txt."}));
}

void FileListWindowTest::listButtonsActAndHandTheFocusBack() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow()));
    auto* list = f.find<FileList>(MainControl::fileList);
    list->addFiles(QStringList {qpath(dir / "a.wav")});
    QVERIFY(settled(*list));

    // The rows run in order on one file, each starting from the state the one before left. No row
    // is selected, so the two "selected" buttons must change nothing. Each meets the state
    // opposite to the one it would set, so an unwanted change would show.
    const struct {
        MainControl button;
        Qt::CheckState after;
    } cases[] = {
        {MainControl::checkAllButton, Qt::Checked},      {MainControl::uncheckAllButton, Qt::Unchecked},
        {MainControl::invertCheckedButton, Qt::Checked}, {MainControl::uncheckSelectedButton, Qt::Checked},
        {MainControl::uncheckAllButton, Qt::Unchecked},  {MainControl::checkSelectedButton, Qt::Unchecked},
    };
    for (const auto& c : cases) {
        auto* button = f.find<QPushButton>(c.button);
        // The button takes the focus first, so finding it on the list afterwards proves that it
        // was handed back.
        button->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(list->topLevelItem(0)->checkState(0), c.after);
        QVERIFY2(list->hasFocus(), qPrintable(button->objectName()));
    }
    // The menu found by its component name has to be the very object the list uses, not a second
    // menu with the same entries.
    QCOMPARE(f.find<QMenu>(MainControl::fileListMenu), list->contextMenu());
}

void FileListWindowTest::clearListEmptiesTheListAndResetsThePreviewBar() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    auto* list = f.find<FileList>(MainControl::fileList);
    auto* label = f.find<QLabel>(MainControl::positionLabel);
    auto* bar = f.find<shell::FlatGauge>(MainControl::positionBar);
    // The null entry stands for the Clear list button, the other for the list's own action. Both
    // ways must leave the same state, so the list is filled again for each.
    for (QAction* clear : {static_cast<QAction*>(nullptr), list->clearAction}) {
        list->addFiles(QStringList {qpath(dir / "a.wav")});
        QVERIFY(settled(*list));
        // Label and bar are set by hand to look like a running preview, so the reset can be tested
        // without playing anything.
        label->setText(QStringLiteral("  00:01 / 00:01        a.wav"));
        bar->setValue(40);
        if (clear)
            clear->trigger();
        else
            f.find<QPushButton>(MainControl::clearListButton)->click();
        QCOMPARE(list->topLevelItemCount(), 0);
        // Checked besides the row count, so that a path left behind after its row is gone would
        // show.
        QVERIFY(list->listedPaths().size() == 0);
        QVERIFY(f.find<QLabel>(MainControl::dropHint)->isVisible());
        QCOMPARE(label->text(), QString());
        QCOMPARE(bar->value(), 0);
    }
}

void FileListWindowTest::droppedFolderIsScannedWhileTheWindowWaits() {
    TempDir dir;
    std::filesystem::create_directories(dir / "beats/old");
    QVERIFY(testing_support::writeTone(dir / "beats/old/b.wav", 1, 1000, 1));
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    auto* list = f.find<FileList>(MainControl::fileList);
    filelist::ScanDialog& dialog = f.program().scanDialog();
    bool waited = false;
    // The state has to be caught as the row arrives, because the dialog is hidden and the window
    // enabled again once the scan is over. b.wav is the file to watch, since it lies inside the
    // dropped folder while a.wav was dropped by itself.
    QObject::connect(list, &FileList::rowsAdded, [&](const QString& name) {
        if (name == QStringLiteral("b.wav")) waited = !f.mainWindow().isEnabled() && dialog.isVisible();
    });
    testing_support::dropUrls(*list, {testing_support::urlOf(dir / "a.wav"), testing_support::urlOf(dir / "beats")});
    // QTRY_COMPARE keeps the event loop running while it waits, which lets the scan go on.
    QTRY_COMPARE(column(*list, FileList::fileColumn), (QStringList {"a.wav", "b.wav"}));
    QVERIFY(waited);
    // Waited for separately, as the last row can be there before the window takes input again.
    QTRY_VERIFY(f.mainWindow().isEnabled());
    QVERIFY(!dialog.isVisible());
    // The labels keep the last file and folder after the dialog is hidden, so they can still be
    // read here. The folder is shown in full, with a slash at the end.
    QCOMPARE(dialog.fileLabel->text(), QStringLiteral("b.wav"));
    QCOMPARE(dialog.folderLabel->text(), qpath(dir / "beats/old") + "/");
    QVERIFY(f.dialogs.texts(RecordingDialogs::Kind::note).isEmpty());
}

// Files of types the program does not read are named once per drop, whether dropped
// themselves or found in a dropped folder, and not again on the next drop.
void FileListWindowTest::passedOverTypesAreNotedOncePerDrop() {
    TempDir dir;
    std::filesystem::create_directories(dir / "beats");
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    QVERIFY(testing_support::writeTone(dir / "beats/b.wav", 1, 1000, 1));
    // Only the names matter for the note; the content is junk. w.flac stays outside the folder
    // dropped first and is kept for the second drop.
    for (const char* other : {"x.flac", "beats/y.FLAC", "beats/z.m4a", "beats/README", "beats/cover.jpg", "w.flac"})
        testing_support::writeJunk(dir / other, 10);
    ShellFixture f;
    f.mainWindow().show();
    auto* list = f.find<FileList>(MainControl::fileList);
    testing_support::dropUrls(*list,
                              {testing_support::urlOf(dir / "x.flac"), testing_support::urlOf(dir / "a.wav"),
                               testing_support::urlOf(dir / "beats")});
    QTRY_COMPARE(column(*list, FileList::fileColumn), (QStringList {"a.wav", "b.wav"}));
    QTRY_VERIFY(f.mainWindow().isEnabled());
    // The note is waited for on its own, and a size of 1 shows that the dropped file and those in
    // the folder share one note.
    QTRY_COMPARE(f.dialogs.texts(RecordingDialogs::Kind::note).size(), 1);
    // The five are x.flac, y.FLAC, z.m4a, README and cover.jpg. Letter case does not matter in an
    // extension, so the first two count together as 2 .flac. That largest group is named first.
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::note).first(),
             QStringLiteral("Passed over 5 files Sonoglyph does not read (it reads WAV, MP3, OGG and AIFF): "
                            "2 .flac, 1 without an extension, 1 .jpg, 1 .m4a."));

    // Forgets the first note, so the comparison below sees just what the second drop causes.
    f.dialogs.clear();
    testing_support::dropUrls(*list, {testing_support::urlOf(dir / "w.flac")});
    // The count starts again with each drop: .flac is named although the first note had it, and
    // with 1 rather than 3.
    QTRY_COMPARE(
        f.dialogs.texts(RecordingDialogs::Kind::note),
        (QStringList {"Passed over 1 file Sonoglyph does not read (it reads WAV, MP3, OGG and AIFF): 1 .flac."}));
}

// A file manager's "Open with" gives paths, absolute or relative to the working folder,
// of files and folders.
void FileListWindowTest::pathsFromTheCommandLineAreListedAsIfDropped() {
    TempDir dir;
    std::filesystem::create_directories(dir / "beats");
    QVERIFY(testing_support::writeTone(dir / "a.wav", 1, 1000, 1));
    QVERIFY(testing_support::writeTone(dir / "beats/b.wav", 1, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(qpath(dir.path())));
    // The relative a.wav has to be resolved before this call returns, because the next line
    // changes the working folder back before the event loop runs again.
    f.mainWindow().listDropped({QStringLiteral("a.wav"), qpath(dir / "beats")});
    QDir::setCurrent(workingFolder);
    auto* list = f.find<FileList>(MainControl::fileList);
    QTRY_COMPARE(column(*list, FileList::fileColumn), (QStringList {"a.wav", "b.wav"}));
    // The column shows the absolute folder even for the file given by a relative path.
    QCOMPARE(column(*list, FileList::pathColumn).first(), qpath(dir.path()) + "/");
}

// Once rows exist, a line under them counts files, checked files and their length; the
// "Remove selected" button takes the selected rows out as Delete does.
void FileListWindowTest::countLineAndRemoveSelectedFollowTheRows() {
    TempDir dir;
    // The tones last 20, 40 and 60 seconds, 120 together, which the line shows as 02:00. Unequal
    // lengths let the total tell which file was removed.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(testing_support::writeTone(dir / ("s" + std::to_string(i) + ".wav"), 20.0 * i, 1000, 1));
    ShellFixture f;
    f.mainWindow().show();
    auto* list = f.find<FileList>(MainControl::fileList);
    QLabel* line = list->countLine();
    QVERIFY(!line->isVisible());

    list->addFiles(QStringList {qpath(dir / "s1.wav"), qpath(dir / "s2.wav"), qpath(dir / "s3.wav")});
    QVERIFY(settled(*list));
    // Waited for, since the line may follow the rows a little later.
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("3 files, 0 checked, 02:00 in all"));
    // The line has a margin of its own: the last row is never under it, and the header
    // keeps its place above the rows.
    QVERIFY(list->viewport()->geometry().bottom() < line->geometry().top());
    QVERIFY(list->viewport()->geometry().top() >= list->header()->height());

    f.find<QPushButton>(MainControl::checkAllButton)->click();
    // A single box changed on a row has to reach the line just as the button does: three checked
    // less s3.wav leaves two.
    list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    // The length covers the unchecked files too, so it stays at 02:00.
    QTRY_COMPARE(line->text(), QStringLiteral("3 files, 2 checked, 02:00 in all"));

    // Making s2.wav the current item also selects it, which gives the button a row to remove.
    list->setCurrentItem(list->topLevelItem(1));
    f.find<QPushButton>(MainControl::removeSelectedButton)->click();
    QCOMPARE(column(*list, FileList::fileColumn), (QStringList {"s1.wav", "s3.wav"}));
    QVERIFY(list->hasFocus());
    // 20 + 60 seconds remain, 80 in all, shown as 01:20. s1.wav is still checked and s3.wav is
    // not, hence 1.
    QTRY_COMPARE(line->text(), QStringLiteral("2 files, 1 checked, 01:20 in all"));

    f.find<QPushButton>(MainControl::clearListButton)->click();
    // With no rows left the line hides again instead of counting 0 files, and the drop hint
    // returns.
    QTRY_VERIFY(!line->isVisible());
    QVERIFY(f.find<QLabel>(MainControl::dropHint)->isVisible());
}

QTEST_MAIN(FileListWindowTest)
#include "file_list_window_test.moc"
