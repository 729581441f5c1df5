// SPDX-License-Identifier: GPL-3.0-or-later
// The preview player on SDL's dummy output, which plays in real time: start and stop,
// the picture click and double click, selection changes and Clear list while playing,
// the position display, and what bad input does.
#include "list_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"
#include "test_doubles.h"

#include "audio/audio.h"
#include "engine/file_render.h"
#include "engine/source_tempo.h"
#include "filelist/file_list.h"
#include "filelist/preview_player.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <filesystem>

using filelist::FileList;
using filelist::PreviewPlayer;
using testing_support::TempDir;

namespace {

// A list of tones (name, seconds), a 0.2 s watermark chosen, and the player over them.
class PlayerFixture {
public:
    explicit PlayerFixture(std::initializer_list<std::pair<const char*, double>> files) {
        testing_support::writeTone(dir / "tag.wav", 0.2, 44100, 2, 1000);
        settings.watermarkFile = (dir / "tag.wav").string();
        QStringList paths;
        for (const auto& [name, seconds] : files) {
            if (seconds > 0)
                testing_support::writeTone(dir / name, seconds);
            else
                testing_support::writeJunk(dir / name);
            paths << QString::fromStdString((dir / name).string());
        }
        list.addFiles(paths);
        list.resize(600, 300);
        list.show();
        QVERIFY(testing_support::settled(list));
    }
    void select(int row) { list.setCurrentItem(list.topLevelItem(row)); }
    void doubleClick(int row) {
        const QPoint at = list.visualItemRect(list.topLevelItem(row)).center();
        // As the system delivers one: press, release, press, double click, release.
        QWidget* viewport = list.viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &twice);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    bool sounding() { return audio::isActive(render.previewMixer()); }
    // Playing in every respect: flag, mixer and position timer.
    bool playing() { return player.isPlaying() && sounding() && player.positionTimer().isActive(); }
    bool idle() { return !player.isPlaying() && !sounding() && !player.positionTimer().isActive(); }

    TempDir dir;
    engine::RenderSettings settings;
    enginetest::RecordingFeedback feedback;
    engine::FileRender render {settings, feedback, 1};
    FileList list;
    // The player hands the file render the settings as they are at each press of play.
    PreviewPlayer player {list, render, [this] { return settings; }, feedback};
};

}  // namespace

class PreviewPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(audio::init(44100));
    }
    void cleanupTestCase() { audio::shutdown(); }
    void startPlaysTheSelectedRowAndStopShowsItsIdleText();
    void doubleClickStartsARowAndStopsThePlayingOne();
    void selectionChangeWhilePlayingStopsAndSeekThenDoesNothing();
    void clearListWhilePlayingStopsAndEmptiesTheLabel();
    void pictureClickPicksRowZeroAndChecksTheFiles();
    void halfSecondSourceShowsOneSecond();
    void volumeChangeReachesThePlayingCopies();
    void sourceThatCannotBeOpenedPlaysSilence();
    void copiesOnTheBeatWaitForTheTempoWithoutHoldingTheWindow();
};

void PreviewPlayerTest::startPlaysTheSelectedRowAndStopShowsItsIdleText() {
    PlayerFixture f {{"a.wav", 3}, {"b.wav", 10}};
    QSignalSpy pictures(&f.player, &PreviewPlayer::playingChanged);
    f.player.playOrStop();  // no row selected: nothing happens
    QVERIFY(f.idle());

    f.select(1);
    QCOMPARE(f.player.idleText(), QStringLiteral("  00:00 / 00:10        b.wav"));
    f.player.playOrStop();
    QVERIFY(f.playing());
    QCOMPARE(pictures.last().at(0).toBool(), true);
    QCOMPARE(f.render.watermark().copies().size(), std::size_t {3});  // at 1, 4 and 7 s
    QCOMPARE(f.render.outputRate(), 44100);

    // Real time: the source moves on, and the display follows every 50 ms.
    const audio::Handle source = f.render.sourceChannel();
    const std::uint64_t early = audio::position(source);
    QTRY_VERIFY_WITH_TIMEOUT(audio::position(source) > early + 44100 * 8 / 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(f.player.positionText(), QStringLiteral("  00:01 / 00:10        b.wav"), 5000);
    QCOMPARE(f.player.positionPercent(), 10);

    f.player.playOrStop();
    QVERIFY(f.idle());
    QCOMPARE(pictures.last().at(0).toBool(), false);
    QCOMPARE(f.player.positionText(), f.player.idleText());
    QCOMPARE(f.player.positionPercent(), 0);
    QVERIFY(f.feedback.messages.empty());
}

void PreviewPlayerTest::doubleClickStartsARowAndStopsThePlayingOne() {
    PlayerFixture f {{"a.wav", 3}, {"b.wav", 4}};
    f.doubleClick(1);
    QVERIFY(f.playing());
    QCOMPARE(f.list.currentItem(), f.list.topLevelItem(1));
    f.doubleClick(1);
    QVERIFY(f.idle());
    // Double-clicking another row while one plays: its selection stops the first, the
    // double click starts it.
    f.doubleClick(0);
    QVERIFY(f.playing());
    f.doubleClick(1);
    QVERIFY(f.playing());
    f.player.showPosition();
    QVERIFY(f.player.positionText().endsWith(QStringLiteral("        b.wav")));
}

void PreviewPlayerTest::selectionChangeWhilePlayingStopsAndSeekThenDoesNothing() {
    PlayerFixture f {{"a.wav", 3}, {"b.wav", 10}};
    f.select(1);
    f.player.playOrStop();
    QVERIFY(f.playing());
    f.player.seekTo(50, 100);
    QCOMPARE(f.player.positionPercent(), 50);
    QVERIFY(audio::position(f.render.sourceChannel()) >= 44100 * 8 * 5);

    f.select(0);
    QVERIFY(f.idle());
    QCOMPARE(f.player.positionText(), QStringLiteral("  00:00 / 00:03        a.wav"));
    QCOMPARE(f.player.positionPercent(), 0);
    const std::uint64_t stopped = audio::position(f.render.sourceChannel());
    f.player.seekTo(10, 100);
    QCOMPARE(audio::position(f.render.sourceChannel()), stopped);
    QCOMPARE(f.player.positionPercent(), 0);

    // Deselecting every row changes nothing.
    f.player.playOrStop();
    QVERIFY(f.playing());
    f.list.clearSelection();
    QVERIFY(f.playing());
}

void PreviewPlayerTest::clearListWhilePlayingStopsAndEmptiesTheLabel() {
    PlayerFixture f {{"a.wav", 3}};
    f.select(0);
    f.player.playOrStop();
    QVERIFY(f.playing());
    f.player.stopForClearList();
    f.list.clearRows();
    QVERIFY(f.idle());
    QCOMPARE(f.player.positionText(), QString());
    QCOMPARE(f.player.idleText(), QStringLiteral("  00:00 / 00:03        a.wav"));
    // Nothing listed: the picture does nothing, the action finds no row.
    f.player.togglePreview();
    f.player.playOrStop();
    QVERIFY(f.idle());
}

void PreviewPlayerTest::pictureClickPicksRowZeroAndChecksTheFiles() {
    PlayerFixture f {{"a.wav", 3}, {"b.wav", 3}};
    QSignalSpy pictures(&f.player, &PreviewPlayer::playingChanged);

    // A missing watermark: its message, and the picture shows what plays: nothing.
    f.settings.watermarkFile = (f.dir / "gone.wav").string();
    f.player.togglePreview();
    QCOMPARE(f.list.currentItem(), f.list.topLevelItem(0));
    QVERIFY(f.idle());
    QCOMPARE(f.feedback.messages.back(), "Can't find watermark file: " + f.settings.watermarkFile);
    QVERIFY(!pictures.isEmpty() && !pictures.last().at(0).toBool());

    f.settings.watermarkFile = (f.dir / "tag.wav").string();
    f.player.togglePreview();
    QVERIFY(f.playing());
    // The watermark check fails while playing: the preview plays on.
    f.settings.watermarkFile.clear();
    f.player.togglePreview();
    QVERIFY(f.playing());
    QCOMPARE(f.feedback.messages.back(), std::string("Please choose a watermark file"));
    QVERIFY(pictures.last().at(0).toBool());

    // A selected file deleted since it was listed.
    f.settings.watermarkFile = (f.dir / "tag.wav").string();
    f.select(1);
    std::filesystem::remove(f.dir / "b.wav");
    f.player.togglePreview();
    QVERIFY(f.idle());
    QCOMPARE(f.feedback.messages.back(), "File " + (f.dir / "b.wav").string() + " does not exist.");
}

void PreviewPlayerTest::halfSecondSourceShowsOneSecond() {
    PlayerFixture f {{"half.wav", 0.5}};
    f.select(0);
    f.player.playOrStop();
    f.player.showPosition();
    QCOMPARE(f.player.positionText(), QStringLiteral("  00:00 / 00:01        half.wav"));
    QCOMPARE(f.player.positionPercent(), 0);
}

void PreviewPlayerTest::volumeChangeReachesThePlayingCopies() {
    PlayerFixture f {{"a.wav", 10}};
    f.settings.volume = 50;
    f.select(0);
    f.player.playOrStop();
    QVERIFY(f.playing());
    for (const audio::Handle copy : f.render.watermark().copies())
        QCOMPARE(audio::volumeOf(copy), 0.5f);
    f.render.watermark().setCopyVolume(250);
    for (const audio::Handle copy : f.render.watermark().copies())
        QCOMPARE(audio::volumeOf(copy), 2.5f);
    // A seek re-attaches the copies with their volume.
    f.player.seekTo(1, 10);
    for (const audio::Handle copy : f.render.watermark().copies())
        QCOMPARE(audio::volumeOf(copy), 2.5f);
}

void PreviewPlayerTest::sourceThatCannotBeOpenedPlaysSilence() {
    PlayerFixture f {{"junk.wav", 0}};
    f.select(0);
    f.player.playOrStop();
    QVERIFY(f.playing());
    QCOMPARE(f.feedback.errorBoxes.size(), std::size_t {1});
    QCOMPARE(f.feedback.errorBoxes[0].first, std::string("Can't Load File!"));
    f.player.showPosition();
    QCOMPARE(f.player.positionText(), QStringLiteral("  00:00 / 00:00        junk.wav"));
    f.player.seekTo(5, 10);
    QCOMPARE(f.player.positionPercent(), 0);
    f.player.playOrStop();
    QVERIFY(f.idle());
}

// A tempo to detect is found off the window's thread: play returns at once saying so, the
// file plays once it is found, on its bars, and a stop meanwhile keeps it from starting.
void PreviewPlayerTest::copiesOnTheBeatWaitForTheTempoWithoutHoldingTheWindow() {
    PlayerFixture f {{"a.wav", 3}};
    const std::filesystem::path clicks = f.dir / "clicks.wav";
    testing_support::writeAudio(clicks, testing_support::Format::wav, 44100, 2,
                                testing_support::clickTrack(12, 44100, 2, 120, 0.5));
    f.list.addFiles({QString::fromStdString(clicks.string())});
    QTRY_COMPARE(f.list.topLevelItemCount(), 2);
    f.settings.onBeat = true;
    f.settings.everyBars = 1;
    const int row = f.list.topLevelItem(0)->text(FileList::fileColumn) == QStringLiteral("clicks.wav") ? 0 : 1;

    f.select(row);
    f.player.playOrStop();
    QCOMPARE(f.player.positionText(), QStringLiteral("  finding the tempo of clicks.wav"));
    QVERIFY(f.player.isPlaying() && !f.sounding());
    f.player.playOrStop();  // stopped while it is sought
    QVERIFY(f.idle());
    QTest::qWait(300);
    QVERIFY(f.idle());

    f.player.playOrStop();
    QTRY_VERIFY(f.playing());
    const std::optional<engine::Tempo> tempo = f.render.watermark().tempo();
    QVERIFY(tempo && tempo->source == engine::TempoSource::detected);
    QVERIFY(std::abs(tempo->bpm - 120) < 0.5);
    QCOMPARE(f.render.watermark().copies().size(), std::size_t {6});  // a bar every 2 s from 0.5 s
    QVERIFY(f.feedback.messages.empty());

    // Remembered now: the next play starts at once.
    f.player.playOrStop();
    f.player.playOrStop();
    QVERIFY(f.playing());
}

QTEST_MAIN(PreviewPlayerTest)
#include "preview_player_test.moc"
