// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of the program: the first start's initial values, the two
// failure exits of the audio library, and what closing the window runs.
#include "support/shell_fixture.h"

#include "batch/progress_dialog.h"
#include "filelist/file_list.h"
#include "filelist/scan_dialog.h"
#include "shell/about_window.h"
#include "shell/component_names.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/settings_panel/recent_paths.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// The program window `object` belongs to: the main window holds the others as children.
const QObject* ownerWindow(const QObject* object) {
    // Climbs from the object's parent and stops at the first dialog or at the topmost ancestor. A
    // button inside a dialog therefore belongs to that dialog, even though the dialog itself is a
    // child of the main window.
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (qobject_cast<const QDialog*>(parent) || !parent->parent()) return parent;
    // Reached only for an object without a parent, which belongs to no window but itself.
    return nullptr;
}
}  // namespace
using testing_support::ShellFixture;

// Each test slot builds its own ShellFixture, so it works on a program freshly started in its own
// temporary folder and the slots do not depend on their order. A failed QCOMPARE or QVERIFY
// returns from the function it stands in, so the checks after it are skipped.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsInitialValues();
    void firstStartShowsCaptionsAndItems();
    void everyComponentNamesOneControlOfItsWindow();
    void everyControlOfTheWindowIsShown();
    void windowOpensAtItsSizeAndSplitsIntoFourRegions();
    void smallestWindowKeepsFourListRows();
    void closingRunsShutDown();
};

// The fixture's folder holds nothing but an empty "presets" folder, so the values read here are
// those the program starts with when no earlier run has left any settings.
void StartupTest::firstStartShowsInitialValues() {
    ShellFixture f;
    QVERIFY(f.mainWindow().previewAvailable());
    QCOMPARE(f.audio.starts, 1);
    // The dialogs are recorded from the first moment of the start, so a box shown while the
    // program was starting would still be in this list.
    QVERIFY(f.dialogs.shown().isEmpty());

    // The ticked and the enabled state are checked separately. CheckBox5 is the only one of these
    // boxes that starts disabled, and it starts unticked as well.
    const struct {
        const char* name;
        bool checked;
        bool enabled;
    } boxes[] = {
        {"CheckBox2", true, true},  {"CheckBox5", false, false}, {"CheckBox7", true, true},  {"CheckBox8", true, true},
        {"CheckBox1", false, true}, {"CheckBox3", false, true},  {"CheckBox4", false, true},
    };
    for (const auto& box : boxes) {
        auto* widget = f.find<QCheckBox>(box.name);
        // Checked before the first use: a renamed box then fails with its name instead of crashing
        // the whole test program on a null pointer.
        QVERIFY2(widget, box.name);
        QCOMPARE(widget->isChecked(), box.checked);
        QCOMPARE(widget->isEnabled(), box.enabled);
    }

    QCOMPARE(f.find<QSpinBox>("SpinEdit1")->value(), 1);
    QCOMPARE(f.find<QSpinBox>("SpinEdit2")->value(), 3);
    QCOMPARE(f.find<QSpinBox>("SpinEdit3")->value(), 1);
    // The slider and its label use different scales: position 100 of TrackBar1 reads as "1" in
    // Label10, while position 0 of TrackBar2 reads as "Center" in Label13.
    QCOMPARE(f.find<QSlider>("TrackBar1")->value(), 100);
    QCOMPARE(f.find<QSlider>("TrackBar2")->value(), 0);
    QCOMPARE(f.find<QLabel>("Label10")->text(), QStringLiteral("Watermark volume: 1"));
    QCOMPARE(f.find<QLabel>("Label13")->text(), QStringLiteral("Watermark pan: Center"));
    QCOMPARE(f.find<QLineEdit>("Edit3")->text(), QStringLiteral("_WATERMARKED"));

    const struct {
        const char* name;
        QString text;
    } lists[] = {{"ComboBox1", "stereo"},   {"ComboBox2", "44100 hz"},
                 {"ComboBox6", "128 kbps"}, {"ComboBox3", "3 (default quality)"},
                 {"ComboBox4", ""},         {"ComboBox5", ""}};
    for (const auto& list : lists)
        QCOMPARE(f.find<QComboBox>(list.name)->currentText(), list.text);
    // Index 0 is "WAV", the first of the four formats that firstStartShowsCaptionsAndItems lists.
    QCOMPARE(f.find<shell::RadioGroup>("RadioGroup1")->itemIndex(), 0);

    // Both path boxes start as plain boxes, with nothing to drop down.
    QVERIFY(shell::isPlainBox(f.find<QComboBox>("ComboBox4")));
    QVERIFY(shell::isPlainBox(f.find<QComboBox>("ComboBox5")));

    // The preview bar's design values are placeholders that start-up replaces.
    QCOMPARE(f.find<QLabel>("Label9")->text(), QString());
    QCOMPARE(f.find<shell::FlatGauge>("FlatGauge1")->value(), 0);
    QCOMPARE(f.find<QTreeWidget>("ListView1")->topLevelItemCount(), 0);
    // Asks isHidden rather than isVisible, because isVisible is also false for a child whose
    // window is not on screen. isHidden tells whether the hint itself has been hidden.
    QVERIFY(!f.find<QLabel>("Panel1")->isHidden());

    // The renderer must agree with the lists before the user touches them: "44100 hz" in ComboBox2
    // goes with a rate of 44100, and "stereo" in ComboBox1 with 2 channels.
    QCOMPARE(f.mainWindow().fileRender().outputRate(), 44100);
    QCOMPARE(f.mainWindow().fileRender().outputChannels(), 2);
}

void StartupTest::firstStartShowsCaptionsAndItems() {
    ShellFixture f;
    const struct {
        const char* name;
        QString caption;
    } captions[] = {
        {"Button8", "Choose"},
        {"Button9", "Browse"},
        {"Button10", "Save preset"},
        {"Button6", "Add files"},
        {"Button5", "Clear list"},
        {"Button12", "Check all"},
        {"Button2", "Uncheck all"},
        {"Button7", "Invert checked"},
        {"Button13", "Check selected"},
        {"Button14", "Uncheck selected"},
        {"Button4", "RENDER"},
        {"CheckBox2", "Output files to the same directory as original files"},
        {"CheckBox5", "Create separate folder for each file"},
        {"CheckBox7", "Insert watermark at (sec)"},
        {"CheckBox8", "Repeat after (sec)"},
        {"CheckBox1", "Merge and separate tracks (sec)"},
        {"CheckBox3", "Keep original  length (prevent file ending with watermark tail)"},
        {"CheckBox4", "randomize pan"},
    };
    // Push buttons and check boxes share QAbstractButton, so one table covers both. The captions
    // are compared exactly, spaces included.
    for (const auto& c : captions) {
        auto* button = f.find<QAbstractButton>(c.name);
        QVERIFY2(button, c.name);
        QCOMPARE(button->text(), c.caption);
    }
    QCOMPARE(f.find<QToolButton>("Button11")->text(), QStringLiteral("Load preset"));
    // The button is looked up as a QToolButton because the menu it drops down is checked along
    // with its text.
    QVERIFY(f.find<QToolButton>("Button11")->menu());

    const struct {
        const char* name;
        QString text;
    } labels[] = {{"Label3", "Watermark file:"},
                  {"Label15", "Output directory:"},
                  {"Label16", "Output file suffix:"},
                  {"Label1", "About"},
                  {"Label5", "Channels"},
                  {"Label6", "Samplerate"},
                  {"Label7", "MP3 bitrate"},
                  {"Label8", "Ogg quality"},
                  {"Label12", "Output format"},
                  {"Panel1", "drag and drop files here"}};
    for (const auto& l : labels)
        QCOMPARE(f.find<QLabel>(l.name)->text(), l.text);
    QCOMPARE(f.find<QGroupBox>("GroupBox1")->title(), QStringLiteral("Output file quality"));

    // Collects the entries from top to bottom, so the comparisons below cover their number and
    // order as well as their wording. An entry that moves fails too, as any code that goes by the
    // index would then pick another value: "128 kbps" is index 4 here.
    auto items = [&](const char* name) {
        QStringList result;
        auto* box = f.find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            result << box->itemText(i);
        return result;
    };
    QCOMPARE(items("ComboBox1"), QStringList({"stereo", "mono"}));
    QCOMPARE(items("ComboBox2"),
             QStringList({"48000 hz", "44100 hz", "32000 hz", "22050 hz", "16000 hz", "11025 hz", "8000 hz"}));
    QCOMPARE(items("ComboBox6"),
             QStringList({"320 kbps", "256 kbps", "192 kbps", "160 kbps", "128 kbps", "96 kbps", "80 kbps", "64 kbps",
                          "48 kbps", "32 kbps"}));
    QCOMPARE(items("ComboBox3"),
             QStringList({"-1 (very low quality)", "0", "2", "3 (default quality)", "4", "5", "6", "7", "8", "9",
                          "10 (very high quality)"}));
    // A list that is not editable can show only one of its own entries, so no free text can reach
    // the code that reads it.
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3"})
        QVERIFY2(!f.find<QComboBox>(name)->isEditable(), name);
    auto* radio = f.find<shell::RadioGroup>("RadioGroup1");
    // Must come before the loop: with another number of buttons the test ends here and button(i)
    // is not asked for one that does not exist.
    QCOMPARE(radio->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(radio->button(i)->text(), QStringList({"WAV", "MP3", "OGG", "AIFF"})[i]);

    auto* list = f.find<QTreeWidget>("ListView1");
    QCOMPARE(list->columnCount(), 4);
    const QStringList headers {"File", "Length", "Path", "Created"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(list->headerItem()->text(i), headers[i]);
    QCOMPARE(list->columnWidth(0), 200);
    QCOMPARE(list->columnWidth(2), 500);
    QCOMPARE(list->columnWidth(3), 150);
    // Extended selection lets the user mark several rows with Ctrl and Shift, which "Check
    // selected" and "Uncheck selected" build on.
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Goes through the name table of each window and counts the objects that carry each name. Zero
// means a missing control and two a duplicate, with which a lookup by name could return the wrong
// one.
void StartupTest::everyComponentNamesOneControlOfItsWindow() {
    ShellFixture f;
    // The table is a generic parameter, so tables of different types and lengths can be passed. A
    // failure returns from the lambda only: the windows after it are still checked, and the test
    // still counts as failed.
    const auto check = [](QWidget& window, std::string_view windowName, const auto& table) {
        QCOMPARE(window.objectName(), shell::objectNameOf(windowName));
        for (const auto& row : table) {
            const QString name = shell::objectNameOf(row.name);
            int found = 0;
            // findChildren searches the whole tree, and from the main window that includes the
            // dialogs it holds. If a main window control and a dialog control share a name, two
            // objects are found but only the one owned by this window is counted.
            for (const QObject* object : window.findChildren<QObject*>(name))
                found += ownerWindow(object) == &window;
            QVERIFY2(found == 1, qPrintable(window.objectName() + "." + name + ": " + QString::number(found)));
        }
    };
    check(f.mainWindow(), shell::mainWindowName, shell::mainWindowComponents);
    check(f.program().progressDialog(), shell::progressDialogName, shell::progressDialogComponents);
    check(f.program().aboutWindow(), shell::aboutWindowName, shell::aboutWindowComponents);
    check(f.program().scanDialog(), shell::scanDialogName, shell::scanDialogComponents);
}

void StartupTest::everyControlOfTheWindowIsShown() {
    // No invisible control serves as an operation: a screen reader or a script finds
    // nothing it could press that the user cannot see.
    ShellFixture f;
    shell::MainWindow& window = f.mainWindow();
    window.show();
    // isVisible is true only when the widget and all its ancestors up to the window are shown, so
    // the window has to be on screen before the loops below mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The search also returns buttons of dialogs that are children of the main window. Their
    // window() is the dialog, which is not open here, so they are passed over.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->window() == &window) QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
    // The list's count line takes the drop hint's turn: it is there once rows are.
    const QLabel* countLine = f.find<filelist::FileList>(shell::MainControl::fileList)->countLine();
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->window() == &window && label != countLine)
            QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
}

// Pins the layout in pixels. The four regions fill the height without a gap, 260 + 49 + 52 + 301 =
// 662, and Panel1, the drop hint, is placed on its own with a margin.
void StartupTest::windowOpensAtItsSizeAndSplitsIntoFourRegions() {
    ShellFixture f;
    shell::MainWindow& window = f.mainWindow();
    QCOMPARE(window.windowTitle(), QStringLiteral("Sonoglyph"));
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.size(), QSize(960, 662));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect place;
    } regions[] = {{"GroupBox2", {0, 0, 960, 260}},
                   {"GroupBox3", {0, 260, 960, 49}},
                   {"Panel2", {0, 309, 960, 52}},  // the waveform strip: 25 pixels taller
                   {"ListView1", {0, 361, 960, 301}},
                   {"Panel1", {3, 447, 955, 118}}};
    for (const auto& region : regions)
        QCOMPARE(window.findChild<QWidget*>(region.name)->geometry(), region.place);
    // geometry() counts from the corner of the parent widget, not of the window, so these numbers
    // hold only while each control stays in its present parent.
    QCOMPARE(f.find<QWidget>("GroupBox1")->geometry(), QRect(717, 18, 238, 237));
    QCOMPARE(f.find<QWidget>("Button4")->geometry(), QRect(871, 8, 74, 32));
    QCOMPARE(f.find<QWidget>("ComboBox4")->geometry(), QRect(99, 20, 523, 21));

    // A larger window gives the list all the room; the controls above keep their pixels.
    window.show();
    // A hidden widget gets its resize event only when it is shown, so the window is put on screen
    // before the new size is tried.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(1200, 900);
    // The window grows by 240 x 238 pixels. The list takes both, 960 + 240 = 1200 and 301 + 238 =
    // 539, and Panel1 only the width, 955 + 240 = 1195.
    const struct {
        const char* name;
        QRect place;
    } resized[] = {{"GroupBox2", {0, 0, 960, 260}},
                   {"GroupBox3", {0, 260, 960, 49}},
                   {"Panel2", {0, 309, 960, 52}},
                   {"ListView1", {0, 361, 1200, 539}},
                   {"Panel1", {3, 447, 1195, 118}}};
    for (const auto& region : resized)
        QCOMPARE(window.findChild<QWidget*>(region.name)->geometry(), region.place);
    QCOMPARE(f.find<QWidget>("Button4")->geometry(), QRect(871, 8, 74, 32));
}

// At its smallest the window still shows four rows of the list whole.
void StartupTest::smallestWindowKeepsFourListRows() {
    ShellFixture f;
    shell::MainWindow& window = f.mainWindow();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = f.find<QTreeWidget>("ListView1");
    // Six rows are more than the four that must fit, so the list is really filled past the row
    // measured below. The tree widget takes ownership of the items.
    for (int row = 0; row < 6; ++row)
        list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("clip_%1.wav").arg(row), QStringLiteral("0:01")}));
    QCOMPARE(window.minimumWidth(), 960);
    window.resize(window.minimumSize());
    QCOMPARE(window.size(), window.minimumSize());
    // Row 3 is the fourth. bottom() is the last pixel line inside the rectangle, so it must be
    // less than the viewport's height: with rows of 20 pixels from the top it is 79, which fits a
    // viewport of 80 but not one of 79.
    QVERIFY(list->visualItemRect(list->topLevelItem(3)).bottom() < list->viewport()->height());
    QCOMPARE(f.find<QWidget>("GroupBox3")->geometry(), QRect(0, 260, 960, 49));
}

void StartupTest::closingRunsShutDown() {
    ShellFixture f;
    // A zero timer fires only once an event loop turns, so the window closes after run() has
    // begun. Closing it directly at this point would come before the run that is being tested.
    QTimer::singleShot(0, &f.mainWindow(), [&] { f.mainWindow().close(); });
    QCOMPARE(f.program().run(), 0);
    // Read while the fixture still holds the program, so the one stop counted comes from closing
    // and running out, not from the program's destruction.
    QCOMPARE(f.audio.stops, 1);
}

// Supplies main() with a QApplication, which ShellFixture needs to exist before it starts the
// program.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
