// SPDX-License-Identifier: GPL-3.0-or-later
// The placement dialog: its controls and their greying, Cancel keeping everything, OK
// reaching the render settings and moving the copies, the summary beside its button, and
// its settings in presets and the settings file, several watermark files included.
#include "support/placement_controls.h"
#include "support/shell_fixture.h"
#include "support/written_files.h"

#include "engine/render_settings.h"
#include "settings/ini_file.h"
#include "shell/component_names.h"
#include "shell/main_window.h"
#include "shell/settings_panel/settings_panel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using shell::MainControl;
using shell::PlacementControl;
using testing_support::acceptPlacement;
using testing_support::asWritten;
using testing_support::cancelPlacement;
using testing_support::openPlacementDialog;
using testing_support::placementControl;
using testing_support::putFile;
using testing_support::setPlacementControls;
using testing_support::ShellFixture;

namespace {

// Placement settings away from every default, with three further watermark files.
engine::RenderSettings changedPlacement(const QString& folder) {
    // The object starts at the defaults, so fields outside the placement stay equal to those in
    // placementOf(), and the two can be compared with ==.
    engine::RenderSettings s;
    s.onBeat = true;
    s.everyBars = 4;
    s.fromBar = 3;
    // Values with a fraction, like this one and the -4.5 dB below, would show up as a difference
    // if a control or a file kept whole numbers.
    s.bpm = 92.5;
    // On the beat this counts in bars, like everyBars: the summary reads it as "gaps up to 6
    // bars".
    s.repeatIntervalMax = 6;
    s.jitter = 1;
    s.endTag = true;
    // This gain belongs to the first watermark, the one chosen in the main window. The further
    // files carry their own gains in moreWatermarks.
    s.watermarkGainDb = -3;
    // Just the paths matter to these tests, which write no such files.
    for (const char* name : {"b.wav", "c.mp3", "d.ogg"})
        s.moreWatermarks.push_back({(folder + QLatin1String(name)).toStdString(), 0});
    // The three rows end up with -4.5, 0 and 2 dB, all different, so a gain that lands on the
    // wrong row is noticed.
    s.moreWatermarks[0].gainDb = -4.5;
    s.moreWatermarks[2].gainDb = 2;
    s.rotation = engine::TagRotation::random;
    s.fadeMs = 30;
    s.duckDb = 6;
    s.duckAttackMs = 70;
    s.duckReleaseMs = 300;
    // This counts in the summary just while the tag level is matched, so a test that expects it
    // there has to tick that box in the main window.
    s.tagLevelPerCopy = true;
    s.perCopyRangeDb = 3.5;
    return s;
}

// The placement fields of the window's settings, the others at their defaults.
engine::RenderSettings placementOf(ShellFixture& f) {
    // The values come from settingsFromControls(), so a comparison covers the window's settings
    // and not the state of the dialog. A new placement field has to be copied below as well, or a
    // test that sets it will fail.
    const engine::RenderSettings all = f.mainWindow().settingsFromControls();
    engine::RenderSettings s;
    s.onBeat = all.onBeat;
    s.everyBars = all.everyBars;
    s.fromBar = all.fromBar;
    s.bpm = all.bpm;
    s.repeatIntervalMax = all.repeatIntervalMax;
    s.jitter = all.jitter;
    s.endTag = all.endTag;
    s.watermarkGainDb = all.watermarkGainDb;
    s.moreWatermarks = all.moreWatermarks;
    s.rotation = all.rotation;
    s.fadeMs = all.fadeMs;
    s.duckDb = all.duckDb;
    s.duckAttackMs = all.duckAttackMs;
    s.duckReleaseMs = all.duckReleaseMs;
    s.tagLevelPerCopy = all.tagLevelPerCopy;
    s.perCopyRangeDb = all.perCopyRangeDb;
    return s;
}

// Sets `s` through the dialog and presses OK.
void choosePlacement(ShellFixture& f, const engine::RenderSettings& s) {
    // The dialog must be open before its controls can be set. If it does not open, QVERIFY returns
    // from this helper alone and the calling test goes on with its next check.
    QVERIFY(openPlacementDialog(f));
    setPlacementControls(f, s);
    acceptPlacement(f);
}

// Loads the preset at `path` through "Load preset".
void loadPreset(ShellFixture& f, const QString& path) {
    // The answer has to be in place before the click, because the file name is asked for while the
    // click is handled.
    f.dialogs.setNextFileName(path);
    f.find<QToolButton>(MainControl::loadPresetButton)->click();
}

// The tool tip holds the whole summary; the label's own text is cut to what its two lines can
// show.
QString summary(ShellFixture& f) { return f.find<QLabel>(MainControl::placementSummary)->toolTip(); }

}  // namespace

// Each test starts with a fixture of its own, so it begins at the default placement. The helpers
// above drive the dialog as a user would, and the results are read from the window's settings, its
// summary or a file.
class PlacementDialogTest : public QObject {
    Q_OBJECT
private slots:
    void dialogNamesItsControlsAndGreysWhatIsOff();
    void cancelKeepsEverything();
    void okReachesTheSettingsAndMovesTheCopies();
    void levelSectionFollowsMatchTagLevel();
    void presetKeepsSeveralWatermarks();
    void presetFilesReadAsTheCommandLineReadsThem();
    void settingsFileKeepsThePlacement();
};

void PlacementDialogTest::dialogNamesItsControlsAndGreysWhatIsOff() {
    ShellFixture f;
    // The pointer is used again after Cancel at the end, so closing the dialog hides it and does
    // not delete it.
    shell::PlacementDialog* dialog = openPlacementDialog(f);
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->objectName(), shell::objectNameOf(shell::placementDialogName));
    // Exactly one match rules out both a missing control and two that share a name.
    for (const auto& row : shell::placementDialogComponents)
        QVERIFY2(dialog->findChildren<QWidget*>(shell::objectNameOf(row.name)).size() == 1, row.name.data());
    for (auto* spin : dialog->findChildren<QAbstractSpinBox*>())
        QVERIFY2(!spin->accessibleName().isEmpty(), qPrintable(spin->objectName()));

    // At the defaults: whole seconds, a fixed interval, no ducking; their numbers greyed.
    QVERIFY(placementControl<QRadioButton>(f, PlacementControl::secondsRadio)->isChecked());
    // These depend on a single choice, placing on the beat.
    const PlacementControl beatNumbers[] = {PlacementControl::everyBarsSpin, PlacementControl::fromBarSpin,
                                            PlacementControl::autoTempoRadio, PlacementControl::typedTempoRadio};
    // These each need an option of their own besides; the loops below check both groups first off
    // and then on.
    const PlacementControl offNumbers[]
        = {PlacementControl::bpmSpin,         PlacementControl::intervalMaxSpin, PlacementControl::jitterSpin,
           PlacementControl::duckSpin,        PlacementControl::duckAttackSpin,  PlacementControl::duckReleaseSpin,
           PlacementControl::perCopyRangeSpin};
    for (const PlacementControl role : beatNumbers)
        QVERIFY(!placementControl<QWidget>(f, role)->isEnabled());
    for (const PlacementControl role : offNumbers)
        QVERIFY(!placementControl<QWidget>(f, role)->isEnabled());
    QCOMPARE(placementControl<QLabel>(f, PlacementControl::intervalMaxUnit)->text(), QStringLiteral("s"));

    // Each option brings its numbers; on the beat counts in bars.
    placementControl<QRadioButton>(f, PlacementControl::onBeatRadio)->setChecked(true);
    for (const PlacementControl role : beatNumbers)
        QVERIFY(placementControl<QWidget>(f, role)->isEnabled());
    // The tempo number needs two choices, on the beat and a typed tempo, and so far just the first
    // is made.
    QVERIFY(!placementControl<QWidget>(f, PlacementControl::bpmSpin)->isEnabled());
    placementControl<QRadioButton>(f, PlacementControl::typedTempoRadio)->setChecked(true);
    for (const PlacementControl role : {PlacementControl::variedIntervalCheck, PlacementControl::jitterCheck,
                                        PlacementControl::duckCheck, PlacementControl::perCopyLevelCheck})
        placementControl<QCheckBox>(f, role)->setChecked(true);
    // The range of the level per copy is the exception: its check box is ticked but greyed while
    // the main window does not match the tag level, so its number must stay greyed. The others
    // must be enabled.
    for (const PlacementControl role : offNumbers)
        QVERIFY2(placementControl<QWidget>(f, role)->isEnabled() == (role != PlacementControl::perCopyRangeSpin),
                 shell::componentName(role).data());
    QCOMPARE(placementControl<QLabel>(f, PlacementControl::jitterUnit)->text(), QStringLiteral("bars"));

    // The keyboard goes through the sections in reading order.
    const PlacementControl order[]
        = {PlacementControl::onBeatRadio,         PlacementControl::everyBarsSpin,      PlacementControl::fromBarSpin,
           PlacementControl::variedIntervalCheck, PlacementControl::endTagCheck,        PlacementControl::firstGainSpin,
           PlacementControl::moreWatermarksTable, PlacementControl::addWatermarkButton, PlacementControl::fadeSpin,
           PlacementControl::duckCheck,           PlacementControl::duckReleaseSpin};
    QWidget* w = placementControl<QWidget>(f, order[0]);
    // The search goes on from the control found last, as w is not reset between rounds.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget* next = placementControl<QWidget>(f, order[i]);
        int steps = 0;
        // The chain is a ring, so without the limit of 100 steps a control missing from it would
        // keep this loop running for ever.
        while (w != next && steps++ < 100)
            w = w->nextInFocusChain();
        QVERIFY2(w == next, shell::componentName(order[i]).data());
    }
    cancelPlacement(f);
    QVERIFY(!dialog->isVisible());
}

void PlacementDialogTest::cancelKeepsEverything() {
    ShellFixture f;
    const engine::RenderSettings before = f.mainWindow().settingsFromControls();
    // The spy must exist before the dialog opens, or a signal sent while the controls change would
    // be missed.
    QSignalSpy moved(f.mainWindow().findChild<shell::SettingsPanel*>(), &shell::SettingsPanel::placementChanged);
    QVERIFY(openPlacementDialog(f));
    setPlacementControls(f, changedPlacement(f.folder()));
    cancelPlacement(f);
    // The whole settings are compared here, not just the placement, so a side effect on another
    // field would show as well.
    QCOMPARE(f.mainWindow().settingsFromControls(), before);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(summary(f), QString());
    // Opened again, it shows what holds, not what was cancelled.
    QVERIFY(openPlacementDialog(f));
    // The dialog object is reused, so opening it has to fill the controls again from the settings;
    // otherwise the cancelled values would still stand there.
    QVERIFY(placementControl<QRadioButton>(f, PlacementControl::secondsRadio)->isChecked());
    QCOMPARE(placementControl<QTableWidget>(f, PlacementControl::moreWatermarksTable)->rowCount(), 0);
    // Escape cancels too.
    setPlacementControls(f, changedPlacement(f.folder()));
    // The key goes to the dialog itself, where QDialog treats Escape as a rejection.
    QTest::keyClick(f.mainWindow().findChild<shell::PlacementDialog*>(), Qt::Key_Escape);
    QCOMPARE(f.mainWindow().settingsFromControls(), before);
}

void PlacementDialogTest::okReachesTheSettingsAndMovesTheCopies() {
    ShellFixture f;
    // Without a matched tag level the summary expected below would lack its last part, the level
    // per copy.
    f.find<QCheckBox>(MainControl::matchTagLevelCheck)->setChecked(true);
    QSignalSpy moved(f.mainWindow().findChild<shell::SettingsPanel*>(), &shell::SettingsPanel::placementChanged);
    const engine::RenderSettings chosen = changedPlacement(f.folder());
    choosePlacement(f, chosen);
    QCOMPARE(placementOf(f), chosen);
    // Many fields changed, yet the signal comes once for the whole dialog and not once per
    // control.
    QCOMPARE(moved.count(), 1);
    // The count of 4 tags is the first watermark plus the three further files, and the first tag's
    // gain is named separately.
    QCOMPARE(summary(f),
             QStringLiteral("every 4 bars from bar 3 at 92.5 BPM, gaps up to 6 bars, first up to 1 bars "
                            "late, a tag at the end, 4 tags at random, first tag -3 dB, fades 30 ms, "
                            "ducked 6 dB, level per copy ±3.5 dB"));
    // The label shows what its two lines hold, and says there is more.
    const QString shown = f.find<QLabel>(MainControl::placementSummary)->text();
    QVERIFY(shown.startsWith(QStringLiteral("every 4 bars from bar 3")));
    QVERIFY(shown.endsWith(QStringLiteral("…")));

    // OK with nothing changed moves nothing; the dialog shows what holds.
    QVERIFY(openPlacementDialog(f));
    QVERIFY(placementControl<QRadioButton>(f, PlacementControl::onBeatRadio)->isChecked());
    acceptPlacement(f);
    // The count stays at 1: OK sends the signal just when the placement differs from what held
    // before.
    QCOMPARE(moved.count(), 1);

    // Back to the defaults: the summary goes.
    choosePlacement(f, engine::RenderSettings {});
    QCOMPARE(placementOf(f), engine::RenderSettings {});
    QCOMPARE(moved.count(), 2);
    QCOMPARE(f.find<QLabel>(MainControl::placementSummary)->text(), QString());
}

void PlacementDialogTest::levelSectionFollowsMatchTagLevel() {
    ShellFixture f;
    auto* match = f.find<QCheckBox>(MainControl::matchTagLevelCheck);
    // Off, on and off again shows that the greying follows the main window in both directions,
    // with the same dialog reused.
    for (const bool on : {false, true, false}) {
        match->setChecked(on);
        QVERIFY(openPlacementDialog(f));
        QCOMPARE(placementControl<QCheckBox>(f, PlacementControl::perCopyLevelCheck)->isEnabled(), on);
        // setChecked() also works on a greyed box, so the option is ticked in all three rounds.
        // The range below therefore depends on the tag level alone.
        placementControl<QCheckBox>(f, PlacementControl::perCopyLevelCheck)->setChecked(true);
        QCOMPARE(placementControl<QWidget>(f, PlacementControl::perCopyRangeSpin)->isEnabled(), on);
        acceptPlacement(f);
    }
    // Greyed, the choice stays; it counts in the summary only with a tag level.
    QVERIFY(f.mainWindow().settingsFromControls().tagLevelPerCopy);
    QCOMPARE(summary(f), QString());
    match->setChecked(true);
    // The summary changes with the main window's box alone, without opening the dialog. The ±6 dB
    // is the default range, as this test sets none.
    QCOMPARE(summary(f), QStringLiteral("level per copy ±6 dB"));
}

void PlacementDialogTest::presetKeepsSeveralWatermarks() {
    ShellFixture f;
    const engine::RenderSettings chosen = changedPlacement(f.folder());
    choosePlacement(f, chosen);
    const QString preset = f.folder() + QStringLiteral("presets/tags.wp");
    f.dialogs.setNextFileName(preset);
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    // The file is read back directly, so the check covers what was written and not what the window
    // would make of it.
    const std::optional<settings::IniFileRead> saved = settings::readIniFile(preset.toStdString());
    QVERIFY(saved);
    const auto value = [&](const char* key) { return saved->document.value("Form1", key).value_or("(none)"); };
    // The keys count from 2, as the first watermark is number 1: row 0 is File2 and row 2 is
    // File4, so there must be no File5.
    QCOMPARE(value("Watermarks.File2"), chosen.moreWatermarks[0].file);
    QCOMPARE(value("Watermarks.Gain2"), std::string("-4.5"));
    QCOMPARE(value("Watermarks.File4"), chosen.moreWatermarks[2].file);
    QCOMPARE(value("Watermarks.Gain4"), std::string("2"));
    QCOMPARE(value("Watermarks.File5"), std::string("(none)"));
    QCOMPARE(value("Placement.Bpm"), std::string("92.5"));
    QCOMPARE(value("Copies.Duck"), std::string("6"));

    // Fewer files saved over it leave none of the old ones behind.
    engine::RenderSettings one = chosen;
    // The preset is saved again under the same name with b.wav alone. File3 and File4 left over
    // from the first save would come back as extra rows on loading.
    one.moreWatermarks.resize(1);
    choosePlacement(f, one);
    f.dialogs.setNextFileName(preset);
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    // Going back to the defaults first means that the values found after loading must come from
    // the preset.
    choosePlacement(f, engine::RenderSettings {});
    QSignalSpy moved(f.mainWindow().findChild<shell::SettingsPanel*>(), &shell::SettingsPanel::placementChanged);
    loadPreset(f, preset);
    QCOMPARE(placementOf(f), one);
    QVERIFY(moved.count() >= 1);
    QVERIFY(summary(f).contains(QStringLiteral("2 tags at random")));

    // The first preset back, then one without the keys: the defaults again.
    choosePlacement(f, chosen);
    f.dialogs.setNextFileName(preset);
    f.find<QPushButton>(MainControl::savePresetButton)->click();
    const QString plain = f.folder() + QStringLiteral("presets/plain.wp");
    // This file carries a suffix and no placement keys. The suffix shows below that the preset
    // really was loaded.
    putFile(plain, asWritten({QStringLiteral("[Form1]"), QStringLiteral("Edit3.Text=_PLAIN")}));
    loadPreset(f, preset);
    QCOMPARE(placementOf(f), chosen);
    // The spy has counted the changes made so far; cleared, it counts just the load that follows.
    moved.clear();
    loadPreset(f, plain);
    // Keys that are absent must put the defaults back. Keeping the current values would leave the
    // placement of the preset loaded before.
    QCOMPARE(placementOf(f), engine::RenderSettings {});
    QCOMPARE(f.mainWindow().settingsFromControls().suffix, std::string("_PLAIN"));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(summary(f), QString());
    // A preset that cannot be opened changes nothing.
    choosePlacement(f, chosen);
    loadPreset(f, f.folder() + QStringLiteral("presets/missing.wp"));
    QCOMPARE(placementOf(f), chosen);
}

// Hand-written files: keys in any letter case and order, numbers held to their ranges as
// the command line holds them, malformed values passed over (their default), the further
// files in the order of their numbers with gaps closed and a lone gain dropped.
void PlacementDialogTest::presetFilesReadAsTheCommandLineReadsThem() {
    ShellFixture f;
    const QString preset = f.folder() + QStringLiteral("presets/hand.wp");
    // EveryBars=5000 is held to the maximum, while Gain2=99 ends as 0 dB and Bpm=500,
    // PerCopyRange=-1, Rotation=2 and FromBar=abc leave the defaults. File17 and File02 are not
    // taken as further files, and Gain3 has no File3 to belong to.
    putFile(preset,
            asWritten({QStringLiteral("[Form1]"), QStringLiteral("watermarks.gain4=-2"),
                       QStringLiteral("Watermarks.File4=/tags/d.wav"), QStringLiteral("Watermarks.File2=/tags/b.wav"),
                       QStringLiteral("Watermarks.Gain3=5"), QStringLiteral("Watermarks.Gain2=99"),
                       QStringLiteral("Watermarks.File17=/tags/x.wav"), QStringLiteral("Watermarks.File02=/tags/y.wav"),
                       QStringLiteral("PLACEMENT.ONBEAT=true"), QStringLiteral("Placement.EveryBars=5000"),
                       QStringLiteral("Placement.FromBar=abc"), QStringLiteral("Placement.Bpm=500"),
                       QStringLiteral("Copies.Duck=0"), QStringLiteral("Copies.Fade=25"),
                       QStringLiteral("Watermarks.Rotation=2"), QStringLiteral("Copies.PerCopyRange=-1")}));
    loadPreset(f, preset);
    engine::RenderSettings expected;
    expected.onBeat = true;
    // The limit is taken from the engine, so the expectation follows if the range changes.
    expected.everyBars = engine::barsRange.max;
    // File2 and File4 become rows one and two although File4 stands first in the file. The gain of
    // -2 reaches d.wav through a key in lower case that comes before its file.
    expected.moreWatermarks = {{"/tags/b.wav", 0}, {"/tags/d.wav", -2}};
    expected.fadeMs = 25;
    QCOMPARE(placementOf(f), expected);
}

void PlacementDialogTest::settingsFileKeepsThePlacement() {
    ShellFixture f;
    const engine::RenderSettings chosen = changedPlacement(f.folder());
    choosePlacement(f, chosen);
    // The comparison after the restart needs the placement to be stored and read again, not just
    // kept in the controls.
    f.restart();
    QCOMPARE(placementOf(f), chosen);
    QVERIFY(openPlacementDialog(f));
    // The table lists the further files alone, so it has three rows although four tags take turns.
    QCOMPARE(placementControl<QTableWidget>(f, PlacementControl::moreWatermarksTable)->rowCount(), 3);
    QCOMPARE(placementControl<QSpinBox>(f, PlacementControl::everyBarsSpin)->value(), 4);
}

// The generated moc file is included below the class because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(PlacementDialogTest)
#include "placement_dialog_test.moc"
