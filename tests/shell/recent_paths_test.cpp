// SPDX-License-Identifier: GPL-3.0-or-later
// The recent watermark files and output directories: the lists at start-up, "Choose" and
// "Browse", drops on both boxes, the box style, the list files, the folder labels.
#include "support/shell_fixture.h"
#include "support/written_files.h"

#include "shell/main_window.h"
#include "shell/settings_panel/recent_paths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

using shell::MainControl;
using testing_support::asWritten;
using testing_support::fileBytes;
using testing_support::putFile;
using testing_support::RecordingDialogs;
using testing_support::ShellFixture;

namespace {

// Works the two path boxes from the outside and reads the outcome from the box's text, its items
// and the bytes of the list file. Button clicks take answers queued beforehand in the fixture's
// recording dialogs, so an answer has to be queued before the click that uses it. Drops are sent
// as synthetic events, and requests to open a folder are caught by a URL handler. Files the
// program must find at start-up are put in place by the callback given to ShellFixture. Each slot
// builds its own fixture, so the slots don't depend on each other's lists.
QStringList items(const QComboBox* box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

// Drops `paths` on `box` the way a file browser does, offering `actions`; the action the
// box took.
Qt::DropAction drop(QComboBox* box, const QStringList& paths,
                    Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction) {
    // Both events below only point to this object. It can live on the stack because sendEvent
    // delivers before it returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // In an editable combo box the line edit covers the text area, so that is the widget a dragged
    // file is really over.
    QWidget* target = box->lineEdit();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag, as it does on a desktop: no drop event follows, and the
    // caller sees IgnoreAction.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent dropped(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    // The drop action is the one the receiver settled on, which may be narrower than what was
    // offered. This lets a caller tell a copy from a move.
    return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

// Records the folders the system is asked to open.
class OpenedFolders : public QObject {
    Q_OBJECT
public:
    // From here on QDesktopServices::openUrl calls the slot named "open" for file URLs instead of
    // starting a file browser. The slot is looked up by name, so renaming it means changing this
    // string too.
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // URL handlers apply to the whole process, so the handler is removed here to keep it from
    // reaching into later tests.
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList folders;
public slots:
    void open(const QUrl& url) { folders << url.toLocalFile(); }
};

}  // namespace

class RecentPathsTest : public QObject {
    Q_OBJECT
private slots:
    void startUpReadsBothListsAndSwitchesTheStyleAtTwoItems();
    void chooseTakesTheFirstFileAndKeepsTheListSortedAndUnique();
    void browseTakesTheFolderIntoTheDirectoryList();
    void dropsTakeTheFirstPathOnlyWhenItFitsTheBox();
    void aListThatCannotBeWrittenIsSaidOnceAndKeptInMemory();
    void theLabelsOpenTheFolderOrSayItIsMissing();
    void closingTheListGivesTheFocusToTheFileList();
};

// One entry keeps the watermark box plain, while the directory box leaves that style with two. Its
// three lines /z/out, /a/out, /z/out come out as /a/out, /z/out, so sorting and removing repeats
// happen on reading, not just on saving.
void RecentPathsTest::startUpReadsBothListsAndSwitchesTheStyleAtTwoItems() {
    ShellFixture f([](const QString& folder) {
        putFile(folder + QStringLiteral("recentwatermarks.txt"), asWritten({QStringLiteral("/tags/one.wav")}));
        // Written by hand: no byte-order mark, out of order, a repeat.
        putFile(folder + QStringLiteral("recentdirs.txt"), "/z/out\n/a/out\n/z/out\n");
    });
    auto* watermarkBox = f.find<QComboBox>(MainControl::watermarkFileBox);
    auto* outputDirBox = f.find<QComboBox>(MainControl::outputDirBox);
    QCOMPARE(items(watermarkBox), QStringList {QStringLiteral("/tags/one.wav")});
    QVERIFY(shell::isPlainBox(watermarkBox));
    QCOMPARE(items(outputDirBox), (QStringList {QStringLiteral("/a/out"), QStringLiteral("/z/out")}));
    QVERIFY(!shell::isPlainBox(outputDirBox));
    QCOMPARE(watermarkBox->currentText(), QString());  // the list does not choose the path
}

void RecentPathsTest::chooseTakesTheFirstFileAndKeepsTheListSortedAndUnique() {
    ShellFixture f;
    QDir(f.folder()).mkdir(QStringLiteral("watermarks"));
    const QString b = f.folder() + QStringLiteral("watermarks/b.wav");
    const QString a = f.folder() + QStringLiteral("watermarks/A.mp3");
    // Differs from b.wav in letter case alone, so the test needs a file system that keeps the two
    // apart.
    const QString upperB = f.folder() + QStringLiteral("watermarks/B.wav");
    for (const QString& path : {a, b, upperB})
        putFile(path);
    auto* box = f.find<QComboBox>(MainControl::watermarkFileBox);
    const QString listFile = f.folder() + QStringLiteral("recentwatermarks.txt");

    // Three names are answered at once but only b may enter the list: with all three taken, the
    // box would no longer be plain below.
    f.dialogs.setNextFileNames({b, a, upperB});
    f.find<QPushButton>(MainControl::chooseWatermarkButton)->click();
    QCOMPARE(f.dialogs.shown().last().folder, f.folder() + QStringLiteral("watermarks"));
    QCOMPARE(box->currentText(), b);
    QVERIFY(shell::isPlainBox(box));

    // The same file again: one entry, and the file is written again.
    QFile::remove(listFile);
    f.dialogs.setNextFileNames({b});
    f.find<QPushButton>(MainControl::chooseWatermarkButton)->click();
    // The list file was deleted just before this click, so matching bytes can't be left over from
    // the first save.
    QCOMPARE(fileBytes(listFile), asWritten({b}));

    // Not an audio file: nothing changes.
    putFile(f.folder() + QStringLiteral("notes.txt"));
    // The file was created first, so it is turned down for what it is and not for being missing.
    f.dialogs.setNextFileNames({f.folder() + QStringLiteral("notes.txt")});
    f.find<QPushButton>(MainControl::chooseWatermarkButton)->click();
    QCOMPARE(box->currentText(), b);

    // After b these add B.wav and then A.mp3, the exact reverse of the order expected below, so a
    // list that merely appended would fail.
    for (const QString& path : {upperB, a}) {
        f.dialogs.setNextFileNames({path});
        f.find<QPushButton>(MainControl::chooseWatermarkButton)->click();
    }
    // Alphabetical; paths that differ in letter case are two files here.
    QCOMPARE(items(box), (QStringList {a, upperB, b}));
    QCOMPARE(fileBytes(listFile), asWritten({a, upperB, b}));
    QVERIFY(!shell::isPlainBox(box));
    QCOMPARE(box->currentText(), a);
}

void RecentPathsTest::browseTakesTheFolderIntoTheDirectoryList() {
    ShellFixture f;
    const QString out = f.folder() + QStringLiteral("out");
    QDir(f.folder()).mkdir(QStringLiteral("out"));
    f.dialogs.setNextFileName(out);
    f.find<QPushButton>(MainControl::browseOutputDirButton)->click();
    QCOMPARE(f.dialogs.shown().last().kind, RecordingDialogs::Kind::folder);
    QCOMPARE(f.find<QComboBox>(MainControl::outputDirBox)->currentText(), out);
    QCOMPARE(fileBytes(f.folder() + QStringLiteral("recentdirs.txt")), asWritten({out}));
    // The two lists are saved separately: taking a folder must not create the watermark list's
    // file.
    QVERIFY(!QFile::exists(f.folder() + QStringLiteral("recentwatermarks.txt")));
}

void RecentPathsTest::dropsTakeTheFirstPathOnlyWhenItFitsTheBox() {
    ShellFixture f;
    const QString text = f.folder() + QStringLiteral("notes.txt");
    // The upper-case extension checks that audio files are recognised whatever the letter case of
    // their ending.
    const QString wav = f.folder() + QStringLiteral("tag.WAV");
    putFile(text);
    putFile(wav);
    auto* watermarkBox = f.find<QComboBox>(MainControl::watermarkFileBox);
    auto* outputDirBox = f.find<QComboBox>(MainControl::outputDirBox);

    // The first path alone decides. The usable tag.WAV in second place doesn't rescue the drop.
    drop(watermarkBox, {text, wav});
    QCOMPARE(watermarkBox->currentText(), QString());
    // A browser offering a move gets a copy: it must not delete the file.
    QCOMPARE(drop(watermarkBox, {wav, text}, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    QCOMPARE(watermarkBox->currentText(), wav);
    QCOMPARE(items(watermarkBox), QStringList {wav});

    // A file doesn't fit the directory box, and its parent folder isn't taken in its place.
    drop(outputDirBox, {wav});
    QCOMPARE(outputDirBox->currentText(), QString());
    drop(outputDirBox, {f.folder() + QStringLiteral("presets"), wav});
    QCOMPARE(outputDirBox->currentText(), f.folder() + QStringLiteral("presets"));
    QCOMPARE(items(outputDirBox), QStringList {f.folder() + QStringLiteral("presets")});
}

void RecentPathsTest::aListThatCannotBeWrittenIsSaidOnceAndKeptInMemory() {
    // A folder where the list file should be: it can neither be read nor replaced.
    ShellFixture f([](const QString& folder) { QDir(folder).mkdir(QStringLiteral("recentdirs.txt")); });
    auto* box = f.find<QComboBox>(MainControl::outputDirBox);
    // Each round makes a new folder and picks it, so the program has two occasions to save and
    // fails at both.
    for (const char* name : {"one", "two"}) {
        QDir(f.folder()).mkdir(QLatin1String(name));
        f.dialogs.setNextFileName(f.folder() + QLatin1String(name));
        f.find<QPushButton>(MainControl::browseOutputDirButton)->click();
    }
    // One box for two failed saves. Both folders still reach the list, and the box changes style
    // as it would with a working file.
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::error).size(), 1);
    QVERIFY(f.dialogs.texts(RecordingDialogs::Kind::error)[0].startsWith(
        QStringLiteral("cannot save %1recentdirs.txt").arg(f.folder())));
    QCOMPARE(items(box), (QStringList {f.folder() + QStringLiteral("one"), f.folder() + QStringLiteral("two")}));
    QVERIFY(!shell::isPlainBox(box));
}

void RecentPathsTest::theLabelsOpenTheFolderOrSayItIsMissing() {
    ShellFixture f;
    OpenedFolders opened;
    auto* watermarkLabel = f.find<QLabel>(MainControl::watermarkFileLabel);
    auto* outputDirLabel = f.find<QLabel>(MainControl::outputDirLabel);
    auto* watermarkBox = f.find<QComboBox>(MainControl::watermarkFileBox);
    auto* outputDirBox = f.find<QComboBox>(MainControl::outputDirBox);

    // Five clicks follow in all: this one does nothing, two give a message and two open a folder.
    QTest::mouseClick(watermarkLabel, Qt::LeftButton);  // empty box: nothing
    // A bare file name has no folder part, which is why the first expected message has nothing
    // after "directory".
    watermarkBox->setEditText(QStringLiteral("tag.wav"));
    QTest::mouseClick(watermarkLabel, Qt::LeftButton);
    // The file itself needn't exist: only its folder part, "presets/", is opened, and the trailing
    // slash stays in the recorded path.
    watermarkBox->setEditText(f.folder() + QStringLiteral("presets/missing.wav"));
    QTest::mouseClick(watermarkLabel, Qt::LeftButton);
    outputDirBox->setEditText(QStringLiteral("/no/such/dir"));
    QTest::mouseClick(outputDirLabel, Qt::LeftButton);
    outputDirBox->setEditText(f.folder());
    QTest::mouseClick(outputDirLabel, Qt::LeftButton);

    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::message),
             (QStringList {QStringLiteral("Can't open directory \nIt doesn't exist"),
                           QStringLiteral("Can't open directory /no/such/dir\nIt doesn't exist")}));
    QCOMPARE(opened.folders, (QStringList {f.folder() + QStringLiteral("presets/"), f.folder()}));

    // The events are sent directly, so the hover underline is checked without depending on where
    // the real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(watermarkLabel, &enter);
    QVERIFY(watermarkLabel->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(watermarkLabel, &leave);
    QVERIFY(!watermarkLabel->font().underline());
}

void RecentPathsTest::closingTheListGivesTheFocusToTheFileList() {
    // The list needs entries before the window is built, because QComboBox shows no popup for an
    // empty box.
    ShellFixture f([](const QString& folder) { putFile(folder + QStringLiteral("recentdirs.txt"), "/a\n/b\n"); });
    f.mainWindow().show();
    // A widget has keyboard focus only while its window is active, so the focus checks below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow()));
    auto* box = f.find<QComboBox>(MainControl::outputDirBox);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    // Closed without picking an entry, so the focus has to move on closing alone and not because
    // of a selection.
    box->hidePopup();
    QTRY_VERIFY(f.find<QTreeWidget>(MainControl::fileList)->hasFocus());
}

QTEST_MAIN(RecentPathsTest)
#include "recent_paths_test.moc"
