// SPDX-License-Identifier: GPL-3.0-or-later
// The preview bar in the window, on SDL's dummy output: the picture plays and stops,
// presses on the bar and the label seek, the volume slider reaches the playing copies,
// Clear list stops, and screen readers hear a button, a value and the label's text.
#include "support/shell_fixture.h"

#include "list_helpers.h"
#include "test_audio.h"

#include "audio/audio.h"
#include "filelist/file_list.h"
#include "shell/component_names.h"
#include "shell/main_window.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/waveform_strip.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using filelist::FileList;
using shell::MainControl;
using testing_support::ShellFixture;

namespace {

// The window with a watermark chosen and one 10 s song listed.
struct PreviewFixture {
    PreviewFixture() {
        const QString tag = f.folder() + QStringLiteral("tag.wav");
        song = f.folder() + QStringLiteral("song.wav");
        QVERIFY(testing_support::writeTone(tag.toStdString(), 0.2, 44100, 2, 1000));
        QVERIFY(testing_support::writeTone(song.toStdString(), 10));
        f.find<QComboBox>(MainControl::watermarkFileBox)->setEditText(tag);
        f.mainWindow().show();
        list = f.find<FileList>(MainControl::fileList);
        list->addFiles(QStringList {song});
        QVERIFY(testing_support::settled(*list));
    }
    bool sounding() { return audio::isActive(f.mainWindow().fileRender().previewMixer()); }
    QString spokenName(MainControl control) {
        return QAccessible::queryAccessibleInterface(f.find<QWidget>(control))->text(QAccessible::Name);
    }

    ShellFixture f;
    QString song;
    FileList* list = nullptr;
};

}  // namespace

class PreviewBarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(audio::init(44100)); }
    void cleanupTestCase() { audio::shutdown(); }
    void pictureBarAndLabelDriveThePreview();
    void keyboardDrivesTheListAndTheWindow();
    void clearListStopsThePreview();
    void waveformStripDrawsTheCopiesWherePlayingPutsThem();
};

void PreviewBarTest::pictureBarAndLabelDriveThePreview() {
    PreviewFixture p;
    auto* picture = p.f.find<QWidget>(MainControl::playStopPicture);
    auto* bar = p.f.find<shell::FlatGauge>(MainControl::positionBar);
    auto* label = p.f.find<QLabel>(MainControl::positionLabel);
    auto* timer = p.f.find<QTimer>(MainControl::previewTimer);
    if (!timer) QFAIL("no preview timer");
    QVERIFY(!timer->isActive());
    QCOMPARE(p.spokenName(MainControl::playStopPicture), QStringLiteral("Play preview"));
    QCOMPARE(QAccessible::queryAccessibleInterface(picture)->role(), QAccessible::Button);

    // None selected: the picture selects the first row and plays it.
    QTest::mouseClick(picture, Qt::LeftButton);
    QVERIFY(p.sounding());
    QVERIFY(timer->isActive());
    QCOMPARE(p.list->currentItem(), p.list->topLevelItem(0));
    QCOMPARE(p.spokenName(MainControl::playStopPicture), QStringLiteral("Stop preview"));
    QTRY_VERIFY(label->text().startsWith(QStringLiteral("  00:0")));
    QVERIFY(label->text().endsWith(QStringLiteral(" / 00:10        song.wav")));
    QCOMPARE(p.spokenName(MainControl::positionLabel), label->text());

    // A press in the middle of the bar seeks there; the bar is read as its value.
    engine::FileRender& render = p.f.mainWindow().fileRender();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(bar->width() / 2, 5));
    QVERIFY(audio::position(render.sourceChannel()) >= 44100 * 8 * 5);
    QAccessibleInterface* spokenBar = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(spokenBar->role(), QAccessible::ProgressBar);
    QTRY_COMPARE(spokenBar->valueInterface()->currentValue().toInt(), 50);
    // The label lies over the bar's left end; its own x counts.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, 5));
    QVERIFY(audio::position(render.sourceChannel()) < 44100 * 8);

    // The volume slider reaches the copies that play.
    QVERIFY(!render.watermark().copies().empty());
    p.f.find<QSlider>(MainControl::volumeSlider)->setValue(250);
    for (const audio::Handle copy : render.watermark().copies())
        QCOMPARE(audio::volumeOf(copy), 2.5f);

    // A screen reader's press stops it.
    QAccessible::queryAccessibleInterface(picture)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QVERIFY(!p.sounding());
    QVERIFY(!timer->isActive());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(label->text(), QStringLiteral("  00:00 / 00:10        song.wav"));
    QCOMPARE(p.spokenName(MainControl::playStopPicture), QStringLiteral("Play preview"));
    QVERIFY(p.f.dialogs.shown().isEmpty());
}

void PreviewBarTest::clearListStopsThePreview() {
    PreviewFixture p;
    QTest::mouseClick(p.f.find<QWidget>(MainControl::playStopPicture), Qt::LeftButton);
    QVERIFY(p.sounding());
    p.f.find<QPushButton>(MainControl::clearListButton)->click();
    QVERIFY(!p.sounding());
    QVERIFY(!p.f.find<QTimer>(MainControl::previewTimer)->isActive());
    QCOMPARE(p.f.find<QLabel>(MainControl::positionLabel)->text(), QString());
    QCOMPARE(p.spokenName(MainControl::playStopPicture), QStringLiteral("Play preview"));
}

// The keyboard alone: Enter plays and stops the selected row, Delete removes rows (a
// playing one stops), Ctrl+O adds files, Ctrl+Return renders, Alt+Down opens the presets.
void PreviewBarTest::keyboardDrivesTheListAndTheWindow() {
    PreviewFixture p;
    const QString other = p.f.folder() + QStringLiteral("other.wav");
    QVERIFY(testing_support::writeTone(other.toStdString(), 1));
    p.list->addFiles(QStringList {other});
    QVERIFY(testing_support::settled(*p.list));
    p.list->setFocus();
    p.list->setCurrentItem(p.list->topLevelItem(0));
    QTest::keyClick(p.list, Qt::Key_Return);
    QVERIFY(p.sounding());
    QTest::keyClick(p.list, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!p.sounding());

    // Delete goes on down the list; the last removal stops what plays and empties the label.
    QTest::keyClick(p.list, Qt::Key_Delete);
    QCOMPARE(p.list->topLevelItemCount(), 1);
    QCOMPARE(p.list->currentItem()->text(FileList::fileColumn), QStringLiteral("other.wav"));
    QTest::keyClick(p.list, Qt::Key_Return);
    QVERIFY(p.sounding());
    QTest::keyClick(p.list, Qt::Key_Delete);
    QCOMPARE(p.list->topLevelItemCount(), 0);
    QVERIFY(!p.sounding());
    QCOMPARE(p.f.find<QLabel>(MainControl::positionLabel)->text(), QString());
    QVERIFY(p.list->dropHint()->isVisible());
    // A removed file is no longer known to the list: it can be added again.
    p.list->addFiles(QStringList {p.song});
    QVERIFY(testing_support::settled(*p.list));
    QCOMPARE(p.list->topLevelItemCount(), 1);

    p.f.dialogs.clear();
    QTest::keyClick(&p.f.mainWindow(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(p.f.dialogs.shown().size(), 1);
    QCOMPARE(p.f.dialogs.shown().first().kind, testing_support::RecordingDialogs::Kind::openFiles);
    p.f.dialogs.clear();
    QTest::keyClick(&p.f.mainWindow(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(p.f.dialogs.texts(testing_support::RecordingDialogs::Kind::message),
             QStringList {"No files selected for processing"});

    auto* loadPreset = p.f.find<QToolButton>(MainControl::loadPresetButton);
    loadPreset->setFocus();
    bool menuShown = false;
    QTimer::singleShot(0, loadPreset, [&] {
        menuShown = loadPreset->menu()->isVisible();
        loadPreset->menu()->close();
    });
    QTest::keyClick(loadPreset, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(menuShown);
}

// The strip outlines the selected file and draws every copy where the preview (which
// schedules as the render does) puts it, for a table of settings, as soon as one changes.
void PreviewBarTest::waveformStripDrawsTheCopiesWherePlayingPutsThem() {
    PreviewFixture p;
    auto* strip = p.f.find<shell::WaveformStrip>(MainControl::positionBar);
    QVERIFY(!strip->hasOutline());
    p.list->setCurrentItem(p.list->topLevelItem(0));
    QTRY_VERIFY(strip->hasOutline() && strip->copyStarts().size() > 0);
    QCOMPARE(strip->seconds(), 10.0);

    engine::FileRender& render = p.f.mainWindow().fileRender();
    const struct {
        int at;
        bool repeat;
        int interval;
        bool keepLength;
    } cases[]
        = {{1, true, 3, false}, {0, true, 2, true}, {4, false, 3, false}, {9, true, 1, true}, {10, true, 1, false}};
    for (const auto& c : cases) {
        p.f.find<QSpinBox>(MainControl::insertAtSpin)->setValue(c.at);
        p.f.find<QCheckBox>(MainControl::repeatCheck)->setChecked(c.repeat);
        p.f.find<QSpinBox>(MainControl::repeatSpin)->setValue(c.interval);
        p.f.find<QCheckBox>(MainControl::keepLengthCheck)->setChecked(c.keepLength);
        const std::vector<double> drawn = strip->copyStarts();  // no wait: redrawn at the change
        QTest::mouseClick(p.f.find<QWidget>(MainControl::playStopPicture), Qt::LeftButton);
        QVERIFY(p.sounding());
        std::vector<double> played;
        for (const std::uint64_t offset : render.watermark().copyOffsets())
            played.push_back(audio::bytesToSeconds(render.previewMixer(), offset));
        QTest::mouseClick(p.f.find<QWidget>(MainControl::playStopPicture), Qt::LeftButton);
        QCOMPARE(drawn, played);
    }
    p.f.find<QSpinBox>(MainControl::insertAtSpin)->setValue(1);
    p.f.find<QSpinBox>(MainControl::repeatSpin)->setValue(3);
    const int firstCopyX = qRound(strip->width() * 0.1) + 1;
    QCOMPARE(strip->copyTextAt(firstCopyX), QStringLiteral("Copy 1 of 3: 00:01 to 00:01"));
    QCOMPARE(strip->copyTextAt(strip->width() / 2), QString());

    // No selection, no outline.
    p.list->clearSelection();
    QVERIFY(!strip->hasOutline());
}

QTEST_MAIN(PreviewBarTest)
#include "preview_bar_test.moc"
