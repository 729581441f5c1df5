// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does to listed rows: sorting by header clicks, reordering by dragging,
// the check commands and the context menu.
#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include "filelist/file_list.h"
#include "filelist/row_texts.h"

#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>

using filelist::FileList;
using testing_support::column;
using testing_support::settled;
using testing_support::TempDir;

namespace {

// Builds a list from rows with chosen names, lengths and dates, acts on it as a user would, and
// compares the order, check marks and selection that follow. The fixture writes a real tone for
// each row and waits until the list has settled, so a test can act at once. Header clicks and menu
// entries are set off through their Qt signals and actions, while dragging and the check commands
// are called directly on the list.
struct Row {
    const char* name;
    double seconds;
    const char* created;  // ISO date and time
};

// A list of rows with the given names, lengths and creation times.
class ListFixture {
public:
    // The creation time is passed in with the path and not taken from the file just written, so a
    // test can place its rows on any day.
    explicit ListFixture(std::initializer_list<Row> rows) {
        std::vector<filelist::NewFile> files;
        for (const Row& row : rows) {
            testing_support::writeTone(dir / row.name, row.seconds, 1000, 1);
            files.push_back({(dir / row.name).string(), QDateTime::fromString(row.created, Qt::ISODate)});
        }
        list.addFiles(std::move(files));
        QVERIFY(settled(list));
    }
    QStringList names() const { return column(list, FileList::fileColumn); }
    // The old selection is dropped first, so exactly the given rows are selected afterwards.
    // check() differs: it adds to the marks already there.
    void select(std::initializer_list<int> rows) {
        list.clearSelection();
        for (const int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }
    void check(std::initializer_list<int> rows) {
        for (const int row : rows)
            list.topLevelItem(row)->setCheckState(0, Qt::Checked);
    }
    // One character for each row from the top, so "-x--" means that only the second of four rows
    // is checked.
    QString checks() const {
        QString marks;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            marks += list.topLevelItem(row)->checkState(0) == Qt::Checked ? 'x' : '-';
        return marks;
    }

    // Declared before the list and so destroyed after it: the folder object outlives the list that
    // refers to its files.
    TempDir dir;
    FileList list;
};

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void textComparisonFoldsOnlyAsciiLetters();
    void headerClicksAlternateTheDirection();
    void lengthSortsByTextAndCreatedByDay();
    void draggingMovesTheFirstSelectedRow();
    void checkCommandsActRowByRow();
    void contextMenuHoldsTheCommandsInOrder();
};

void CommandsTest::textComparisonFoldsOnlyAsciiLetters() {
    // Letters fold to upper case, which decides where "_" goes: 0x5F lies after "A" (0x41) but
    // would lie before "a" (0x61). The accented pair stays unequal, as E9 is greater than C9 and
    // neither is ASCII.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"_a", "a", 1},  // "_" (0x5F) after "A" (0x41)
        {"b", "A", 1},     {"é", "É", 1},      {"", "", 0},
    };
    for (const auto& c : cases) {
        const int result = filelist::compareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign is compared, reduced to -1, 0 or 1; the size of the result is left open.
        QCOMPARE((result > 0) - (result < 0), c.sign);
    }
}

void CommandsTest::headerClicksAlternateTheDirection() {
    ListFixture f({{"b.wav", 1, "2024-01-01T10:00:00"},
                   {"C.wav", 1, "2024-01-01T10:00:00"},
                   {"a.wav", 1, "2024-01-01T10:00:00"}});
    f.select({1});
    // Emitting the header's signal takes the same path as a real click. C.wav, selected in row 1,
    // ends up in row 2.
    f.list.header()->sectionClicked(FileList::fileColumn);
    QCOMPARE(f.names(), (QStringList {"a.wav", "b.wav", "C.wav"}));
    QVERIFY(f.list.topLevelItem(2)->isSelected());          // the selection moves with its row
    // The direction turns with each click, whichever column is clicked. This click uses up the
    // descending turn, so the next one on the file column is ascending again and the one after it
    // descending.
    f.list.header()->sectionClicked(FileList::pathColumn);  // one folder: all equal
    f.list.header()->sectionClicked(FileList::fileColumn);
    QCOMPARE(f.names(), (QStringList {"a.wav", "b.wav", "C.wav"}));
    f.list.header()->sectionClicked(FileList::fileColumn);
    QCOMPARE(f.names(), (QStringList {"C.wav", "b.wav", "a.wav"}));
    QVERIFY(!f.list.sortAscending());
}

void CommandsTest::lengthSortsByTextAndCreatedByDay() {
    ListFixture f({{"hour.wav", 3600, "2024-03-02T08:00:00"},
                   {"short.wav", 5, "2024-03-01T23:59:00"},
                   {"long.wav", 3599, "2024-03-02T00:30:00"},
                   {"early.wav", 9, "2024-02-28T12:00:00"}});
    f.list.sortOnHeaderClick(FileList::lengthColumn);
    // The displayed text decides: 01:00:00 before 59:59.
    QCOMPARE(column(f.list, FileList::lengthColumn), (QStringList {"00:05", "00:09", "01:00:00", "59:59"}));
    // The second click on this list, so it sorts descending although the column is new: 2 March
    // first, then 1 March, then 28 February.
    f.list.sortOnHeaderClick(FileList::createdColumn);
    const QStringList descending = f.names();
    QCOMPARE(descending.mid(2), (QStringList {"short.wav", "early.wav"}));
    // The two rows of 2 March compare equal whatever their times.
    QCOMPARE(QSet<QString>(descending.begin(), descending.begin() + 2), (QSet<QString> {"hour.wav", "long.wav"}));
}

void CommandsTest::draggingMovesTheFirstSelectedRow() {
    ListFixture f({{"a.wav", 1, "2024-01-01T10:00:00"},
                   {"b.wav", 1, "2024-01-01T10:00:00"},
                   {"c.wav", 1, "2024-01-01T10:00:00"},
                   {"d.wav", 1, "2024-01-01T10:00:00"}});
    f.check({0});
    // With two rows selected only the upper one counts. If d.wav were moved instead, the order
    // would become a, d, b, c.
    f.select({0, 3});
    f.list.moveFirstSelectedTo(1);  // onto the row below: nothing changes
    QCOMPARE(f.names(), (QStringList {"a.wav", "b.wav", "c.wav", "d.wav"}));
    f.select({0});
    // The target is a gap counted before the row is taken out. Row 0 moved to 2 goes in front of
    // c.wav, and once its old place closes up it stands in row 1. Moving up needs no such shift,
    // as row 3 to 0 shows below.
    f.list.moveFirstSelectedTo(2);  // two rows down: one place down
    QCOMPARE(f.names(), (QStringList {"b.wav", "a.wav", "c.wav", "d.wav"}));
    QCOMPARE(f.checks(), QStringLiteral("-x--"));  // the check mark travels with it
    QCOMPARE(f.list.fullPath(1), (f.dir / "a.wav").string());
    f.select({3});
    f.list.moveFirstSelectedTo(0);
    QCOMPARE(f.names(), (QStringList {"d.wav", "b.wav", "a.wav", "c.wav"}));
    f.select({1});
    f.list.moveFirstSelectedTo(7);  // below the last row: nothing
    QCOMPARE(f.names(), (QStringList {"d.wav", "b.wav", "a.wav", "c.wav"}));
}

void CommandsTest::checkCommandsActRowByRow() {
    // The first three commands ignore the selection. checkSelected leaves row 1 checked and adds
    // row 2; uncheckSelected clears row 1 and finds row 2 already clear.
    const struct {
        void (FileList::*command)();
        const char* after;  // from checks "xx--" and selection {1, 2}
    } cases[] = {
        {&FileList::checkAll, "xxxx"},      {&FileList::uncheckAll, "----"},      {&FileList::invertChecked, "--xx"},
        {&FileList::checkSelected, "xxx-"}, {&FileList::uncheckSelected, "x---"},
    };
    ListFixture f({{"a.wav", 1, "2024-01-01T10:00:00"},
                   {"b.wav", 1, "2024-01-01T10:00:00"},
                   {"c.wav", 1, "2024-01-01T10:00:00"},
                   {"d.wav", 1, "2024-01-01T10:00:00"}});
    for (const auto& c : cases) {
        // Marks survive from one case to the next and check() only adds, so each case has to start
        // from an empty list of marks.
        f.list.uncheckAll();
        f.check({0, 1});
        f.select({1, 2});
        (f.list.*c.command)();
        QCOMPARE(f.checks(), QString::fromLatin1(c.after));
    }
    // This relies on the last case of the table, which leaves "x---". A case added after it would
    // change the expected paths.
    QCOMPARE(f.list.checkedPaths(), (std::vector<std::string> {(f.dir / "a.wav").string()}));
}

void CommandsTest::contextMenuHoldsTheCommandsInOrder() {
    ListFixture f({{"a.wav", 1, "2024-01-01T10:00:00"}});
    QStringList items;
    // Separators become "-", so one comparison covers the texts, their order and their grouping.
    for (const QAction* action : f.list.contextMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items,
             (QStringList {"Check all", "Uncheck all", "Invert checked", "-", "Check selected", "Uncheck selected", "-",
                           "Remove selected", "Clear list"}));
    f.list.checkAllAction->trigger();
    QCOMPARE(f.checks(), QStringLiteral("x"));
    bool clearAsked = false;
    // The clear entry is checked by the signal it sends, not by the rows. The lambda runs directly
    // within trigger(), so the flag is already set on the next line.
    QObject::connect(&f.list, &FileList::clearRequested, [&] { clearAsked = true; });
    f.list.clearAction->trigger();
    QVERIFY(clearAsked);
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
