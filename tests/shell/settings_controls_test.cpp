// SPDX-License-Identifier: GPL-3.0-or-later
// The settings controls' handlers: slider labels, double clicks, the folder-per-file
// box's enabling, the level controls, the derived rate and channels, and values held in their ranges.
#include "support/shell_fixture.h"

#include "shell/main_window.h"
#include "shell/settings_panel/slider_labels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <optional>

using shell::MainControl;
using testing_support::ShellFixture;

namespace {
// Types `text` character by character, as a keyboard with any layout would.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The event carries the character as its text with key code 0, so the widget can react
        // only to the text, and characters without a Qt key code, such as an accented letter or a
        // Chinese one, can be sent too. sendEvent delivers before it returns, so the event may
        // live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
}  // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields; a test that
// needs a window builds its own ShellFixture, so widgets are not shared between tests or rows.
class SettingsControlsTest : public QObject {
    Q_OBJECT
private slots:
    void sliderLabel_data();
    void sliderLabel();
    void volumeLabelUsesTheUsersDecimalSeparator();
    void volumeGainInDecibels_data();
    void volumeGainInDecibels();
    void levelControlsReachTheRenderSettings();
    void doubleClickResetsSliders();
    void folderPerFileEnabledOnlyWithoutMergeOrSameFolder_data();
    void folderPerFileEnabledOnlyWithoutMergeOrSameFolder();
    void outputRateFollowsTheUsersChoice();
    void outputChannelsFollowTheUsersChoice();
    void insertionTimeRaisesNegativesToZero();
    void keyboardStopsAtTheLimitsTheEngineReads();
    void typedGarbageLeavesValidValues();
};

void SettingsControlsTest::sliderLabel_data() {
    // The column names and types must match the QFETCH calls in sliderLabel, and every row must
    // stream its values in this order.
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Positions are hundredths of the gain shown: 150 reads 1.5. The row holds object names rather
    // than pointers, because the window does not exist yet when the table is built.
    const auto volume = [](const char* row, int position, const char* text) {
        QTest::newRow(row) << shell::objectNameOf(MainControl::volumeSlider)
                           << shell::objectNameOf(MainControl::volumeLabel) << position << text;
    };
    volume("volume mute", 0, "Watermark volume: mute");
    volume("volume lowest", 1, "Watermark volume: 0.01");
    volume("volume two digits", 5, "Watermark volume: 0.05");
    // 0.29 has no exact binary form and is stored slightly below its value, so a label that cut
    // off digits instead of rounding would show 0.28.
    volume("volume binary-unfriendly", 29, "Watermark volume: 0.29");
    volume("volume unity", 100, "Watermark volume: 1");
    volume("volume one and a half", 150, "Watermark volume: 1.5");
    volume("volume top", 500, "Watermark volume: 5");
    const auto pan = [](const char* row, int position, const char* text) {
        QTest::newRow(row) << shell::objectNameOf(MainControl::panSlider) << shell::objectNameOf(MainControl::panLabel)
                           << position << text;
    };
    // The two ends and the centre are given in words; in between the number is shown, with an
    // explicit plus sign on the right-hand side.
    pan("pan left end", -10, "Watermark pan: full left");
    pan("pan left", -9, "Watermark pan: -9");
    pan("pan near left", -1, "Watermark pan: -1");
    pan("pan centre", 0, "Watermark pan: Center");
    pan("pan near right", 1, "Watermark pan: +1");
    pan("pan right", 9, "Watermark pan: +9");
    pan("pan right end", 10, "Watermark pan: full right");
}

void SettingsControlsTest::sliderLabel() {
    QFETCH(QString, slider);
    QFETCH(QString, label);
    QFETCH(int, position);
    QFETCH(QString, text);
    ShellFixture f;
    auto* bar = f.mainWindow().findChild<QSlider*>(slider);
    auto* caption = f.mainWindow().findChild<QLabel*>(label);
    // Both 4 and 5 lie inside the pan range of -10 to 10 as well as the volume range, so neither
    // is clamped onto the row's own position.
    bar->setValue(position == 5 ? 4 : 5);  // a real change, so the handler runs
    bar->setValue(position);
    QCOMPARE(caption->text(), text);
    // Random pan shows the slider's value all the same.
    f.find<QCheckBox>(MainControl::randomPanCheck)->setChecked(true);
    QCOMPARE(caption->text(), text);
}

void SettingsControlsTest::volumeLabelUsesTheUsersDecimalSeparator() {
    // The locale is passed in directly, so the result does not depend on the machine's own locale
    // and no window is needed.
    QCOMPARE(shell::volumeLabelText(150, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("Watermark volume: 1,5"));
    QCOMPARE(shell::volumeLabelText(5, QLocale(QLocale::French, QLocale::France)),
             QStringLiteral("Watermark volume: 0,05"));
}

void SettingsControlsTest::volumeGainInDecibels_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // The expected figures follow 20 * log10(position / 100), rounded to one decimal: 50 gives
    // -6.02, shown as -6.0, and 500 gives 13.98, shown as +14.0. Position 0 has no finite
    // logarithm, hence -inf.
    QTest::newRow("mute") << 0 << "(-inf dB)";
    QTest::newRow("lowest") << 1 << "(-40.0 dB)";
    QTest::newRow("half") << 50 << "(-6.0 dB)";
    QTest::newRow("just under unity") << 99 << "(-0.1 dB)";
    QTest::newRow("unity") << 100 << "(0.0 dB)";
    QTest::newRow("just over unity") << 101 << "(+0.1 dB)";
    QTest::newRow("double") << 200 << "(+6.0 dB)";
    QTest::newRow("top") << 500 << "(+14.0 dB)";
}

// Beside the slider, and in its description for a screen reader.
void SettingsControlsTest::volumeGainInDecibels() {
    QFETCH(int, position);
    QFETCH(QString, text);
    ShellFixture f;
    auto* slider = f.find<QSlider>(MainControl::volumeSlider);
    // setValue signals only a real change, so the slider first goes to a value that differs from
    // the row's: 1, or 2 when the row itself is 1.
    slider->setValue(position == 1 ? 2 : 1);
    slider->setValue(position);
    QCOMPARE(f.find<QLabel>(MainControl::volumeGainLabel)->text(), text);
    QCOMPARE(slider->accessibleDescription(), text);
    // The same row serves for German by swapping the point for a comma; the mute text has no point
    // and stays as it is.
    QCOMPARE(shell::volumeGainText(position, QLocale(QLocale::German, QLocale::Germany)),
             QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void SettingsControlsTest::levelControlsReachTheRenderSettings() {
    ShellFixture f;
    auto* copyTags = f.find<QCheckBox>(MainControl::copyTagsCheck);
    auto* limit = f.find<QCheckBox>(MainControl::limitPeaksCheck);
    auto* ceiling = f.find<QDoubleSpinBox>(MainControl::limitCeilingSpin);
    auto* match = f.find<QCheckBox>(MainControl::matchTagLevelCheck);
    auto* level = f.find<QDoubleSpinBox>(MainControl::tagLevelSpin);
    // At first: tags copied, no limiter, no tag level, the numbers offered greyed out.
    engine::RenderSettings s = f.mainWindow().settingsFromControls();
    QVERIFY(s.copyTags);
    // Both fields are optionals, and an empty one means the feature is off, even though the box
    // beside it still shows a number.
    QVERIFY(!s.limitCeiling && !s.tagLevel);
    QCOMPARE(ceiling->value(), -1.0);
    QCOMPARE(level->value(), -16.0);
    QVERIFY(!ceiling->isEnabled() && !level->isEnabled());

    copyTags->setChecked(false);
    limit->setChecked(true);
    match->setChecked(true);
    QVERIFY(ceiling->isEnabled() && level->isEnabled());
    // The boxes hold the engine's ranges, with one decimal: no ceiling at or over 0 dBTP.
    ceiling->setValue(0.0);
    level->setValue(99.0);
    s = f.mainWindow().settingsFromControls();
    QVERIFY(!s.copyTags);
    // Comparing whole optionals checks that a value is present as well as what it is. The 0.0 set
    // above was clamped to -0.1, and the 99.0 to 20.0.
    QCOMPARE(s.limitCeiling, std::optional<double>(-0.1));
    QCOMPARE(s.tagLevel, std::optional<double>(20.0));
    ceiling->setValue(-99.0);
    level->setValue(-99.0);
    s = f.mainWindow().settingsFromControls();
    QCOMPARE(s.limitCeiling, std::optional<double>(-60.0));
    QCOMPARE(s.tagLevel, std::optional<double>(-60.0));
    // The comparisons above leave the function when they fail, so both optionals hold a value by
    // the time they are dereferenced. This ties the boxes' lower end to the engine's own checks.
    QVERIFY(engine::validCeiling(*s.limitCeiling) && engine::validTagLevel(*s.tagLevel));

    // Unchecked, a number no longer counts and keeps its value for the next time.
    limit->setChecked(false);
    QVERIFY(!f.mainWindow().settingsFromControls().limitCeiling);
    QVERIFY(!ceiling->isEnabled());
    QCOMPARE(ceiling->value(), -60.0);
}

void SettingsControlsTest::doubleClickResetsSliders() {
    ShellFixture f;
    auto* volume = f.find<QSlider>(MainControl::volumeSlider);
    auto* pan = f.find<QSlider>(MainControl::panSlider);
    // Both sliders start away from the values a reset gives, so the double clicks on their labels
    // have something to change.
    volume->setValue(250);
    pan->setValue(-7);
    QTest::mouseDClick(f.find<QLabel>(MainControl::volumeLabel), Qt::LeftButton);
    QTest::mouseDClick(f.find<QLabel>(MainControl::panLabel), Qt::LeftButton);
    QCOMPARE(volume->value(), 100);
    QCOMPARE(pan->value(), 0);
    QCOMPARE(f.find<QLabel>(MainControl::volumeLabel)->text(), QStringLiteral("Watermark volume: 1"));
    QCOMPARE(f.find<QLabel>(MainControl::panLabel)->text(), QStringLiteral("Watermark pan: Center"));
}

void SettingsControlsTest::folderPerFileEnabledOnlyWithoutMergeOrSameFolder_data() {
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("enabled");
    // Together the rows cover all four combinations; the box is enabled only when neither of the
    // other two is checked.
    QTest::newRow("neither") << false << false << true;
    QTest::newRow("merge") << true << false << false;
    QTest::newRow("same folder") << false << true << false;
    QTest::newRow("both") << true << true << false;
}

void SettingsControlsTest::folderPerFileEnabledOnlyWithoutMergeOrSameFolder() {
    QFETCH(bool, merge);
    QFETCH(bool, sameFolder);
    QFETCH(bool, enabled);
    ShellFixture f;
    auto* folderPerFile = f.find<QCheckBox>(MainControl::folderPerFileCheck);
    auto* sameDir = f.find<QCheckBox>(MainControl::sameDirCheck);
    // Make the folder-per-file box usable and give it a mark, then change the other two.
    QTest::mouseClick(sameDir, Qt::LeftButton);
    // The click toggles the same-folder box, so this also guards the starting state: it holds only
    // if that box began checked and merge began unchecked.
    QVERIFY(folderPerFile->isEnabled());
    folderPerFile->setChecked(true);

    f.find<QCheckBox>(MainControl::mergeCheck)->setChecked(merge);
    sameDir->setChecked(sameFolder);
    QCOMPARE(folderPerFile->isEnabled(), enabled);
    QVERIFY(folderPerFile->isChecked());  // greyed out, the mark stays
    // The mark is set in every row, so whether the layout is used depends here on the other two
    // boxes alone.
    QCOMPARE(f.mainWindow().settingsFromControls().usesFolderPerFile(), enabled);

    // Greying the whole window (as a run does) does not turn the layout off.
    f.mainWindow().setEnabled(false);
    // Disabling a window makes isEnabled() false for its child widgets too, so settings that
    // relied on that call would lose the layout in the "neither" row, where true is still
    // expected.
    QCOMPARE(f.mainWindow().settingsFromControls().usesFolderPerFile(), enabled);
}

void SettingsControlsTest::outputRateFollowsTheUsersChoice() {
    ShellFixture f;
    auto* rates = f.find<QComboBox>(MainControl::sampleRateBox);
    // Listed in the order of the box's entries, since the loop uses the index for both.
    const int expected[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
    rates->setCurrentIndex(0);  // set by code, like a loaded setting: no handler runs
    // The box now stands on the entry for 48000, yet the render still reports 44100: the rate
    // follows a choice made by the user, not a change of index made by code.
    QCOMPARE(f.mainWindow().fileRender().outputRate(), 44100);
    // Starts at 1 because the box already stands on entry 0; each Down moves one entry on, ending
    // at index 6 with 8000.
    for (int i = 1; i < 7; ++i) {
        QTest::keyClick(rates, Qt::Key_Down);
        QCOMPARE(rates->currentIndex(), i);
        QCOMPARE(f.mainWindow().fileRender().outputRate(), expected[i]);
    }
    QTest::keyClick(rates, Qt::Key_Home);
    QCOMPARE(f.mainWindow().fileRender().outputRate(), expected[0]);
}

void SettingsControlsTest::outputChannelsFollowTheUsersChoice() {
    ShellFixture f;
    auto* channels = f.find<QComboBox>(MainControl::channelsBox);
    QTest::keyClick(channels, Qt::Key_Down);
    QCOMPARE(channels->currentText(), QStringLiteral("mono"));
    QCOMPARE(f.mainWindow().fileRender().outputChannels(), 1);
    QTest::keyClick(channels, Qt::Key_Up);
    QCOMPARE(f.mainWindow().fileRender().outputChannels(), 2);
}

void SettingsControlsTest::insertionTimeRaisesNegativesToZero() {
    ShellFixture f;
    auto* spin = f.find<QSpinBox>(MainControl::insertAtSpin);
    spin->setValue(-7);
    QCOMPARE(spin->value(), 0);

    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("-5"));
    // The minus must count: if it were dropped while typing, the remaining digit would give 5
    // instead of 0.
    QCOMPARE(spin->value(), 0);
    QCOMPARE(f.mainWindow().settingsFromControls().insertAt, 0);

    // No upper bound of its own: ten hours and more are kept.
    spin->setValue(36000);
    QCOMPARE(f.mainWindow().settingsFromControls().insertAt, 36000);
    // Close to the largest 32-bit int, 2147483647, so the value must pass from the box to the
    // settings without being clamped or overflowing.
    spin->setValue(2000000000);
    QCOMPARE(f.mainWindow().settingsFromControls().insertAt, 2000000000);
}

void SettingsControlsTest::keyboardStopsAtTheLimitsTheEngineReads() {
    // Held keys run past both ends; the engine must read the limits, never a repeat of
    // 0 s (endless copies), a gap over 20 s or a level beyond the slider's ends.
    ShellFixture f;
    const shell::MainWindow& window = f.mainWindow();
    const auto press = [](QWidget* control, Qt::Key key) {
        control->setFocus();
        // The count must be enough to cross the widest range, 1 to 3600. A spin box's page step is
        // ten single steps, so with single steps of 1 the presses cover 4000.
        for (int i = 0; i < 400; ++i)
            QTest::keyClick(control, key);
    };
    const struct {
        shell::MainControl control;
        // A function rather than a stored number, so that the settings are read afresh after each
        // run of key presses.
        std::function<int()> read;
        int lowest;
        int highest;
    } limits[] = {
        {MainControl::repeatSpin, [&] { return window.settingsFromControls().repeatInterval; }, 1, 3600},
        {MainControl::mergeGapSpin, [&] { return window.settingsFromControls().mergeGap; }, 0, 20},
        {MainControl::volumeSlider, [&] { return window.settingsFromControls().volume; }, 0, 500},
        {MainControl::panSlider, [&] { return window.settingsFromControls().pan; }, -10, 10},
    };
    for (const auto& limit : limits) {
        auto* control = f.find<QWidget>(limit.control);
        // Going down first means the second run crosses the whole range from its lowest value to
        // its highest.
        press(control, Qt::Key_PageDown);
        QCOMPARE(limit.read(), limit.lowest);
        press(control, Qt::Key_PageUp);
        QCOMPARE(limit.read(), limit.highest);
    }
    // The loop ends each control on its highest value, so the labels must now show 500 as 5 and 10
    // as full right.
    QCOMPARE(f.find<QLabel>(MainControl::volumeLabel)->text(), QStringLiteral("Watermark volume: 5"));
    QCOMPARE(f.find<QLabel>(MainControl::panLabel)->text(), QStringLiteral("Watermark pan: full right"));
}

void SettingsControlsTest::typedGarbageLeavesValidValues() {
    ShellFixture f;
    for (const MainControl role : {MainControl::insertAtSpin, MainControl::repeatSpin, MainControl::mergeGapSpin}) {
        auto* spin = f.find<QSpinBox>(role);
        spin->setFocus();
        spin->selectAll();
        // Mixes letters, a minus, digits in exponent form, an accented letter and a space, so some
        // characters may be accepted and others refused.
        typeText(spin, QStringLiteral("x-9e99\u00e9 "));
        // Leaving the field makes a spin box interpret any text still pending, so the value
        // checked next is the settled one.
        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY2(spin->value() >= spin->minimum() && spin->value() <= spin->maximum(), qPrintable(spin->objectName()));
    }
    QVERIFY(f.mainWindow().settingsFromControls().insertAt >= 0);
    QVERIFY(f.mainWindow().settingsFromControls().repeatInterval >= 1);

    auto* suffix = f.find<QLineEdit>(MainControl::suffixBox);
    suffix->clear();
    const QString typed = QStringLiteral("_../\u00fc\u4e2d%s%n\"'");
    typeText(suffix, typed);
    // Path characters, printf-style markers, quotes and non-ASCII letters must all arrive
    // unchanged. fromStdString decodes UTF-8, so the settings must hold the suffix in that
    // encoding.
    QCOMPARE(QString::fromStdString(f.mainWindow().settingsFromControls().suffix), typed);
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(SettingsControlsTest)
#include "settings_controls_test.moc"
