// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file, presets and recent lists on disk: encodings, the INI layout, the
// property store's save and load, the one-step replacement of a file, the text helpers.
#include "settings/ini_file.h"
#include "settings/property_store.h"
#include "settings/recent_list.h"
#include "settings/text_file.h"
#include "settings/text_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace settings;
using namespace std::string_literals;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Reads in binary mode so that marks, NULs and CRLF pairs come back unchanged for byte
// comparisons. A file that cannot be opened gives an empty string, the same as an empty file, so a
// test that needs the difference has to check existence itself.
std::string fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line reads it. Old content is truncated, so a call sets the whole file.
void putFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// "ab" as UTF-16 LE: "a\0b\0".
std::string utf16le(std::string_view ascii) {
    std::string out;
    // Each char gets a zero high byte, which is right for ASCII only: a UTF-8 sequence would
    // become one unit per byte. Text beyond ASCII is therefore spelled out as bytes in the tests.
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The bytes the program writes for `lines`, built independently of encodeLines.
std::string asWritten(const Lines& lines) {
    // The mark comes once, then each line with a CRLF of its own, the last one included. No lines
    // at all leave just the two mark bytes.
    std::string out = "\xFF\xFE";
    for (const std::string& line : lines)
        out += utf16le(line + "\r\n");
    return out;
}

TEST(TextFile, DecodesEveryMarkAndRepairsMalformedUnits) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // Strings with a NUL inside are built with an explicit length, since a plain literal would end
    // at the first NUL. In the big-endian row, 12 is the mark and five units: 2 + 5 * 2. In the
    // row of invalid bytes, FF and the unfinished C3 each become one U+FFFD, while the z after
    // them survives.
    for (const Case& c : std::vector<Case> {
             {"UTF-16 LE with mark, CRLF", "\xFF\xFE" + utf16le("[a]\r\nk=v\r\n"), {"[a]", "k=v"}},
             {"UTF-16 BE with mark", std::string("\xFE\xFF\0[\0a\0]\0\n\0k", 12), {"[a]", "k"}},
             {"UTF-8 with mark", "\xEF\xBB\xBFk=\xC3\xA9\n", {"k=\xC3\xA9"}},
             {"UTF-8 without mark, CR and LF alone", "a\rb\nc", {"a", "b", "c"}},
             {"empty lines are kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
             {"invalid UTF-8 bytes", "a\xFF\xC3z", {"a\xEF\xBF\xBD\xEF\xBF\xBDz"}},
             {"overlong UTF-8", "\xC0\xAF", {"\xEF\xBF\xBD\xEF\xBF\xBD"}},
             {"odd last byte of UTF-16", "\xFF\xFE" + utf16le("ab") + "c", {"ab"}},
             {"lone surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), {"\xEF\xBF\xBDx"}},
             {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {"\xF0\x9F\x98\x80"}},
             {"mark only", "\xFF\xFE", {}},
         }) {
        // A final line break adds no empty line after it, so "k=v\r\n" is one line, and a file
        // holding just the mark has none.
        EXPECT_EQ(decodeLines(c.bytes), c.lines) << c.what;
    }
}

TEST(TextFile, EncodesUtf16LittleEndianWithMarkAndCrlfAfterEveryLine) {
    // The empty last entry still gets its CRLF, so it stands in the file as a line of its own.
    EXPECT_EQ(encodeLines({"[Form1]", ""}), asWritten({"[Form1]", ""}));
    // Beyond ASCII: é (U+00E9) and 😀 (a surrogate pair).
    EXPECT_EQ(encodeLines({"\xC3\xA9\xF0\x9F\x98\x80"}), std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE\r\0\n\0", 12));
    // The surrogate pair must come back as one four-byte sequence, not as two replaced halves.
    EXPECT_EQ(decodeLines(encodeLines({"/m\xC3\xBAsica/\xF0\x9F\x98\x80.wav"})),
              Lines {"/m\xC3\xBAsica/\xF0\x9F\x98\x80.wav"});
}

TEST(TextFile, ReadsAtMostOneMebibyteAndDropsTheCutLine) {
    testing_support::TempDir dir;
    std::string big = "\xFF\xFE";
    // Goes past the limit by at least 4096 bytes, so the read has to stop inside the file. A line
    // is 24 characters, 48 bytes: of 1048576 bytes, the mark and 21845 whole lines take 1048562,
    // which leaves 14 bytes of a cut line.
    while (big.size() < maxTextFileBytes + 4096)
        big += utf16le("0123456789abcdef=value\r\n");
    putFile(dir / "big.ini", big);
    const std::optional<TextFileLines> read = readTextFile(dir / "big.ini");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->truncated);
    EXPECT_FALSE(read->lines.empty());
    // The cut line would fail here if it were returned. ASSERT stops at the first wrong line
    // instead of printing thousands of failures.
    for (const std::string& line : read->lines)
        ASSERT_EQ(line, "0123456789abcdef=value");
    EXPECT_FALSE(readTextFile(dir / "missing.ini"));
    // A folder can exist and be opened on some systems, yet it must give the same empty result as
    // a missing file.
    EXPECT_FALSE(readTextFile(dir.path()));
    // Neither waits for a writer nor reads a device's endless bytes.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a regression here
    // shows as a hanging test rather than as a failed line.
    EXPECT_FALSE(readTextFile(dir / "fifo.ini"));
    EXPECT_FALSE(readTextFile("/dev/zero"));
}

// A save replaces the file in one step, as private or shared as it was; where it cannot
// be written, the old file stays whole.
TEST(TextFile, ASaveKeepsTheFilesModeAndFailsWithoutATrace) {
    testing_support::TempDir dir;
    const mode_t previousUmask = ::umask(022);  // a new file would be readable by all
    const fs::path target = dir / "settings.ini";
    putFile(target, "old content");
    // Mode 0600 differs from the 0644 that a file created in the ordinary way gets under umask
    // 022, so the check below can tell a kept mode from a default one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeTextFile(target, {"[Form1]"}));
    EXPECT_EQ(decodeLines(fileBytes(target)), Lines {"[Form1]"});
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The target is the one entry left in the folder. A temporary file left behind by the save
    // would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // The parent folder is missing: the save has to report failure and must not create the folder
    // on the way.
    EXPECT_FALSE(writeTextFile(dir / "no such folder" / "settings.ini", {"x"}));
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
    ::umask(previousUmask);
}

TEST(IniDocument, KeepsOtherSectionsNormalisedAndTheChangedOneLast) {
    // Section and key names compare without letter case, so [form1] continues [Form1] and the
    // count is two. Spaces around a key or value are trimmed, those inside "key one" stay. The
    // stray line before the first section opens no section.
    const IniDocument document = IniDocument::parse({
        "stray=before any section",
        "; a comment",
        "[Form1]",
        "  Edit3.Text = _OLD  ",
        "[Other]",
        "",
        "  key one =  value one ",
        "no equals sign",
        "; another comment",
        "empty=",
        "[form1]",
        "SpinEdit1.Value=7",
    });
    ASSERT_EQ(document.sections().size(), 2u);
    EXPECT_EQ(document.value("FORM1", "edit3.text"), "_OLD");
    EXPECT_EQ(document.value("Form1", "spinedit1.value"), "7");  // a repeated section continues the first
    EXPECT_EQ(document.value("Other", "key one"), "value one");
    // A key with nothing after its equals sign is present with an empty value, unlike an absent
    // key, which gives nullopt.
    EXPECT_EQ(document.value("Other", "empty"), "");
    EXPECT_EQ(document.value("Other", "missing"), std::nullopt);

    IniDocument changed = document;
    // Removing the section first is what moves it to the end: the next setValue finds no Form1 and
    // has to start a new one after [Other].
    changed.removeSection("form1");
    changed.setValue("Form1", "Edit3.Text", "_NEW");
    changed.setValue("Form1", "spinedit1.value", "1");
    changed.setValue("Form1", "EDIT3.TEXT", "_NEWER");  // replaced where it stands
    // EDIT3.TEXT changed the value but not the spelling, so the key keeps the form in which it was
    // first set. Comments and the line without an equals sign are gone, and an empty line closes
    // each section.
    EXPECT_EQ(changed.lines(),
              (Lines {"[Other]", "key one=value one", "empty=", "", "[Form1]", "Edit3.Text=_NEWER", "spinedit1.value=1",
                      ""}));
}

TEST(IniDocument, ALineBreakInAValueCannotStartAKeyOfItsOwn) {
    IniDocument document;
    // Written as it stands, this value would spread over three lines, the second opening [Form1]
    // again and the third adding CheckBox1.Checked. The damage would show only on rereading, so
    // the check parses the written lines and expects one entry.
    document.setValue("Form1", "Edit3.Text", "_X\r\n[Form1]\r\nCheckBox1.Checked=True");
    EXPECT_EQ(IniDocument::parse(document.lines()).section("Form1")->entries.size(), 1u);
}

// Three controls of three kinds, answering like the window's: a text, a number box
// with a range, a check box.
struct FakeControls : PropertyTarget {
    std::string text = "D:\\Tags\\tag.wav";
    int number = 1;
    bool checked = true;
    std::vector<std::string> writes;  // "key=value" in order

    static bool is(std::string_view a, std::string_view b) { return equalIgnoringCase(a, b); }

    bool hasComponent(std::string_view component) const override {
        return is(component, "ComboBox4") || is(component, "SpinEdit1") || is(component, "CheckBox2");
    }
    // An empty optional says that the entry names nothing, and the store then leaves it out. An
    // empty text is a real value and is saved.
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override {
        if (is(component, "ComboBox4") && is(property, "Text")) return text;
        if (is(component, "SpinEdit1") && is(property, "Value")) return std::to_string(number);
        if (is(component, "CheckBox2") && is(property, "Checked")) return booleanText(checked);
        return std::nullopt;
    }
    // The result tells the store whether the value was taken; a refused one appears in the skipped
    // list of the load report. Numbers and booleans are parsed in the condition first, so the
    // dereference in the branch has a value.
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override {
        if (is(component, "ComboBox4") && is(property, "Text")) {
            text = value;
        } else if (is(component, "SpinEdit1") && is(property, "Value") && parseInteger(value)) {
            // A number out of range is held at the nearest end and still counts as written: 99
            // becomes 20.
            number = std::clamp(*parseInteger(value), 0, 20);
        } else if (is(component, "CheckBox2") && is(property, "Checked") && parseBoolean(value)) {
            checked = *parseBoolean(value);
        } else {
            return false;
        }
        // Records the value as it was handed in, before the range is applied, so 99 stays 99 here.
        writes.push_back(std::string(component) + "." + std::string(property) + "=" + std::string(value));
        return true;
    }
};

// GoogleTest builds a new fixture for each test, so the controls start at their defaults. `file`
// is initialised from `dir`, which must stay declared before it.
struct PropertyStoreFixture : ::testing::Test {
    testing_support::TempDir dir;
    fs::path file = dir / "settings.ini";
    FakeControls controls;
};

TEST_F(PropertyStoreFixture, SavesTheThreeEntryExampleByteForByte) {
    // The lookup ignores letter case, but the file gets each key as the entry spells it, with the
    // blanks around it trimmed.
    ASSERT_TRUE(saveProperties(file, "Form1", {"Combobox4.Text", " spinedit1.value\t", "checkbox2.checked"}, controls));
    EXPECT_EQ(
        fileBytes(file),
        asWritten({"[Form1]", "Combobox4.Text=D:\\Tags\\tag.wav", "spinedit1.value=1", "checkbox2.checked=True", ""}));

    // Another program's section stays, normalised, before ours; entries naming nothing
    // are left out.
    putFile(file, asWritten({"; by hand", "[Form1]", "old=1", "[Other]", " a = b ", ""}));
    controls.text.clear();
    ASSERT_TRUE(
        saveProperties(file, "Form1", {"Combobox4.Text", "Label99.Caption", "ComboBox4.Nothing", "  "}, controls));
    // The key old=1 is gone because the section is rebuilt from the entries instead of merged. The
    // cleared text is still a readable property, so its key is written with nothing after the
    // equals sign.
    EXPECT_EQ(fileBytes(file), asWritten({"[Other]", "a=b", "", "[Form1]", "Combobox4.Text=", ""}));
}

TEST_F(PropertyStoreFixture, SavesNothingWhenNothingCanBeWritten) {
    // These bytes are not in the form the program writes, so any rewrite of the file would show in
    // the comparison below.
    putFile(file, "untouched");
    EXPECT_FALSE(saveProperties(file, "Form1", {}, controls));
    EXPECT_FALSE(saveProperties(file, "Form1", {"Nothing.Text"}, controls));
    EXPECT_EQ(fileBytes(file), "untouched");
    // Here the entry itself can be read, and the missing folder alone makes the save fail.
    EXPECT_FALSE(saveProperties(dir / "missing" / "p.wp", "Form1", {"Combobox4.Text"}, controls));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(PropertyStoreFixture, LoadsEveryKeyOfTheSectionItCanAndReportsTheRest) {
    // [Other] holds the same key first, so a loader that ignored sections would put "not ours"
    // into the text.
    putFile(file,
            asWritten({
                "[Other]",
                "ComboBox4.Text=not ours",
                "[FORM1]",
                "Unknown7.Text=x",
                "combobox4.text=",
                "CHECKBOX2.CHECKED=fAlSe",
                "SpinEdit1.Value=99",
                "SpinEdit1.Value=5",
                "SpinEdit1.Colour=red",
            }));
    const LoadReport report = loadProperties(file, "Form1", controls);
    EXPECT_TRUE(report.fileFound);
    EXPECT_EQ(controls.text, "D:\\Tags\\tag.wav");  // an empty value is not applied
    EXPECT_FALSE(controls.checked);
    EXPECT_EQ(controls.number, 20);  // the first of a repeated key, held in range
    // Six keys stand in the section and two are reported, an unknown component and an unknown
    // property. Neither the empty value nor the repeated key counts as skipped.
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].key, "Unknown7.Text");
    EXPECT_EQ(report.skipped[1].key, "SpinEdit1.Colour");

    // Digits and other words are no boolean; an empty value is not applied.
    for (const char* value : {"1", "0", "yes", "T"}) {
        putFile(file, asWritten({"[Form1]", std::string("checkbox2.checked=") + value}));
        // Set again before each load: "0" taken as false would clear it. "1", "yes" or "T" taken
        // as true would change nothing here and show only in the skipped count.
        controls.checked = true;
        EXPECT_EQ(loadProperties(file, "Form1", controls).skipped.size(), 1u) << value;
        EXPECT_TRUE(controls.checked) << value;
    }
    EXPECT_FALSE(loadProperties(dir / "missing.ini", "Form1", controls).fileFound);
}

TEST_F(PropertyStoreFixture, LoadsWhatItCanOfDamagedFiles) {
    // Cutting three bytes from the end leaves the 7 and half of the CR unit, so the last line has
    // no break and an odd byte follows it. The value must still be read.
    const std::string good = utf16le("[Form1]\r\nSpinEdit1.Value=7\r\n");
    for (const std::string& bytes : {
             std::string("\xFF\xFE") + good.substr(0, good.size() - 3),     // cut inside the last line break
             "[Form1]\nSpinEdit1.Value=7\n\xFF\xFF\x00garbage\x01[\n=\n"s,  // the NUL and all after it
             std::string("\xFF\xFE") + good + std::string("\x00\xD8\x00\x00\xFF", 5),
         }) {
        putFile(file, bytes);
        // Reset so that the 7 has to come from this file and not from the round before.
        controls.number = 1;
        loadProperties(file, "Form1", controls);
        EXPECT_EQ(controls.number, 7);
    }
}

TEST(Values, IntegersAndBooleansAsTheFilesSpellThem) {
    EXPECT_EQ(parseInteger("-10"), -10);
    EXPECT_EQ(parseInteger("0"), 0);
    // A minus is the one sign taken, and blanks are not trimmed. 99999999999 is well formed but
    // too large for an int, so it is refused instead of wrapped or held at a limit.
    for (const char* bad : {"", "-", "+3", " 3", "3.0", "0x10", "99999999999", "1e3"})
        EXPECT_FALSE(parseInteger(bad)) << bad;
    EXPECT_EQ(parseBoolean("TRUE"), true);
    EXPECT_EQ(parseBoolean("false"), false);
    EXPECT_EQ(booleanText(true), "True");
    // The split is at the first dot, so later dots belong to the property. Without a component,
    // key() gives the property alone, with no dot before it.
    EXPECT_EQ(splitEntry("ComboBox4.Text.Extra").property, "Text.Extra");
    EXPECT_EQ(splitEntry(".Caption").key(), "Caption");
    EXPECT_EQ(splitEntry("Caption").component, "");
}

TEST(TextHelpers, FindTheSeparatorExactly) {
    struct Case {
        std::string sep, s;
        std::size_t start;
        std::string before;
    };
    for (const Case& c : std::vector<Case> {
             {" ", "44100 hz", 1, "44100"},
             {" ", "0", 1, "0"},
             {" ", "-1 (very low quality)", 1, "-1"},
             {".", "live.at.home.ogg", 1, "live"},
             {".", "live.at.home.ogg", 6, "live.at"},  // the search starts at position 6
             {".", "a.b", 9, "a.b"},                   // start past the end: no occurrence
             {"ab", "xxABxab", 1, "xxABx"},            // letter case counts
             {"", "abc", 1, "abc"},
         }) {
        // The start moves the search, not the beginning of the result: from 6 the first dot of
        // "live.at.home.ogg" is passed and the second found, which gives "live.at" and not "at".
        // Without an occurrence the whole text comes back.
        EXPECT_EQ(beforeFirst(c.s, c.sep, c.start), c.before) << c.s << " from " << c.start;
    }
    EXPECT_EQ(beforeLast("/music/live.at.home.ogg", "."), "/music/live.at.home");
    EXPECT_EQ(beforeLast("noext", "."), "noext");
    EXPECT_EQ(afterLast("/music/song.mp3", "/"), "song.mp3");
    // A missing separator is treated differently by the two: beforeLast returns the whole text,
    // afterLast an empty one. A bare file name therefore gives the same result as a path ending in
    // a slash.
    EXPECT_EQ(afterLast("song.mp3", "/"), "");
    EXPECT_EQ(afterLast("/out/", "/"), "");
}

TEST(RecentList, SortedWithoutDuplicatesComparedExactly) {
    RecentList list;
    // The result of add says whether the list changed, so a repeated or empty entry gives false.
    EXPECT_TRUE(list.add("/tags/b.wav"));
    EXPECT_TRUE(list.add("/tags/A.wav"));
    EXPECT_TRUE(list.add("/tags/a.wav"));  // another file on this file system
    EXPECT_FALSE(list.add("/tags/b.wav"));
    EXPECT_FALSE(list.add(""));
    EXPECT_TRUE(list.add("/out"));
    EXPECT_TRUE(list.add("/out/"));
    // The order is by character code, so "A" comes before "a", and a prefix before the longer
    // text. Paths are not normalised: "/out" and "/out/" remain two entries.
    EXPECT_EQ(list.entries(), (Lines {"/out", "/out/", "/tags/A.wav", "/tags/a.wav", "/tags/b.wav"}));

    testing_support::TempDir dir;
    ASSERT_TRUE(list.save(dir / "recentwatermarks.txt"));
    EXPECT_EQ(fileBytes(dir / "recentwatermarks.txt"), asWritten(list.entries()));

    // A hand-made file: no mark, any order, repeats and blank lines.
    putFile(dir / "recentdirs.txt", "/z\n/a\n\n/z\r\n");
    RecentList dirs;
    ASSERT_TRUE(dirs.load(dir / "recentdirs.txt"));
    EXPECT_EQ(dirs.entries(), (Lines {"/a", "/z"}));
    // A failed load empties the list instead of keeping the two entries from before.
    EXPECT_FALSE(dirs.load(dir / "missing.txt"));
    EXPECT_TRUE(dirs.entries().empty());
}

}  // namespace
