// SPDX-License-Identifier: GPL-3.0-or-later
// The theme, the colours that controls keep, the position bar, the program folder,
// and what a screen reader and the Tab key find.
#include "support/shell_fixture.h"

#include "shell/about_window.h"
#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/program_folder.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/radio_group.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <vector>

using shell::MainControl;
using testing_support::ShellFixture;

namespace {

// ensurePolished() applies the style sheet to the widget now. A widget that has not been shown may
// not be polished yet, and its palette would then lack the sheet's colours.
QColor textColour(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(QPalette::WindowText);
}

// Pixels of the theme's cyan (checked marks, focus and hover outlines).
int cyanPixels(QWidget* widget) {
    // grab() renders the widget into a pixmap, so the count also works while its window is not on
    // screen.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The condition adds 0 or 1. A pixel of (40, 200, 220) passes all four tests and
            // counts; grey (130, 130, 130) fails on red; a dull blue-grey (110, 150, 170) fails on
            // the last one, as blue exceeds red by just 60.
            count += c.red() < 120 && c.green() > 140 && c.blue() > 160 && c.blue() - c.red() > 80;
        }
    return count;
}

// A failed QVERIFY records the failure but returns from this helper alone, so the calling test
// runs on. WriteOnly truncates, so a second call with the same path replaces the content, and the
// QFile destructor closes the file before the caller reads it.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

// QTEST_MAIN runs the private slots one after another in a single process. Each test builds its
// own fixture or widgets, but they share one QApplication, and with it the style sheet and palette
// that an earlier slot left behind.
class LookAndAccessTest : public QObject {
    Q_OBJECT
private slots:
    void themeIsAppliedToTheApplication();
    void brokenThemeKeepsTheDefaultLook();
    void markedControlsKeepTheirColours();
    void indicatorsShowTheirState();
    void suffixBoxShowsItsDefaultWhole();
    void iconsAreDrawnDistinctAtTheirSizes();
    void flatGaugeClampsAndReportsPresses();
    void programFolderFallsBackToConfigFolder();
    void focusedControlsShowAFrame();
    void controlsWithoutTextHaveAccessibleNames();
    void tabOrderFollowsReadingOrder();
};

void LookAndAccessTest::themeIsAppliedToTheApplication() {
    ShellFixture f;
    QVERIFY(f.program().themeApplied());
    QVERIFY(!qApp->styleSheet().isEmpty());
    // The colours are checked as ranges, so a shade of the theme can change without touching this
    // test as long as the surface stays dark and the accent cyan.
    const QColor surface = qApp->palette().color(QPalette::Window);
    const QColor accent = qApp->palette().color(QPalette::Highlight);
    QVERIFY(surface.lightness() < 80);                    // dark slate
    // Hue runs from 0 to 359 with pure cyan at 180. A grey accent has no hue and reports -1, so it
    // fails here too.
    QVERIFY(accent.hue() >= 170 && accent.hue() <= 200);  // cyan
}

void LookAndAccessTest::brokenThemeKeepsTheDefaultLook() {
    // The cast holds because QTEST_MAIN creates a QApplication in a program that uses Qt Widgets.
    QApplication& app = static_cast<QApplication&>(*QCoreApplication::instance());
    // The sheet of an earlier test may still be set. Clearing it first gives the comparison with
    // an empty string at the end its meaning, and the palette is copied after that.
    app.setStyleSheet(QString());
    const QPalette before = app.palette();
    QVERIFY(!shell::applyTheme(app, QStringLiteral(":/theme/missing")));

    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("broken"));
    // The style sheet is valid by itself and so is the first palette line, so the refusal has to
    // come from the bad colour in the second line. A theme applied piece by piece would leave the
    // red text or the #101010 window behind, which the comparisons below would show.
    writeFile(base + ".qss", "QWidget { color: red; }");
    writeFile(base + ".palette", "Window=#101010\nText=not-a-colour\n");
    QVERIFY(!shell::applyTheme(app, base));
    // This replaces the palette file: now the colour is good and the role name is unknown.
    writeFile(base + ".palette", "NoSuchRole=#101010\n");
    QVERIFY(!shell::applyTheme(app, base));

    QCOMPARE(app.styleSheet(), QString());
    QCOMPARE(app.palette().color(QPalette::Window), before.color(QPalette::Window));

    // The start goes on in the default look.
    ShellFixture f;
    QVERIFY(f.mainWindow().previewAvailable());
}

void LookAndAccessTest::markedControlsKeepTheirColours() {
    ShellFixture f;
    // These colours are compared as exact RGB values, so a change to one of them has to be made
    // here as well.
    QCOMPARE(textColour(f.find<QLabel>("Label1")), QColor(31, 63, 95));
    QCOMPARE(textColour(f.find<QLabel>("Label9")), QColor(242, 242, 242));
    QCOMPARE(textColour(f.find<QLabel>("Panel1")), QColor(128, 128, 128));
    // The link label belongs to the About window, so it is looked up there and not among the main
    // window's controls.
    QCOMPARE(
        textColour(f.program().aboutWindow().findChild<QLabel*>(shell::objectNameOf(shell::AboutControl::linkLabel))),
        QColor(0, 0, 255));
    // The drop hint wears the list's background.
    auto* hint = f.find<QLabel>("Panel1");
    // The roles differ on purpose: a label fills its background with Window, an item view with
    // Base. The textColour() call on this label above has already polished it.
    QCOMPARE(hint->palette().color(QPalette::Window),
             f.find<QTreeWidget>("ListView1")->palette().color(QPalette::Base));
}

void LookAndAccessTest::indicatorsShowTheirState() {
    ShellFixture f;
    auto* formats = f.find<shell::RadioGroup>("RadioGroup1");
    QCOMPARE(formats->itemIndex(), 0);
    // The first button is the chosen one, so it must show cyan; its unchosen neighbour must show
    // none at all.
    QVERIFY(cyanPixels(formats->button(0)) > 10);
    QCOMPARE(cyanPixels(formats->button(1)), 0);

    // Checked, unchecked and disabled each look different; a disabled box shows no accent.
    auto* box = f.find<QCheckBox>("CheckBox3");
    box->setChecked(true);
    const QImage checked = box->grab().toImage();
    QVERIFY(cyanPixels(box) > 20);
    box->setChecked(false);
    const QImage unchecked = box->grab().toImage();
    // Zero here shows that the cyan counted before came from the check mark and not from an
    // outline or the text.
    QCOMPARE(cyanPixels(box), 0);
    box->setEnabled(false);
    const QImage disabled = box->grab().toImage();
    // Disabling stops the user, not the program: setChecked() still changes the state, which gives
    // the fourth look.
    box->setChecked(true);
    QCOMPARE(cyanPixels(box), 0);
    const QImage disabledChecked = box->grab().toImage();
    const QList<QImage> looks {checked, unchecked, disabled, disabledChecked};
    // Starting j at i + 1 compares each pair once, six comparisons for the four pictures.
    for (int i = 0; i < looks.size(); ++i)
        for (int j = i + 1; j < looks.size(); ++j)
            QVERIFY2(looks[i] != looks[j], qPrintable(QStringLiteral("looks %1 and %2 match").arg(i).arg(j)));
}

void LookAndAccessTest::suffixBoxShowsItsDefaultWhole() {
    // A text that fits is drawn the same wherever the cursor stands; a clipped one scrolls.
    ShellFixture f;
    auto* suffix = f.find<QLineEdit>("Edit3");
    // The size is pinned because the test depends on it: in a wider box a longer suffix would fit
    // as well.
    QCOMPARE(suffix->size(), QSize(95, 21));
    suffix->setCursorPosition(0);
    const QImage atStart = suffix->grab().toImage();
    // A line edit scrolls to keep its cursor in view, so moving the cursor from the start to the
    // end shifts a text that is too long and changes the picture.
    suffix->setCursorPosition(static_cast<int>(suffix->text().size()));
    QCOMPARE(suffix->grab().toImage(), atStart);
}

void LookAndAccessTest::iconsAreDrawnDistinctAtTheirSizes() {
    // A picture of `size` pixels square that shows something and differs from every
    // picture of that size seen before: a button never shows another's icon or none.
    std::vector<QImage> seen;
    // The checks return from the lambda, not from the test, so a failing picture is reported, left
    // out of `seen`, and the loop goes on with the next one.
    const auto checkNew = [&seen](const QPixmap& picture, int size, const QString& what) {
        // QImage comparison also looks at the format. Without one common format two equal
        // pictures, or an empty one, could pass as different.
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(image.size() == QSize(size, size), qPrintable(what));
        QImage empty(size, size, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        QVERIFY2(image != empty, qPrintable(what + " is empty"));
        for (const QImage& other : seen)
            QVERIFY2(image != other, qPrintable(what + " repeats another picture"));
        seen.push_back(image);
    };
    // Both sizes go into the same `seen` list. Pictures of different sizes are unequal anyway, so
    // a 16 px icon competes just with the other 16 px icons.
    for (const int size : {16, 32})
        for (int i = 0; i <= 8; ++i) {
            const QIcon icon = shell::imageListIcon(static_cast<shell::ImageIndex>(i));
            // QIcon scales a larger picture down when the requested size is absent, so the size
            // has to be listed to show that it was really provided.
            QVERIFY(icon.availableSizes().contains(QSize(size, size)));
            checkNew(icon.pixmap(size, size), size, QStringLiteral("icon %1 at %2 px").arg(i).arg(size));
        }
    checkNew(shell::playPicture(20), 20, QStringLiteral("play"));
    checkNew(shell::stopPicture(20), 20, QStringLiteral("stop"));
    // At 32 px this one is also compared with the nine list icons drawn at that size above.
    checkNew(shell::programPicture(), 32, QStringLiteral("program picture"));
    const QList<QSize> windowIconSizes = shell::programIcon().availableSizes();
    for (const int size : {16, 32, 64})
        QVERIFY(windowIconSizes.contains(QSize(size, size)));
}

void LookAndAccessTest::flatGaugeClampsAndReportsPresses() {
    shell::FlatGauge gauge;
    gauge.resize(200, 25);
    const struct {
        int set;
        int shown;
    } values[] = {{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {150, 100}};
    // The range is 0 to 100: -5 ends at 0 and 150 at 100, while 42 and both limits pass through
    // unchanged.
    for (const auto& v : values) {
        gauge.setValue(v.set);
        QCOMPARE(gauge.value(), v.shown);
    }
    QSignalSpy pressed(&gauge, &shell::FlatGauge::pressed);
    // The signal carries the x position in pixels, not a percentage: in a gauge 200 px wide, 57
    // stays 57 and does not become 28. The right button is reported too.
    QTest::mousePress(&gauge, Qt::RightButton, {}, QPoint(57, 10));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toInt(), 57);
}

void LookAndAccessTest::programFolderFallsBackToConfigFolder() {
    QTemporaryDir exe;
    // A writable folder is returned as it is, with a slash added at the end.
    QCOMPARE(shell::resolveProgramFolder(exe.path()), exe.path() + "/");

    // A folder nobody can write to, and an installed program's writable bin folder.
    QTemporaryDir prefix;
    // This bin folder can be written to, so a test for write access alone would choose it. The
    // menu entry under share/applications beside it marks an installed program, and an empty file
    // is enough for that.
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/applications")));
    QFile menuEntry(prefix.path() + QStringLiteral("/share/applications/sonoglyph.desktop"));
    QVERIFY(menuEntry.open(QIODevice::WriteOnly));
    menuEntry.close();
    for (const QString& folder : {exe.path() + QStringLiteral("/not/there"), prefix.path() + QStringLiteral("/bin")}) {
        // A new config folder for each round means that the existence check at the end cannot pass
        // on a folder left by the round before.
        QTemporaryDir config;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QString chosen = shell::resolveProgramFolder(folder);
        // The variable is put back before the comparisons, because a failing QCOMPARE returns at
        // once and would leave it pointing into a temporary folder that is then deleted.
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(chosen, config.path() + QStringLiteral("/sonoglyph/"));
        // The fallback folder did not exist before the call, so resolveProgramFolder() has to
        // create it.
        QVERIFY(QDir(chosen).exists());
    }
}

void LookAndAccessTest::focusedControlsShowAFrame() {
    // RENDER keeps its red frame until it has the keyboard; the About label and the
    // program picture take the keyboard too and show it the same way.
    ShellFixture f;
    f.mainWindow().show();
    // hasFocus() is true just in the active window, so the focus checks below have to wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow()));
    for (const MainControl role : {MainControl::renderButton, MainControl::aboutLabel, MainControl::aboutPicture}) {
        auto* control = f.find<QWidget>(role);
        QVERIFY(control->focusPolicy() & Qt::TabFocus);
        // Parking the focus on the list takes it away from the control of the previous round and
        // lets the first count be made without a frame.
        f.find<QWidget>(MainControl::fileList)->setFocus();
        const int unfocused = cyanPixels(control);
        control->setFocus();
        QVERIFY(control->hasFocus());
        // Measured as a gain over the unfocused count, since a control may contain cyan of its
        // own: with 35 pixels before, at least 56 are needed.
        QVERIFY2(cyanPixels(control) > unfocused + 20, qPrintable(control->objectName()));
    }
}

void LookAndAccessTest::controlsWithoutTextHaveAccessibleNames() {
    ShellFixture f;
    const struct {
        const char* name;
        QString accessible;
    } named[] = {{"ComboBox4", "Watermark file:"},
                 {"ComboBox5", "Output directory:"},
                 {"SpinEdit1", "Insert watermark at (sec)"},
                 {"SpinEdit2", "Repeat after (sec)"},
                 {"SpinEdit3", "Merge and separate tracks (sec)"},
                 {"Edit3", "Output file suffix:"},
                 {"TrackBar1", "Watermark volume"},
                 {"TrackBar2", "Watermark pan"},
                 {"ComboBox1", "Channels"},
                 {"ComboBox2", "Samplerate"},
                 {"ComboBox6", "MP3 bitrate"},
                 {"ComboBox3", "Ogg quality"},
                 {"RadioGroup1", "Output format"},
                 {"ListView1", "File list"}};
    for (const auto& n : named)
        QCOMPARE(f.mainWindow().findChild<QWidget*>(n.name)->accessibleName(), n.accessible);

    // What a screen reader is told: the quality lists by their label, their choice as the value.
    const struct {
        MainControl list;
        QString name;
        QString value;
    } lists[] = {{MainControl::channelsBox, "Channels", "stereo"},
                 {MainControl::sampleRateBox, "Samplerate", "44100 hz"},
                 {MainControl::mp3BitrateBox, "MP3 bitrate", "128 kbps"},
                 {MainControl::oggQualityBox, "Ogg quality", "3 (default quality)"}};
    for (const auto& l : lists) {
        // The interface is asked directly, so no screen reader has to be running for the test.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(f.find<QWidget>(l.list));
        QVERIFY(spoken);
        QCOMPARE(spoken->role(), QAccessible::ComboBox);
        QCOMPARE(spoken->text(QAccessible::Name), l.name);
        QCOMPARE(spoken->text(QAccessible::Value), l.value);
    }
    auto* channels = f.find<QComboBox>(MainControl::channelsBox);
    // The choice is changed to show that the spoken value follows the list and is not a text set
    // once.
    channels->setCurrentIndex(1);
    QCOMPARE(QAccessible::queryAccessibleInterface(channels)->text(QAccessible::Value), QStringLiteral("mono"));

    // Every control without text of its own, and every picture that acts, is named.
    QList<QWidget*> wordless;
    // The search goes through all levels of children, so it also finds the editors and scroll bars
    // inside other controls. Those are passed over further down.
    for (QWidget* w : f.mainWindow().findChildren<QWidget*>()) {
        // The window is not shown here, so isVisible() would be false throughout. isVisibleTo()
        // asks whether the widget would appear once the window does.
        if (w->isHidden() && !w->isVisibleTo(&f.mainWindow())) continue;
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QTreeWidget*>(w) || qobject_cast<shell::FlatGauge*>(w))
            wordless << w;
    }
    // The two pictures match none of the types tested above and are added by name.
    wordless << f.find<QWidget>("Image3") << f.find<QWidget>("Image4");
    for (QWidget* w : wordless) {
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parent()))
            continue;  // the editor inside a combo box speaks for the box
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parent())) continue;
        if (qobject_cast<QScrollBar*>(w)) continue;  // scroll bars belong to the list or box they scroll
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }
}

void LookAndAccessTest::tabOrderFollowsReadingOrder() {
    ShellFixture f;
    const QStringList expected {"ComboBox4", "Button8",   "ComboBox5", "Button9",   "CheckBox2", "CheckBox5",
                                "CheckBox7", "SpinEdit1", "CheckBox8", "SpinEdit2", "CheckBox1", "SpinEdit3",
                                "Button10",  "Button11",  "CheckBox3", "Edit3",     "TrackBar1", "TrackBar2",
                                "CheckBox4", "ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "Label1",
                                "Button6",   "Button5",   "Button12",  "Button2",   "Button7",   "Button13",
                                "Button14",  "Image4",    "Button4",   "Image3",    "ListView1"};
    QStringList visited;
    QWidget* start = f.find<QWidget>("ComboBox4");
    QWidget* w = start;
    // The focus chain is a ring, so the walk ends back at the start or once the expected names are
    // found. Checking the condition last lets the first control be counted.
    do {
        // The chain also holds containers and inner editors. Names outside the list are skipped,
        // so a new control goes unnoticed here until it is added to `expected`.
        if (expected.contains(w->objectName()) && !visited.contains(w->objectName())) visited << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start && visited.size() < expected.size());
    // A control missing from the chain gives a shorter list, and one out of place a different
    // order; both fail here.
    QCOMPARE(visited, expected);
}

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// class definition.
QTEST_MAIN(LookAndAccessTest)
#include "look_and_access_test.moc"
