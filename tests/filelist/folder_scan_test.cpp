// SPDX-License-Identifier: GPL-3.0-or-later
// The folder scan: the walk's natural order, hidden entries, links and loops, abort; the scan
// on its worker with the window disabled and the dialog shown, its end and Cancel;
// and the dialog's path shortening.
#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "filelist/file_list.h"
#include "filelist/folder_scan.h"
#include "filelist/folder_walker.h"
#include "filelist/natural_order.h"
#include "filelist/row_texts.h"
#include "filelist/scan_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

using filelist::FileList;
using testing_support::column;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Builds small folder trees in temporary directories and checks what the walker reports, how names
// are ordered and which rows a scan puts in the list. The walk tests call walkFolders directly and
// mostly turn its callbacks into strings, so that order and content are compared at once. The scan
// tests go through a ScanWindow: schedule starts the scan, the event loop runs until finished
// arrives, and then the rows, hint, dialog and window state are checked. Files made by touch are
// empty; real tones are written only where the length column is compared.
void touch(const fs::path& path) { testing_support::writeJunk(path, 0); }

// The walk as text: "D path/" for a folder, "F path" for a file, paths relative to `base`.
std::vector<std::string> walk(const std::vector<fs::path>& folders, const fs::path& base) {
    std::vector<std::string> events;
    std::vector<std::string> listed;
    for (const fs::path& folder : folders)
        listed.push_back(folder.string());
    // Cuts off as many characters as `base` has without comparing them, so `base` must be a true
    // prefix and end in a slash. With base "/t/", "/t/a/x.wav" becomes "a/x.wav".
    const auto relative = [&](const std::string& path) { return path.substr(base.string().size()); };
    std::atomic<bool> abort = false;
    // The callbacks are given by position: folders first, files second.
    const filelist::WalkEvents reports {
        [&](const std::string& folder) { events.push_back("D " + relative(folder)); },
        [&](const std::string& folder, const std::string& name, long long) {
            // The folder comes with its closing slash, so the name is appended without a
            // separator.
            events.push_back("F " + relative(folder + name));
        },
    };
    filelist::walkFolders(listed, abort, reports);
    return events;
}

// A window with a list, its drop hint and a scan dialog, as the program has them.
struct ScanWindow {
    ScanWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list = new FileList(&window));
        hint = new QLabel(QStringLiteral("drag and drop files here"), &window);
        list->setDropHint(hint);
        scan = new filelist::FolderScan(*list, dialog, window, &window);
        window.show();
    }
    // Scans `folders` to the end; false when it does not end within 20 s.
    bool scanToEnd(const std::vector<fs::path>& folders) {
        QSignalSpy finished(scan, &filelist::FolderScan::finished);
        std::vector<std::string> listed;
        for (const fs::path& folder : folders)
            listed.push_back(folder.string());
        scan->schedule(listed);
        // The spy's wait counts only signals sent after it is called, so this relies on schedule
        // returning before the scan ends.
        return finished.wait(20000);
    }
    // Members are destroyed in reverse order, so the window and its child widgets go while the
    // dialog they were used with still exists.
    filelist::ScanDialog dialog {QPixmap(32, 32)};
    QWidget window;
    FileList* list = nullptr;
    QLabel* hint = nullptr;
    filelist::FolderScan* scan = nullptr;
};

}  // namespace

class FolderScanTest : public QObject {
    Q_OBJECT
private slots:
    // Dates and numbers formatted through the default locale would otherwise depend on the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void walksFilesBeforeSubfoldersDepthFirst();
    void naturalOrderComparesNumbersByValueAndFoldsCase();
    void skipsHiddenEntriesButWalksAListedHiddenFolder();
    void followsLinksButNeverWalksAFolderTwice();
    void abortStopsTheReports();
    void scanListsAudioFilesWithTheWindowDisabled();
    void scanOfAnEmptyTreeShowsTheHint();
    void cancelKeepsTheRowsAddedSoFar();
    void dialogShortensLongFolders();
};

void FolderScanTest::walksFilesBeforeSubfoldersDepthFirst() {
    TempDir dir;
    // Enough siblings that the file system's own listing order is unlikely to be natural.
    for (const char* folder : {"a/sub10/deep", "a/Sub2", "a/sub1", "b"})
        fs::create_directories(dir / folder);
    // The folders must exist by now, because opening an output stream creates no parent folders.
    // The text file is there on purpose: the walk reports it too, and sorting out audio is left to
    // the scan.
    for (const char* file : {"a/clip_10.wav", "a/clip_9.wav", "a/Clip_27.wav", "a/clip_2.txt", "a/clip_100.wav",
                             "a/sub10/x.wav", "a/sub10/deep/y.wav", "a/Sub2/z.wav", "b/w.wav"})
        touch(dir / file);
    const std::string base = dir.path().string() + "/";

    // The listed folders keep their given order, b before a, and the second "b/" yields nothing
    // because the same folder has been walked. Clip_27 between clip_10 and clip_100 shows numbers
    // and folded case working together.
    QCOMPARE(
        walk({dir / "b", dir / "a", dir / "b/"}, base),
        (std::vector<std::string> {"D b/", "F b/w.wav", "D a/", "F a/clip_2.txt", "F a/clip_9.wav", "F a/clip_10.wav",
                                   "F a/Clip_27.wav", "F a/clip_100.wav", "D a/sub1/", "D a/Sub2/", "F a/Sub2/z.wav",
                                   "D a/sub10/", "F a/sub10/x.wav", "D a/sub10/deep/", "F a/sub10/deep/y.wav"}));
}

void FolderScanTest::naturalOrderComparesNumbersByValueAndFoldsCase() {
    // The three spellings of track 2 tie once case and leading zeros are ignored. The expected
    // order is then that of their bytes, not of the input: "T" before "t", and "02" before "2".
    // The two x names hold numbers too large for 64 bits, so converting the digits to an integer
    // would not order them. É is not folded to e and sorts after the ASCII letters.
    const std::vector<std::string> names {"track10.wav",
                                          "Track2.wav",
                                          "track2.wav",
                                          "track02.wav",
                                          "b.wav",
                                          "A.wav",
                                          "a1b10",
                                          "a1b9",
                                          "Émile.wav",
                                          "emile.wav",
                                          "x99999999999999999999999",
                                          "x100000000000000000000000",
                                          ""};
    std::vector<std::string> sorted;
    // naturalOrder returns positions in `names`, not the strings themselves.
    for (const std::size_t k : filelist::naturalOrder(names))
        sorted.push_back(names[k]);
    QCOMPARE(sorted,
             (std::vector<std::string> {"", "A.wav", "a1b9", "a1b10", "b.wav", "emile.wav", "Track2.wav", "track02.wav",
                                        "track2.wav", "track10.wav", "x99999999999999999999999",
                                        "x100000000000000000000000", "Émile.wav"}));
}

void FolderScanTest::skipsHiddenEntriesButWalksAListedHiddenFolder() {
    TempDir dir;
    fs::create_directories(dir / ".hidden/.inner");
    fs::create_directories(dir / ".hidden/shown");
    touch(dir / ".hidden/a.wav");
    touch(dir / ".hidden/.b.wav");
    // Its own name is not hidden, yet it must stay out of the result because its folder is never
    // entered.
    touch(dir / ".hidden/.inner/c.wav");
    touch(dir / ".hidden/shown/d.wav");
    const std::string base = dir.path().string() + "/";
    QCOMPARE(walk({dir / ".hidden"}, base),
             (std::vector<std::string> {"D .hidden/", "F .hidden/a.wav", "D .hidden/shown/", "F .hidden/shown/d.wav"}));
}

void FolderScanTest::followsLinksButNeverWalksAFolderTwice() {
    TempDir dir;
    fs::create_directories(dir / "root/sub");
    fs::create_directories(dir / "other");
    fs::create_directories(dir / "root/locked");
    touch(dir / "root/sub/a.wav");
    touch(dir / "other/b.wav");
    touch(dir / "root/locked/hidden-from-us.wav");
    fs::create_directory_symlink(dir / "root", dir / "root/sub/loop");  // back up its own tree
    fs::create_directory_symlink(dir / "other", dir / "root/sub/elsewhere");
    fs::create_symlink(dir / "other/b.wav", dir / "root/sub/link.wav");
    fs::create_symlink(dir / "missing.wav", dir / "root/sub/broken.wav");
    // Nothing writes to this pipe, so opening it for reading in the ordinary way would block.
    mkfifo((dir / "root/sub/pipe.wav").c_str(), 0600);
    chmod((dir / "root/locked").c_str(), 0);
    // Mode 0 does not keep root out, so the expected number of folders depends on who runs the
    // test.
    const bool root = geteuid() == 0;

    const std::vector<std::string> events = walk({dir / "root", dir / "other"}, dir.path().string() + "/");
    const auto count = [&](const std::string& prefix) {
        // Matching by prefix makes "D root/" count the folder itself and every folder reported
        // beneath it.
        return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.starts_with(prefix); });
    };
    QCOMPARE(count("D root/"), root ? 4 : 3);  // root, sub, sub/elsewhere (+ locked as root)
    QCOMPARE(count("D other/"), 0);            // already walked through the link
    QCOMPARE(count("F root/sub/a.wav"), 1);
    QCOMPARE(count("F root/sub/link.wav"), 1);  // a link to a file is a file
    QCOMPARE(count("F root/sub/elsewhere/b.wav"), 1);
    QCOMPARE(count("F root/sub/broken.wav"), 0);
    QCOMPARE(count("F root/sub/pipe.wav"), 0);  // neither file nor folder
    // Without its permissions back, an ordinary user could not delete the file inside.
    chmod((dir / "root/locked").c_str(), 0700);
}

void FolderScanTest::abortStopsTheReports() {
    TempDir dir;
    fs::create_directories(dir / "a/b");
    for (const char* file : {"a/1.wav", "a/2.wav", "a/3.wav", "a/b/4.wav"})
        touch(dir / file);
    std::atomic<bool> abort = false;
    int files = 0;
    // Files 2 and 3 lie in the same folder as the first, so a count of 1 requires the flag to be
    // read between files, not just between folders.
    const filelist::WalkEvents reports {
        [](const std::string&) {},
        [&](const std::string&, const std::string&, long long) {
            ++files;
            abort = true;  // as if Cancel were pressed during this report
        },
    };
    filelist::walkFolders({(dir / "a").string()}, abort, reports);
    QCOMPARE(files, 1);
}

void FolderScanTest::scanListsAudioFilesWithTheWindowDisabled() {
    TempDir dir;
    fs::create_directories(dir / "one/inner");
    fs::create_directories(dir / "two");
    QVERIFY(testing_support::writeTone(dir / "one/inner/a.wav", 2, 1000, 1));
    QVERIFY(testing_support::writeTone(dir / "two/b.wav", 1, 1000, 1));
    touch(dir / "two/readme.txt");
    // Sets access and modification time alike. The creation time cannot be set this way, so the
    // two differ and the created column shows which one was used.
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001
    QCOMPARE(utimensat(AT_FDCWD, (dir / "two/b.wav").c_str(), old, 0), 0);

    ScanWindow w;
    bool disabledWhileListing = false;
    // The state has to be sampled inside the signal, since the window is enabled again by the time
    // scanToEnd returns. With several signals the last sample counts.
    QObject::connect(w.list, &FileList::rowsAdded, [&] {
        disabledWhileListing = !w.window.isEnabled() && w.dialog.isVisible() && w.dialog.cancelButton->isEnabled();
    });
    QVERIFY(w.scanToEnd({dir / "two", dir / "one"}));
    // Rows follow the order of the folders passed, two before one, not the alphabet, and
    // readme.txt gets no row.
    QCOMPARE(column(*w.list, FileList::fileColumn), (QStringList {"b.wav", "a.wav"}));
    QCOMPARE(column(*w.list, FileList::lengthColumn), (QStringList {"00:01", "00:02"}));
    QVERIFY(disabledWhileListing);
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.dialog.isVisible());
    QVERIFY(!w.hint->isVisible());
    QCOMPARE(w.dialog.fileLabel->text(), QStringLiteral("a.wav"));
    // Scanned files show their creation time where the file system keeps one, else
    // the modification time (here in 2001).
    struct statx info { };
    QCOMPARE(statx(AT_FDCWD, (dir / "two/b.wav").c_str(), 0, STATX_BTIME, &info), 0);
    const QString created = w.list->topLevelItem(0)->text(FileList::createdColumn);
    // statx succeeds even where no creation time is kept; the mask tells whether the field was
    // filled in.
    if (info.stx_mask & STATX_BTIME)
        QCOMPARE(created, filelist::dateText(QDateTime::fromSecsSinceEpoch(info.stx_btime.tv_sec)));
    else
        QCOMPARE(created, filelist::dateText(QDateTime::fromSecsSinceEpoch(978307200)));

    // Scanning the same folders again adds nothing.
    QVERIFY(w.scanToEnd({dir / "one", dir / "two"}));
    QCOMPARE(w.list->topLevelItemCount(), 2);
}

void FolderScanTest::scanOfAnEmptyTreeShowsTheHint() {
    TempDir dir;
    fs::create_directories(dir / "empty/deeper");
    ScanWindow w;
    // "gone" was never created: a folder that does not exist must not keep the scan from
    // finishing.
    QVERIFY(w.scanToEnd({dir / "empty", dir / "gone"}));
    QCOMPARE(w.list->topLevelItemCount(), 0);
    QVERIFY(w.hint->isVisible());
    QVERIFY(w.window.isEnabled());
}

void FolderScanTest::cancelKeepsTheRowsAddedSoFar() {
    TempDir dir;
    constexpr int total = 2000;
    for (int folder = 0; folder < 20; ++folder) {
        const fs::path path = dir / ("f" + std::to_string(folder));
        fs::create_directory(path);
        // 20 folders of 100 files each make the 2000 of `total`. They are empty, yet each one gets
        // a row.
        for (int file = 0; file < total / 20; ++file)
            touch(path / ("s" + std::to_string(file) + ".wav"));
    }
    ScanWindow w;
    QSignalSpy finished(w.scan, &filelist::FolderScan::finished);
    // Cancel is clicked from within the first report of rows, so at least one row is in. The
    // connection must fire only once, or it would cancel the second scan below as well.
    QObject::connect(w.list, &FileList::rowsAdded, w.dialog.cancelButton, &QPushButton::click,
                     Qt::SingleShotConnection);
    w.scan->schedule({dir.path().string()});
    QVERIFY(finished.wait(20000));
    const int kept = w.list->topLevelItemCount();
    QVERIFY(kept >= 1);
    QVERIFY(w.window.isEnabled());
    QVERIFY(!w.dialog.isVisible());
    // Runs the event loop a little longer, so that rows still queued after finished would show up
    // in the next comparison.
    QTest::qWait(50);
    QCOMPARE(w.list->topLevelItemCount(), kept);
    // A second scan lists the rest, and nothing twice.
    QVERIFY(w.scanToEnd({dir.path()}));
    QCOMPARE(w.list->topLevelItemCount(), total);
}

void FolderScanTest::dialogShortensLongFolders() {
    const QFontMetrics metrics(QFont(QStringLiteral("sans"), 9));
    const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
    // Each limit is the measured width of the expected text itself, so the cases hold for whatever
    // font "sans" resolves to. They also require that a text exactly as wide as the limit counts
    // as fitting. Leading folders give way first, then the last folder, then the first slash, and
    // at width 0 nothing is left.
    const struct {
        int maxWidth;
        const char* shortened;
    } cases[] = {
        {width("/music/beats/old/"), "/music/beats/old/"},
        {width("/.../beats/old/"), "/.../beats/old/"},
        {width("/.../old/"), "/.../old/"},
        {width("/.../"), "/.../"},
        {width(".../"), ".../"},
        {0, ""},
    };
    for (const auto& c : cases)
        QCOMPARE(filelist::shortenPath(QStringLiteral("/music/beats/old/"), metrics, c.maxWidth),
                 QString::fromLatin1(c.shortened));
}

// Supplies a main with a QApplication, which the widgets, pixmap and font metrics used above need.
QTEST_MAIN(FolderScanTest)
#include "folder_scan_test.moc"
