// The settings controls' handlers: slider labels, double clicks, CheckBox5's
// enabling, the derived rate and channels, and values held in their ranges.
#include "support/shell_fixture.h"

#include "shell/main_window.h"
#include "shell/slider_labels.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using testing_support::ShellFixture;

namespace {
// Types `text` character by character, as a keyboard with any layout would.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
}  // namespace

class SettingsControlsTest : public QObject {
    Q_OBJECT
private slots:
    void sliderLabel_data();
    void sliderLabel();
    void volumeLabelUsesTheUsersDecimalSeparator();
    void doubleClickResetsSliders();
    void checkBox5EnabledOnlyWithoutMergeOrSameFolder_data();
    void checkBox5EnabledOnlyWithoutMergeOrSameFolder();
    void outputRateFollowsTheUsersChoice();
    void outputChannelsFollowTheUsersChoice();
    void insertionTimeRaisesNegativesToZero();
    void rangesAreHeld();
    void typedGarbageLeavesValidValues();
};

void SettingsControlsTest::sliderLabel_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    const auto volume = [](const char* row, int position, const char* text) {
        QTest::newRow(row) << "TrackBar1"
                           << "Label10" << position << text;
    };
    volume("volume mute", 0, "Watermark volume: mute");
    volume("volume lowest", 1, "Watermark volume: 0.01");
    volume("volume two digits", 5, "Watermark volume: 0.05");
    volume("volume binary-unfriendly", 29, "Watermark volume: 0.29");
    volume("volume unity", 100, "Watermark volume: 1");
    volume("volume one and a half", 150, "Watermark volume: 1.5");
    volume("volume top", 500, "Watermark volume: 5");
    const auto pan = [](const char* row, int position, const char* text) {
        QTest::newRow(row) << "TrackBar2"
                           << "Label13" << position << text;
    };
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
    auto* bar = f.form1().findChild<QSlider*>(slider);
    auto* caption = f.form1().findChild<QLabel*>(label);
    bar->setValue(position == 5 ? 4 : 5);  // a real change, so the handler runs
    bar->setValue(position);
    QCOMPARE(caption->text(), text);
    // Random pan shows the slider's value all the same.
    f.find<QCheckBox>("CheckBox4")->setChecked(true);
    QCOMPARE(caption->text(), text);
}

void SettingsControlsTest::volumeLabelUsesTheUsersDecimalSeparator() {
    QCOMPARE(shell::volumeLabelText(150, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("Watermark volume: 1,5"));
    QCOMPARE(shell::volumeLabelText(5, QLocale(QLocale::French, QLocale::France)),
             QStringLiteral("Watermark volume: 0,05"));
}

void SettingsControlsTest::doubleClickResetsSliders() {
    ShellFixture f;
    auto* volume = f.find<QSlider>("TrackBar1");
    auto* pan = f.find<QSlider>("TrackBar2");
    volume->setValue(250);
    pan->setValue(-7);
    QTest::mouseDClick(f.find<QLabel>("Label10"), Qt::LeftButton);
    QTest::mouseDClick(f.find<QLabel>("Label13"), Qt::LeftButton);
    QCOMPARE(volume->value(), 100);
    QCOMPARE(pan->value(), 0);
    QCOMPARE(f.find<QLabel>("Label10")->text(), QStringLiteral("Watermark volume: 1"));
    QCOMPARE(f.find<QLabel>("Label13")->text(), QStringLiteral("Watermark pan: Center"));
}

void SettingsControlsTest::checkBox5EnabledOnlyWithoutMergeOrSameFolder_data() {
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("neither") << false << false << true;
    QTest::newRow("merge") << true << false << false;
    QTest::newRow("same folder") << false << true << false;
    QTest::newRow("both") << true << true << false;
}

void SettingsControlsTest::checkBox5EnabledOnlyWithoutMergeOrSameFolder() {
    QFETCH(bool, merge);
    QFETCH(bool, sameFolder);
    QFETCH(bool, enabled);
    ShellFixture f;
    auto* checkBox5 = f.find<QCheckBox>("CheckBox5");
    auto* checkBox2 = f.find<QCheckBox>("CheckBox2");
    // Make CheckBox5 usable and give it a mark, then change the other two.
    QTest::mouseClick(checkBox2, Qt::LeftButton);
    QVERIFY(checkBox5->isEnabled());
    checkBox5->setChecked(true);

    f.find<QCheckBox>("CheckBox1")->setChecked(merge);
    checkBox2->setChecked(sameFolder);
    QCOMPARE(checkBox5->isEnabled(), enabled);
    QVERIFY(checkBox5->isChecked());  // greyed out, the mark stays
    QCOMPARE(f.form1().folderPerFile(), enabled);

    // Greying the whole window (as a run does) does not turn the layout off.
    f.form1().setEnabled(false);
    QCOMPARE(f.form1().folderPerFile(), enabled);
}

void SettingsControlsTest::outputRateFollowsTheUsersChoice() {
    ShellFixture f;
    auto* rates = f.find<QComboBox>("ComboBox2");
    const int expected[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
    rates->setCurrentIndex(0);  // set by code, like a loaded setting: no handler runs
    QCOMPARE(f.form1().renderEngine().outputRate(), 44100);
    for (int i = 1; i < 7; ++i) {
        QTest::keyClick(rates, Qt::Key_Down);
        QCOMPARE(rates->currentIndex(), i);
        QCOMPARE(f.form1().renderEngine().outputRate(), expected[i]);
    }
    QTest::keyClick(rates, Qt::Key_Home);
    QCOMPARE(f.form1().renderEngine().outputRate(), expected[0]);
}

void SettingsControlsTest::outputChannelsFollowTheUsersChoice() {
    ShellFixture f;
    auto* channels = f.find<QComboBox>("ComboBox1");
    QTest::keyClick(channels, Qt::Key_Down);
    QCOMPARE(channels->currentText(), QStringLiteral("mono"));
    QCOMPARE(f.form1().renderEngine().outputChannels(), 1);
    QTest::keyClick(channels, Qt::Key_Up);
    QCOMPARE(f.form1().renderEngine().outputChannels(), 2);
}

void SettingsControlsTest::insertionTimeRaisesNegativesToZero() {
    ShellFixture f;
    auto* spin = f.find<QSpinBox>("SpinEdit1");
    spin->setValue(-7);
    QCOMPARE(spin->value(), 0);

    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("-5"));
    QCOMPARE(spin->value(), 0);
    QCOMPARE(f.form1().insertAt(), 0);

    // No upper bound of its own: ten hours and more are kept.
    spin->setValue(36000);
    QCOMPARE(f.form1().insertAt(), 36000);
    spin->setValue(2000000000);
    QCOMPARE(f.form1().insertAt(), 2000000000);
}

void SettingsControlsTest::rangesAreHeld() {
    ShellFixture f;
    const struct {
        const char* name;
        int set;
        int held;
    } spins[] = {{"SpinEdit2", 0, 1}, {"SpinEdit2", 5000, 3600}, {"SpinEdit3", -3, 0}, {"SpinEdit3", 21, 20}};
    for (const auto& s : spins) {
        auto* spin = f.find<QSpinBox>(s.name);
        spin->setValue(s.set);
        QCOMPARE(spin->value(), s.held);
    }
    QCOMPARE(f.form1().repeatInterval(), 3600);
    QCOMPARE(f.form1().mergeGap(), 20);

    auto* volume = f.find<QSlider>("TrackBar1");
    volume->setValue(900);
    QCOMPARE(volume->value(), 500);
    QCOMPARE(f.find<QLabel>("Label10")->text(), QStringLiteral("Watermark volume: 5"));
    auto* pan = f.find<QSlider>("TrackBar2");
    pan->setValue(-30);
    QCOMPARE(pan->value(), -10);
    QCOMPARE(f.form1().pan(), -10);
}

void SettingsControlsTest::typedGarbageLeavesValidValues() {
    ShellFixture f;
    for (const char* name : {"SpinEdit1", "SpinEdit2", "SpinEdit3"}) {
        auto* spin = f.find<QSpinBox>(name);
        spin->setFocus();
        spin->selectAll();
        typeText(spin, QStringLiteral("x-9e99\u00e9 "));
        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY2(spin->value() >= spin->minimum() && spin->value() <= spin->maximum(), name);
    }
    QVERIFY(f.form1().insertAt() >= 0);
    QVERIFY(f.form1().repeatInterval() >= 1);

    auto* suffix = f.find<QLineEdit>("Edit3");
    suffix->clear();
    const QString typed = QStringLiteral("_../\u00fc\u4e2d%s%n\"'");
    typeText(suffix, typed);
    QCOMPARE(QString::fromStdString(f.form1().suffix()), typed);
}

QTEST_MAIN(SettingsControlsTest)
#include "settings_controls_test.moc"
