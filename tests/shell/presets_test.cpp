// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and presets through the window: the first start's file byte for
// byte, settings kept across runs, presets saved and loaded with their dialogs, the path
// repairs, the preset menu, and values a preset cannot push past a control's range.
#include "support/shell_fixture.h"
#include "support/written_files.h"

#include "cli/options.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "shell/widgets/radio_group.h"

#include <cmath>
#include <optional>

using shell::MainControl;
using testing_support::asWritten;
using testing_support::fileBytes;
using testing_support::putFile;
using testing_support::RecordingDialogs;
using testing_support::ShellFixture;

namespace {

// The full expected text of a settings file, one entry per line, for controls nobody has touched;
// a preset saved from such a window has the same lines. Tests compare it byte for byte, so the
// order and the letter case of the keys count as much as the values. The empty last entry stands
// for the blank line that closes a section. Position matters too: the save test overwrites entry
// 5, spinedit2.value, so a line inserted above that one would make it patch the wrong key.
const QStringList firstStartSettings {
    QStringLiteral("[Form1]"),
    QStringLiteral("Combobox4.Text="),
    QStringLiteral("ComboBox5.Text="),
    QStringLiteral("Edit3.Text=_WATERMARKED"),
    QStringLiteral("spinedit1.value=1"),
    QStringLiteral("spinedit2.value=3"),
    QStringLiteral("spinedit3.value=1"),
    QStringLiteral("trackbar1.position=100"),
    QStringLiteral("trackbar2.position=0"),
    QStringLiteral("checkbox2.checked=True"),
    QStringLiteral("checkbox4.checked=False"),
    QStringLiteral("checkbox7.checked=True"),
    QStringLiteral("checkbox8.checked=True"),
    QStringLiteral("combobox1.itemindex=0"),
    QStringLiteral("combobox2.itemindex=1"),
    QStringLiteral("combobox3.itemindex=3"),
    QStringLiteral("combobox6.itemindex=4"),
    QStringLiteral("radiogroup1.itemindex=0"),
    QStringLiteral("CommandLine.Tags=True"),
    QStringLiteral("CommandLine.Limit="),
    QStringLiteral("CommandLine.TagLevel="),
    QStringLiteral("Placement.OnBeat=False"),
    QStringLiteral("Placement.EveryBars=8"),
    QStringLiteral("Placement.FromBar=1"),
    QStringLiteral("Placement.Bpm="),
    QStringLiteral("Placement.IntervalMax=0"),
    QStringLiteral("Placement.Jitter=0"),
    QStringLiteral("Placement.EndTag=False"),
    QStringLiteral("Watermarks.Gain=0"),
    QStringLiteral("Watermarks.Rotation=0"),
    QStringLiteral("Copies.Fade=0"),
    QStringLiteral("Copies.Duck="),
    QStringLiteral("Copies.DuckAttack=50"),
    QStringLiteral("Copies.DuckRelease=250"),
    QStringLiteral("Copies.PerCopyLevel=False"),
    QStringLiteral("Copies.PerCopyRange=6"),
    QString(),
};

// Emits aboutToShow by hand, since the menu fills itself on that signal; no popup opens that would
// have to be closed again. The actions stay in the menu afterwards, so a test can trigger one of
// them after this call.
QStringList menuCaptions(ShellFixture& f) {
    auto* menu = f.find<QMenu>(MainControl::presetMenu);
    emit menu->aboutToShow();
    QStringList captions;
    for (const QAction* item : menu->actions())
        captions << item->text();
    return captions;
}

// The command line's options for one source with the preset at `preset`.
cli::ParseResult parseWithPreset(const QString& preset) {
    // Needs a name of its own: argv keeps only the pointer from c_str(), which must stay valid
    // until parseOptions returns.
    const std::string path = preset.toStdString();
    // No test here creates a.wav, so a parse without error also shows that the source need not
    // exist at this stage.
    const char* argv[] = {"sonoglyph-cli", "--preset", path.c_str(), "a.wav"};
    // The count must match the number of entries in argv, the program name included.
    return cli::parseOptions(4, argv);
}

}  // namespace

// Qt Test runs each private slot as a test, except the one ending in _data, which supplies the
// rows for the slot of the same name. Each test builds its own ShellFixture, so no files or
// control values carry over. A function given to the fixture gets the folder before the window
// starts, which is the moment to place a settings file or presets. Folder paths end in a
// separator, as names are appended directly. Dialogs are recorded instead of shown, with the file
// name to answer set in advance.
class PresetsTest : public QObject {
    Q_OBJECT
private slots:
    void closingAfterAFirstStartWritesTheSettingsFile();
    void settingsComeBackAtTheNextStartAndOtherSectionsStay();
    void aPresetSetsItsKeysRunsHandlersAndRepairsPaths();
    void aPresetSetsNoControlPastItsRange();
    void savePresetStartsInThePresetsFolderAndAddsTheExtension();
    void aMissingPresetsFolderIsMadeOnTheFirstSave();
    void aPresetThatCannotBeWrittenIsSaid();
    void theMenuListsThePresetsFolderEachTimeItOpens();
    void theCommandLineReadsAWindowPresetAsTheWindowDoes();
    void theCommandLinesKeysSetTheLevelControlsAsTheyDoThere_data();
    void theCommandLinesKeysSetTheLevelControlsAsTheyDoThere();
};

void PresetsTest::closingAfterAFirstStartWritesTheSettingsFile() {
    ShellFixture f;
    // Checked while the window is open, so the file found later must come from closing and not
    // from starting.
    QVERIFY(!QFile::exists(f.folder() + QStringLiteral("settings.ini")));
    f.mainWindow().close();
    QCOMPARE(fileBytes(f.folder() + QStringLiteral("settings.ini")), asWritten(firstStartSettings));
    // Writing the first settings file is silent: neither a question nor an error comes up.
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Covers two runs: the first reads the file prepared here, the second reads what the first one
// left behind at the restart.
void PresetsTest::settingsComeBackAtTheNextStartAndOtherSectionsStay() {
    ShellFixture f([](const QString& folder) {
        // A foreign section stands before [Form1], with spaces around its key and value. It must
        // survive the rewrite, though its spacing is normalised to kept=yes.
        putFile(folder + QStringLiteral("settings.ini"),
                asWritten({QStringLiteral("[Notes]"), QStringLiteral(" kept = yes "), QStringLiteral("[Form1]"),
                           QStringLiteral("combobox2.itemindex=3"), QStringLiteral("CheckBox1.Checked=True")}));
    });
    // A listed key sets its box; an unlisted key of the table is applied too.
    QCOMPARE(f.find<QComboBox>(MainControl::sampleRateBox)->currentIndex(), 3);
    // CheckBox1.Checked is not among the lines of firstStartSettings, so it is applied when read
    // but not written back. The check after the restart relies on this.
    QVERIFY(f.find<QCheckBox>(MainControl::mergeCheck)->isChecked());
    // Index 3 has to reach the render object as 22050, so loading a setting does more than move
    // the combo box.
    QCOMPARE(f.mainWindow().fileRender().outputRate(), 22050);

    f.find<QLineEdit>(MainControl::suffixBox)->setText(QStringLiteral("_TAGGED"));
    f.find<QSlider>(MainControl::volumeSlider)->setValue(250);
    f.find<QCheckBox>(MainControl::randomPanCheck)->setChecked(true);
    f.restart();
    QCOMPARE(f.find<QLineEdit>(MainControl::suffixBox)->text(), QStringLiteral("_TAGGED"));
    QCOMPARE(f.find<QSlider>(MainControl::volumeSlider)->value(), 250);
    // The slider counts in hundredths: position 250 reads as 2.5. The label is not stored, so the
    // right text shows that it was brought up to date when the slider's value was restored.
    QCOMPARE(f.find<QLabel>(MainControl::volumeLabel)->text(), QStringLiteral("Watermark volume: 2.5"));
    QVERIFY(f.find<QCheckBox>(MainControl::randomPanCheck)->isChecked());
    QVERIFY(!f.find<QCheckBox>(MainControl::mergeCheck)->isChecked());  // not stored: back to its start

    const QByteArray saved = fileBytes(f.folder() + QStringLiteral("settings.ini"));
    // Compares just the beginning of the file, up to the [Form1] heading, so the keys below it
    // need not be repeated. The empty entry is the blank line now closing the foreign section.
    QVERIFY(saved.startsWith(
        asWritten({QStringLiteral("[Notes]"), QStringLiteral("kept=yes"), QString(), QStringLiteral("[Form1]")})));
}

// Each line of the preset exercises a different rule, and the controls are given other values
// before the load so that a change, or its absence, can be seen.
void PresetsTest::aPresetSetsItsKeysRunsHandlersAndRepairsPaths() {
    ShellFixture f([](const QString& folder) {
        QDir(folder).mkdir(QStringLiteral("watermarks"));
        // Four bytes are no playable sound, but the path repair only needs a file of this name to
        // exist.
        putFile(folder + QStringLiteral("watermarks/tag.wav"), "RIFF");
        // The watermark path names a foreign drive, but its last part, tag.wav, exists in
        // "watermarks", so that file is taken. The output folder does not exist and is emptied.
        // Pan -10 is the far left, and an empty suffix leaves the present one alone.
        putFile(folder + QStringLiteral("presets/radio.wp"),
                asWritten({QStringLiteral("[Form1]"), QStringLiteral("Combobox4.Text=D:\\Tags\\tag.wav"),
                           QStringLiteral("ComboBox5.Text=/no/such/folder"), QStringLiteral("trackbar2.position=-10"),
                           QStringLiteral("Edit3.Text=")}));
    });
    auto* watermarkBox = f.find<QComboBox>(MainControl::watermarkFileBox);
    auto* outputDirBox = f.find<QComboBox>(MainControl::outputDirBox);
    // Typed in first, so that the empty text after the load proves the missing folder was cleared
    // rather than never filled in.
    outputDirBox->setEditText(QStringLiteral("/typed"));
    f.find<QCheckBox>(MainControl::keepLengthCheck)->setChecked(true);

    // The answer must be set before the click, because the dialog takes it during the click. It
    // serves one dialog only; a later click without a new answer counts as cancelled.
    f.dialogs.setNextFileName(f.folder() + QStringLiteral("presets/radio.wp"));
    f.find<QToolButton>(MainControl::loadPresetButton)->click();
    const RecordingDialogs::Shown dialog = f.dialogs.shown().last();
    QCOMPARE(dialog.kind, RecordingDialogs::Kind::openFile);
    QCOMPARE(dialog.folder, f.folder() + QStringLiteral("presets"));

    const QString repaired = f.folder() + QStringLiteral("watermarks/tag.wav");
    QCOMPARE(watermarkBox->currentText(), repaired);
    QCOMPARE(outputDirBox->currentText(), QString());
    // The preset holds only the slider's position, so this text shows that the slider's handler
    // ran as well.
    QCOMPARE(f.find<QLabel>(MainControl::panLabel)->text(), QStringLiteral("Watermark pan: full left"));
    QCOMPARE(f.find<QLineEdit>(MainControl::suffixBox)->text(), QStringLiteral("_WATERMARKED"));  // empty: kept
    QVERIFY(f.find<QCheckBox>(MainControl::keepLengthCheck)->isChecked());                        // not in the preset
    // The repaired path joined the recent watermark files.
    QCOMPARE(fileBytes(f.folder() + QStringLiteral("recentwatermarks.txt")), asWritten({repaired}));

    // Without a file of that name in "watermarks" the foreign path stays.
    putFile(f.folder() + QStringLiteral("presets/radio.wp"),
            asWritten({QStringLiteral("[Form1]"), QStringLiteral("Combobox4.Text=/elsewhere/other.wav")}));
    f.dialogs.setNextFileName(f.folder() + QStringLiteral("presets/radio.wp"));
    f.find<QToolButton>(MainControl::loadPresetButton)->click();
    QCOMPARE(watermarkBox->currentText(), QStringLiteral("/elsewhere/other.wav"));
}

// The values come in through settings.ini at the start, with no dialog involved. Out-of-range
// numbers move to the nearest end of the range, whereas an out-of-range list index is ignored and
// the starting choice stays. Captions cannot be set from the file at all.
void PresetsTest::aPresetSetsNoControlPastItsRange() {
    ShellFixture f([](const QString& folder) {
        putFile(folder + QStringLiteral("settings.ini"),
                asWritten({QStringLiteral("[Form1]"), QStringLiteral("trackbar1.position=9999"),
                           QStringLiteral("spinedit2.value=0"), QStringLiteral("spinedit1.value=-7"),
                           QStringLiteral("combobox2.itemindex=50"), QStringLiteral("radiogroup1.itemindex=-1"),
                           QStringLiteral("checkbox7.checked=1"), QStringLiteral("Label3.Caption=hijacked"),
                           QStringLiteral("Form1.Caption=hijacked"), QStringLiteral("Caption=hijacked")}));
    });
    // 9999 stops at the slider's maximum, 500, instead of being dropped, which would have left the
    // starting 100.
    QCOMPARE(f.find<QSlider>(MainControl::volumeSlider)->value(), 500);
    // 0 becomes the minimum, 1. The starting value is 3, so this is a clamp and not an ignored
    // key; likewise -7 becomes 0 below, where the start is 1.
    QCOMPARE(f.find<QSpinBox>(MainControl::repeatSpin)->value(), 1);
    QCOMPARE(f.find<QSpinBox>(MainControl::insertAtSpin)->value(), 0);
    // 50 is past the end of the list, so the starting index 1 stays; clamping would have chosen
    // the last entry.
    QCOMPARE(f.find<QComboBox>(MainControl::sampleRateBox)->currentIndex(), 1);
    // -1 would mean no choice in the group, so the first format stays selected.
    QCOMPARE(f.find<shell::RadioGroup>(MainControl::formatGroup)->itemIndex(), 0);
    QVERIFY(f.find<QCheckBox>(MainControl::insertAtCheck)->isChecked());
    // The three Caption keys name a label, the form and nothing in particular; neither this text
    // nor the window title may follow them.
    QCOMPARE(f.find<QLabel>(MainControl::watermarkFileLabel)->text(), QStringLiteral("Watermark file:"));
    QCOMPARE(f.mainWindow().windowTitle(), QStringLiteral("Sonoglyph"));
}

void PresetsTest::savePresetStartsInThePresetsFolderAndAddsTheExtension() {
    ShellFixture f;
    f.find<QSpinBox>(MainControl::repeatSpin)->setValue(30);
    f.dialogs.setNextFileName(f.folder() + QStringLiteral("presets/Radio spot"));
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    QCOMPARE(f.dialogs.shown().last().kind, RecordingDialogs::Kind::saveFile);
    QCOMPARE(f.dialogs.shown().last().folder, f.folder() + QStringLiteral("presets"));
    QStringList expected = firstStartSettings;
    // One control was changed, so one line differs from the starting list; all others must be
    // saved with their starting values.
    expected[5] = QStringLiteral("spinedit2.value=30");
    QCOMPARE(fileBytes(f.folder() + QStringLiteral("presets/Radio spot.wp")), asWritten(expected));

    // Saving again under the name without extension asks before replacing it.
    f.find<QSpinBox>(MainControl::repeatSpin)->setValue(40);
    f.dialogs.setNextFileName(f.folder() + QStringLiteral("presets/Radio spot"));
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    // The question comes after the file dialog, because the clash only appears once .wp has been
    // added to the name. It is not answered with a yes here, so the file keeps 30 although the
    // window now holds 40.
    QCOMPARE(f.dialogs.shown().last().kind, RecordingDialogs::Kind::question);
    QCOMPARE(fileBytes(f.folder() + QStringLiteral("presets/Radio spot.wp")), asWritten(expected));

    // A cancelled dialog writes nothing; the settings file is still the store's file.
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    QCOMPARE(QDir(f.folder() + QStringLiteral("presets")).entryList(QDir::Files).size(), 1);
    f.mainWindow().close();
    // The two bytes cut off by mid(2) belong to the start of a written file and would not precede
    // a line in its middle. Finding 40 here shows that closing still writes to settings.ini after
    // a preset was saved elsewhere.
    QVERIFY(fileBytes(f.folder() + QStringLiteral("settings.ini"))
                .contains(asWritten({QStringLiteral("spinedit2.value=40")}).mid(2)));
}

void PresetsTest::aMissingPresetsFolderIsMadeOnTheFirstSave() {
    // Removes the folder before the window starts, so both the start and the menu have to cope
    // without it, silently and with an empty list.
    ShellFixture f([](const QString& folder) { QDir(folder + QStringLiteral("presets")).removeRecursively(); });
    QVERIFY(f.dialogs.shown().isEmpty());
    QCOMPARE(menuCaptions(f), QStringList());
    f.dialogs.setNextFileName(f.folder() + QStringLiteral("presets/first.wp"));
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    QVERIFY(QFile::exists(f.folder() + QStringLiteral("presets/first.wp")));
    // The new folder and its file are picked up at the next opening of the menu, without a
    // restart; first.wp is shown as "First".
    QCOMPARE(menuCaptions(f), QStringList {QStringLiteral("First")});
}

void PresetsTest::aPresetThatCannotBeWrittenIsSaid() {
    ShellFixture f;
    // Only the presets folder is made on demand. Any other missing folder makes the save fail, and
    // the message carries the full path.
    const QString path = f.folder() + QStringLiteral("no such folder/p.wp");
    f.dialogs.setNextFileName(path);
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    QCOMPARE(f.dialogs.texts(RecordingDialogs::Kind::error),
             QStringList {QStringLiteral("cannot save preset %1: it cannot be written").arg(path)});
}

void PresetsTest::theMenuListsThePresetsFolderEachTimeItOpens() {
    ShellFixture f([](const QString& folder) {
        // Only names whose last extension is .wp count, in either letter case, so notes.txt and
        // c.wp.bak are left out. Captions end at the first dot, with a capital first letter and
        // the rest in lower case: "Radio SPOT.mix.wp" becomes "Radio spot".
        for (const char* name : {"b.WP", "notes.txt", "c.wp.bak", "Radio SPOT.mix.wp"})
            putFile(folder + QStringLiteral("presets/") + QLatin1String(name), asWritten({QStringLiteral("[Form1]")}));
        putFile(folder + QStringLiteral("presets/a.wp"),
                asWritten({QStringLiteral("[Form1]"), QStringLiteral("spinedit3.value=7")}));
        // A folder with a matching name must not be listed as a preset.
        QDir(folder + QStringLiteral("presets")).mkdir(QStringLiteral("folder.wp"));
    });
    auto* menu = f.find<QMenu>(MainControl::presetMenu);
    QCOMPARE(menuCaptions(f), (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Radio spot")}));
    QVERIFY(!menu->actions().first()->icon().isNull());

    // Uses the actions left by the menuCaptions call above; the first is a.wp, the only preset
    // here with a value that can be checked.
    menu->actions().first()->trigger();
    QCOMPARE(f.find<QSpinBox>(MainControl::mergeGapSpin)->value(), 7);

    putFile(f.folder() + QStringLiteral("presets/new.wp"), asWritten({QStringLiteral("[Form1]")}));
    // Three presets before plus the new one: the folder is read again at each opening and not
    // remembered.
    QCOMPARE(menuCaptions(f).size(), 4);
}

// Changes many controls, saves them through the window, has the command line parse that preset,
// and compares the render settings field by field. The window keeps its values after the save, so
// its own settings serve as the reference.
void PresetsTest::theCommandLineReadsAWindowPresetAsTheWindowDoes() {
    ShellFixture f;
    // The folder and the watermark file must really exist, because a path that leads nowhere may
    // be repaired or emptied when the preset is read.
    QDir(f.folder()).mkdir(QStringLiteral("out"));
    putFile(f.folder() + QStringLiteral("tag.wav"), "RIFF");
    f.find<QComboBox>(MainControl::watermarkFileBox)->setEditText(f.folder() + QStringLiteral("tag.wav"));
    f.find<QComboBox>(MainControl::outputDirBox)->setEditText(f.folder() + QStringLiteral("out"));
    f.find<QCheckBox>(MainControl::sameDirCheck)->setChecked(false);
    // The space and the accented letter check that the text survives both the file's encoding and
    // the command line's reading of it.
    f.find<QLineEdit>(MainControl::suffixBox)->setText(QStringLiteral("_BEAT \u00e9"));
    f.find<QSpinBox>(MainControl::insertAtSpin)->setValue(12);
    f.find<QSpinBox>(MainControl::repeatSpin)->setValue(45);
    f.find<QCheckBox>(MainControl::repeatCheck)->setChecked(false);
    f.find<QSlider>(MainControl::volumeSlider)->setValue(37);
    f.find<QSlider>(MainControl::panSlider)->setValue(7);
    f.find<QComboBox>(MainControl::channelsBox)->setCurrentIndex(1);
    f.find<QComboBox>(MainControl::sampleRateBox)->setCurrentIndex(6);
    f.find<QComboBox>(MainControl::mp3BitrateBox)->setCurrentIndex(2);
    f.find<QComboBox>(MainControl::oggQualityBox)->setCurrentIndex(10);
    f.find<shell::RadioGroup>(MainControl::formatGroup)->setItemIndex(3);
    f.find<QCheckBox>(MainControl::copyTagsCheck)->setChecked(false);
    f.find<QCheckBox>(MainControl::limitPeaksCheck)->setChecked(true);
    f.find<QDoubleSpinBox>(MainControl::limitCeilingSpin)->setValue(-2.5);
    f.find<QCheckBox>(MainControl::matchTagLevelCheck)->setChecked(true);
    f.find<QDoubleSpinBox>(MainControl::tagLevelSpin)->setValue(-12.3);
    const QString preset = f.folder() + QStringLiteral("presets/beat.wp");
    f.dialogs.setNextFileName(preset);
    f.find<QPushButton>(MainControl::savePresetButton)->click();

    const cli::ParseResult parsed = parseWithPreset(preset);
    // Compares the error text instead of testing for emptiness, so a failure prints what the
    // parser said.
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    QVERIFY(parsed.options.skipped.empty());
    const engine::RenderSettings& byPreset = parsed.options.settings;
    const engine::RenderSettings window = f.mainWindow().settingsFromControls();
    QCOMPARE(byPreset.watermarkFile, window.watermarkFile);
    QCOMPARE(byPreset.outputDirectory, window.outputDirectory);
    QCOMPARE(byPreset.sameDirectory, window.sameDirectory);
    QCOMPARE(byPreset.folderPerFile, window.folderPerFile);
    QCOMPARE(byPreset.suffix, window.suffix);
    QCOMPARE(byPreset.insertWatermark, window.insertWatermark);
    QCOMPARE(byPreset.insertAt, window.insertAt);
    QCOMPARE(byPreset.repeat, window.repeat);
    QCOMPARE(byPreset.repeatInterval, window.repeatInterval);
    QCOMPARE(byPreset.keepLength, window.keepLength);
    QCOMPARE(byPreset.volume, window.volume);
    QCOMPARE(byPreset.pan, window.pan);
    QCOMPARE(byPreset.randomPan, window.randomPan);
    QCOMPARE(byPreset.outputFormat, window.outputFormat);
    QCOMPARE(byPreset.channelsIndex, window.channelsIndex);
    QCOMPARE(byPreset.sampleRateText, window.sampleRateText);
    QCOMPARE(byPreset.mp3BitrateText, window.mp3BitrateText);
    QCOMPARE(byPreset.oggQualityText, window.oggQualityText);
    QCOMPARE(byPreset.merge, window.merge);
    QCOMPARE(byPreset.copyTags, window.copyTags);
    // Checked against the number as well as the window, since two empty optionals would also be
    // equal. Optionals are compared exactly, without the tolerance QCOMPARE gives plain doubles,
    // so -12.3 below must come back from its text as the very same double.
    QCOMPARE(byPreset.limitCeiling, std::optional<double>(-2.5));
    QCOMPARE(byPreset.limitCeiling, window.limitCeiling);
    QCOMPARE(byPreset.tagLevel, std::optional<double>(-12.3));
    QCOMPARE(byPreset.tagLevel, window.tagLevel);
    QVERIFY(parsed.options.presetNotes.empty());
}

// The columns are plain doubles, so NaN marks a level that is switched off; the test turns it into
// an empty optional before comparing.
void PresetsTest::theCommandLinesKeysSetTheLevelControlsAsTheyDoThere_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("copyTags");
    QTest::addColumn<double>("ceiling");   // NaN: no limiter
    QTest::addColumn<double>("tagLevel");  // NaN: no tag level
    const double off = std::nan("");
    // The last key is in lower case on purpose: letter case does not matter in key names.
    QTest::newRow("every key") << QStringList {QStringLiteral("CommandLine.Tags=False"),
                                               QStringLiteral("CommandLine.Limit=-2"),
                                               QStringLiteral("commandline.taglevel=-16")}
                               << false << -2.0 << -16.0;
    // A preset without them, or with them empty, means tags on, no limiter, no tag level.
    QTest::newRow("none") << QStringList {} << true << off << off;
    QTest::newRow("empty") << QStringList {QStringLiteral("CommandLine.Tags="), QStringLiteral("CommandLine.Limit="),
                                           QStringLiteral("CommandLine.TagLevel=")}
                           << true << off << off;
    // Out of the engine's range: not taken, there as here.
    QTest::newRow("out of range") << QStringList {QStringLiteral("CommandLine.Limit=0"),
                                                  QStringLiteral("CommandLine.TagLevel=20.5")}
                                  << true << off << off;
    // Both ends belong to the range: -60 for the ceiling and 20 for the tag level are taken as
    // they are.
    QTest::newRow("range ends") << QStringList {QStringLiteral("CommandLine.Limit=-60"),
                                                QStringLiteral("CommandLine.TagLevel=20")}
                                << true << -60.0 << 20.0;
}

// Loads one preset through the window and then through the command line, and expects the same
// three level settings from both.
void PresetsTest::theCommandLinesKeysSetTheLevelControlsAsTheyDoThere() {
    QFETCH(QStringList, keys);
    QFETCH(bool, copyTags);
    QFETCH(double, ceiling);
    QFETCH(double, tagLevel);
    ShellFixture f([&](const QString& folder) {
        putFile(folder + QStringLiteral("presets/cli.wp"),
                asWritten(QStringList {QStringLiteral("[Form1]"), QStringLiteral("spinedit2.value=20")} + keys
                          + QStringList {QStringLiteral("trackbar1.position=300")}));
    });
    // Every level control away from what the preset means, so each must be set or reset.
    f.find<QCheckBox>(MainControl::copyTagsCheck)->setChecked(!copyTags);
    f.find<QCheckBox>(MainControl::limitPeaksCheck)->setChecked(std::isnan(ceiling));
    f.find<QCheckBox>(MainControl::matchTagLevelCheck)->setChecked(std::isnan(tagLevel));
    const QString preset = f.folder() + QStringLiteral("presets/cli.wp");
    f.dialogs.setNextFileName(preset);
    f.find<QToolButton>(MainControl::loadPresetButton)->click();
    // The keys on either side of them are set; the window says nothing.
    QCOMPARE(f.find<QSpinBox>(MainControl::repeatSpin)->value(), 20);
    QCOMPARE(f.find<QSlider>(MainControl::volumeSlider)->value(), 300);
    // Refused values bring up no message: the "out of range" row also leaves just this one entry.
    QCOMPARE(f.dialogs.shown().size(), 1);  // the open dialog

    // NaN never equals itself, so it has to become an empty optional; an optional holding NaN
    // would fail every comparison.
    const auto optional = [](double value) { return std::isnan(value) ? std::nullopt : std::optional<double>(value); };
    const engine::RenderSettings window = f.mainWindow().settingsFromControls();
    QCOMPARE(window.copyTags, copyTags);
    QCOMPARE(window.limitCeiling, optional(ceiling));
    QCOMPARE(window.tagLevel, optional(tagLevel));
    // Each number box can be edited only while its level is on, so loading a preset must update
    // the enabled state along with the value.
    QCOMPARE(f.find<QDoubleSpinBox>(MainControl::limitCeilingSpin)->isEnabled(), !std::isnan(ceiling));
    QCOMPARE(f.find<QDoubleSpinBox>(MainControl::tagLevelSpin)->isEnabled(), !std::isnan(tagLevel));

    const cli::ParseResult parsed = parseWithPreset(preset);
    QCOMPARE(QString::fromStdString(parsed.error), QString());
    const engine::RenderSettings& byPreset = parsed.options.settings;
    // The window's values were checked against the row above, so agreeing with them also ties the
    // command line to the expected values.
    QCOMPARE(byPreset.copyTags, window.copyTags);
    QCOMPARE(byPreset.limitCeiling, window.limitCeiling);
    QCOMPARE(byPreset.tagLevel, window.tagLevel);
}

// Supplies main with the application object that widgets need. The moc file included after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(PresetsTest)
#include "presets_test.moc"
