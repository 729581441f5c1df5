// SPDX-License-Identifier: GPL-3.0-or-later
// Files coming into the list: accepted types, duplicates, lengths and their text,
// dates, drops from other programs, names that are not UTF-8, and the drop hint.
#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "filelist/file_list.h"
#include "filelist/row_texts.h"

#include <QLabel>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>

using filelist::FileList;
using testing_support::column;
using testing_support::settled;
using testing_support::TempDir;
using testing_support::urlOf;

namespace {

// Feeds a real FileList with files written to a temporary folder, through addFiles as a dialog
// would or through dropped URLs, and compares the rows that result. Files are measured after the
// call that adds them, so each test waits with settled before it reads columns or counts. Paths go
// in as QString or as URLs and come back from the list as byte strings, which matters for names
// that are not UTF-8.
QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// At 1000 frames a second and one channel the files stay small, and a length given in milliseconds
// is a whole number of frames: 2.5 s is exactly 2500.
bool writeWav(const std::filesystem::path& path, double seconds = 1) {
    return testing_support::writeTone(path, seconds, 1000, 1);
}

}  // namespace

class AddingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test. It fixes what a default QLocale formats,
    // whatever the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void acceptsTheAudioExtensionsInAnyCase();
    void lengthTextShowsWholeSeconds();
    void lengthsRoundHalvesToEven();
    void unreadableFilesAreListedWithZeroLength();
    void dropListsFilesAndHandsOnFolders();
    void duplicatesAreSkippedAcrossDialogAndDrop();
    void nonUtf8NameIsListedAndOpenedByItsBytes();
    void dropHintShowsOverTheEmptyList();
    void clearWhileMeasuringListsNothing();
};

void AddingTest::acceptsTheAudioExtensionsInAnyCase() {
    TempDir dir;
    QStringList paths;
    // Only the last extension counts, in either case: d.wav.bak is refused for its .bak, and
    // b.wave although it begins like .wav. Five of the nine names remain, in the order given.
    for (const char* name : {"a.MP3", "b.wave", "c.flac", "d.wav.bak", "noext", "e.Ogg", "f.aif", "g.AIFF", "h.wav"}) {
        QVERIFY(writeWav(dir / name));
        paths << qpath(dir / name);
    }
    FileList list;
    list.addFiles(paths);
    QVERIFY(settled(list));
    QCOMPARE(column(list, FileList::fileColumn), (QStringList {"a.MP3", "e.Ogg", "f.aif", "g.AIFF", "h.wav"}));
    QCOMPARE(column(list, FileList::pathColumn).first(), qpath(dir.path()) + "/");
    QCOMPARE(list.topLevelItem(0)->checkState(0), Qt::Unchecked);
}

void AddingTest::lengthTextShowsWholeSeconds() {
    // 90061000 ms is one day, one hour, one minute and one second; lengthText drops the day and
    // leaves 01:01:01. The hours appear only from 3600000 ms on, and a negative length reads as
    // zero.
    const struct {
        int ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {83000, "01:23"},       {3599000, "59:59"},
        {3600000, "01:00:00"}, {90061000, "01:01:01"},  // a day and more: the hours within the day
        {-1000, "00:00"},
    };
    for (const auto& c : cases)
        QCOMPARE(filelist::lengthText(c.ms), QString::fromLatin1(c.text));
    // A whole list's length keeps its days in the hours.
    QCOMPARE(filelist::totalLengthText(90061000), QStringLiteral("25:01:01"));
    // This many milliseconds does not fit in 32 bits, so the total has to be summed and passed in
    // a wider type.
    QCOMPARE(filelist::totalLengthText(360000000000LL), QStringLiteral("100000:00:00"));
}

void AddingTest::lengthsRoundHalvesToEven() {
    TempDir dir;
    // The two halves together tell the rounding apart: 2.5 gives 2 and 3.5 gives 4, where rounding
    // up would give 3 and 4 and cutting off 2 and 3. 3599.6 s becomes 3600 before the text is
    // made, hence 01:00:00 and not 59:60.
    QVERIFY(writeWav(dir / "a.wav", 2.5));
    QVERIFY(writeWav(dir / "b.wav", 3.5));
    QVERIFY(writeWav(dir / "c.wav", 3599.6));
    QVERIFY(testing_support::writeTone(dir / "d.ogg", 1.4, 8000, 1, 440, 0.3, testing_support::Format::ogg));
    FileList list;
    list.addFiles(QStringList {qpath(dir / "a.wav"), qpath(dir / "b.wav"), qpath(dir / "c.wav"), qpath(dir / "d.ogg")});
    QVERIFY(settled(list));
    QCOMPARE(column(list, FileList::lengthColumn), (QStringList {"00:02", "00:04", "01:00:00", "00:01"}));
}

void AddingTest::unreadableFilesAreListedWithZeroLength() {
    TempDir dir;
    testing_support::writeJunk(dir / "junk.mp3");
    testing_support::writeJunk(dir / "empty.wav", 0);
    QVERIFY(writeWav(dir / "locked.wav", 2));
    chmod((dir / "locked.wav").c_str(), 0);
    FileList list;
    // Four ways to fail: no audio data, no data at all, no permission, and a file that was never
    // made. Each still gets its row.
    list.addFiles(QStringList {qpath(dir / "junk.mp3"), qpath(dir / "empty.wav"), qpath(dir / "locked.wav"),
                               qpath(dir / "gone.wav")});
    QVERIFY(settled(list));
    QCOMPARE(list.topLevelItemCount(), 4);
    const bool root = geteuid() == 0;  // root reads the locked file all the same
    QCOMPARE(column(list, FileList::lengthColumn), (QStringList {"00:00", "00:00", root ? "00:02" : "00:00", "00:00"}));
    // The missing file has no modification time to show, so its date stays blank.
    QCOMPARE(list.topLevelItem(3)->text(FileList::createdColumn), QString());
}

void AddingTest::dropListsFilesAndHandsOnFolders() {
    TempDir dir;
    QVERIFY(writeWav(dir / "song.wav"));
    std::filesystem::create_directory(dir / "beats");
    std::filesystem::create_directory(dir / "album.mp3");
    // An odd second: the Created column shows modification times to 2 seconds.
    const timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
    // The second entry of the array is the modification time. 1700000001 is odd and goes down to
    // 1700000000, the value expected below.
    QCOMPARE(utimensat(AT_FDCWD, (dir / "song.wav").c_str(), times, 0), 0);

    FileList list;
    std::vector<std::vector<std::string>> folders;
    // Each signal is stored as one entry, so the size check below proves that a drop reports its
    // folders together, in the order they were dropped.
    QObject::connect(&list, &FileList::foldersDropped, [&](const auto& dropped) { folders.push_back(dropped); });
    // The web address is no local file and leaves neither a row nor a folder.
    testing_support::dropUrls(
        list,
        {urlOf(dir / "beats"), QUrl("https://example.org/x.mp3"), urlOf(dir / "song.wav"), urlOf(dir / "album.mp3")});
    QVERIFY(settled(list));
    // A folder is searched, never listed as a file, whatever its name ends in.
    QCOMPARE(column(list, FileList::fileColumn), QStringList {"song.wav"});
    QCOMPARE(list.fullPath(0), (dir / "song.wav").string());
    QCOMPARE(list.topLevelItem(0)->text(FileList::createdColumn),
             filelist::dateText(QDateTime::fromSecsSinceEpoch(1700000000)));
    QCOMPARE(folders.size(), std::size_t {1});
    QCOMPARE(folders[0], (std::vector<std::string> {(dir / "beats").string(), (dir / "album.mp3").string()}));
}

void AddingTest::duplicatesAreSkippedAcrossDialogAndDrop() {
    TempDir dir;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "A.wav"})
        QVERIFY(writeWav(dir / name));
    FileList list;
    list.addFiles(QStringList {qpath(dir / "a.wav"), qpath(dir / "b.wav"), qpath(dir / "a.wav")});
    // There is no wait between the two calls, so the duplicate check has to know files that were
    // added but may not be measured yet. Of the eight paths offered, four are distinct. a.wav and
    // A.wav are two files only where the file system tells case apart, which this test needs.
    testing_support::dropUrls(
        list,
        {urlOf(dir / "b.wav"), urlOf(dir / "c.wav"), urlOf(dir / "c.wav"), urlOf(dir / "a.wav"), urlOf(dir / "A.wav")});
    QVERIFY(settled(list));
    // Names are compared as the file system compares them: exactly.
    QCOMPARE(column(list, FileList::fileColumn), (QStringList {"a.wav", "b.wav", "c.wav", "A.wav"}));
    QCOMPARE(list.listedPaths().size(), std::size_t {4});
}

void AddingTest::nonUtf8NameIsListedAndOpenedByItsBytes() {
    TempDir dir;
    // The bytes FF and FE never occur in valid UTF-8. The hyphen also ends the second hex escape,
    // which would otherwise take in any hex digits that followed.
    const std::string bytes = (dir.path() / "\xff\xfe-take.wav").string();
    QVERIFY(writeWav(bytes, 2));
    // Percent-encoding carries the raw bytes through the URL as %FF%FE, while a QString made from
    // the path would lose them. The slash is exempt so that the path keeps its separators.
    QByteArray encoded = QByteArray("file://") + QByteArray::fromStdString(bytes).toPercentEncoding("/");
    FileList list;
    testing_support::dropUrls(list, {QUrl::fromEncoded(encoded)});
    QVERIFY(settled(list));
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.fullPath(0), bytes);
    QCOMPARE(list.topLevelItem(0)->text(FileList::lengthColumn), QStringLiteral("00:02"));
    // Only the readable end is compared, as the first two bytes have no proper text form.
    QVERIFY(list.topLevelItem(0)->text(FileList::fileColumn).endsWith(QStringLiteral("-take.wav")));
}

void AddingTest::dropHintShowsOverTheEmptyList() {
    TempDir dir;
    QVERIFY(writeWav(dir / "a.wav"));
    testing_support::writeJunk(dir / "notes.txt");
    QWidget window;
    // The window is the parent of both widgets and deletes them, so neither is deleted here.
    auto* list = new FileList(&window);
    auto* hint = new QLabel(QStringLiteral("drag and drop files here"), &window);
    list->setDropHint(hint);
    // A child counts as visible only once its window is shown; without this the checks on the hint
    // would fail whatever the list did.
    window.show();
    QVERIFY(hint->isVisible());

    // A refused file adds no row, so the list is still empty and the hint has to stay.
    list->addFiles(QStringList {qpath(dir / "notes.txt")});
    QVERIFY(settled(*list));
    QVERIFY(hint->isVisible());
    testing_support::dropUrls(*list, {urlOf(dir / "a.wav")});
    QVERIFY(settled(*list));
    QVERIFY(!hint->isVisible());
    list->clearRows();
    QVERIFY(hint->isVisible());
}

void AddingTest::clearWhileMeasuringListsNothing() {
    TempDir dir;
    QStringList paths;
    for (int i = 0; i < 600; ++i) {
        const auto path = dir / ("f" + std::to_string(i) + ".wav");
        QVERIFY(writeWav(path, 0.1));
        paths << qpath(path);
    }
    FileList list;
    list.addFiles(paths);
    // Cleared without waiting, while files may still be being measured. Results that come in later
    // must not bring rows back, and the paths must be forgotten too, or the second addFiles would
    // skip them as duplicates.
    list.clearRows();
    QVERIFY(settled(list));
    QCOMPARE(list.topLevelItemCount(), 0);
    QCOMPARE(list.listedPaths().size(), std::size_t {0});
    // Forgotten files can be added again, in order.
    list.addFiles(paths);
    QVERIFY(settled(list));
    QCOMPARE(list.topLevelItemCount(), 600);
    // Row 599 holds f599.wav only if the order given is kept; sorted by text, f99.wav would come
    // last.
    QCOMPARE(list.topLevelItem(599)->text(FileList::fileColumn), QStringLiteral("f599.wav"));
}

// The class has its Q_OBJECT in a .cpp file, so the moc output is included below, after the class
// it refers to.
QTEST_MAIN(AddingTest)
#include "adding_test.moc"
