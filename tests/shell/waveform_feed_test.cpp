// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform strip's copies on the beat: the tempo found off the window's thread, named
// in the strip's corner, and the copies drawn on its bars or, without one, in seconds, each
// as long as its own watermark file.
#include "filelist/file_list.h"
#include "shell/waveform_feed.h"
#include "shell/widgets/waveform_strip.h"

#include "temp_dir.h"
#include "test_audio.h"

#include <QTest>

#include <cmath>

using testing_support::TempDir;

class WaveformFeedTest : public QObject {
    Q_OBJECT
private slots:
    void copiesFollowTheTempoTheStripNames();
};

void WaveformFeedTest::copiesFollowTheTempoTheStripNames() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5));
    testing_support::writeAudio(dir / "clicks.wav", testing_support::Format::wav, 44100, 2,
                                testing_support::clickTrack(20, 44100, 2, 120, 0.5));
    testing_support::writeAudio(dir / "silence.wav", testing_support::Format::wav, 44100, 2,
                                std::vector<float>(44100 * 2 * 10, 0.0f));
    engine::RenderSettings settings;
    settings.watermarkFile = dir / "wm.wav";
    settings.onBeat = true;
    settings.everyBars = 1;
    filelist::FileList list;
    shell::WaveformStrip strip;
    strip.resize(400, 40);
    shell::WaveformFeed feed(list, strip, [&] { return settings; });
    list.addFiles(
        QStringList {QString::fromStdString(dir / "clicks.wav"), QString::fromStdString(dir / "silence.wav")});
    QTRY_COMPARE(list.topLevelItemCount(), 2);

    list.setCurrentItem(list.topLevelItem(0));
    QTRY_VERIFY(strip.tempoText().endsWith(QStringLiteral(" BPM, detected")));
    QVERIFY(std::abs(strip.tempoText().split(' ')[0].toDouble() - 120) < 0.5);
    // A copy a bar (2 s), every one on a click.
    QVERIFY(strip.copyStarts().size() >= 7);
    for (const double start : strip.copyStarts())
        QVERIFY2(std::abs(std::remainder(start - 0.5, 0.5)) < 0.03, std::to_string(start).c_str());

    settings.bpm = 87.5;
    feed.placeCopies();
    QCOMPARE(strip.tempoText(), QStringLiteral("87.5 BPM, typed"));
    QCOMPARE(strip.copyStarts().size(), std::size_t {8});  // a bar is 2.74 s, from 0
    QCOMPARE(strip.barLines().size(), std::size_t {8});    // and a line at each
    QCOMPARE(strip.barLines()[7], 7 * 4 * 60 / 87.5);

    settings.bpm.reset();
    list.setCurrentItem(list.topLevelItem(1));
    QTRY_COMPARE(strip.tempoText(), QStringLiteral("no tempo found: whole seconds"));
    QCOMPARE(strip.copyStarts(), (std::vector<double> {1, 4, 7}));

    QVERIFY(strip.barLines().empty());

    settings.onBeat = false;
    feed.placeCopies();
    QVERIFY(strip.tempoText().isEmpty());

    // Two watermark files in turn: each copy drawn as long as its own file, and none at
    // all while a file the render would refuse is named.
    QVERIFY(testing_support::writeTone(dir / "long.wav", 1.5, 44100, 1, 1000, 0.5));
    settings.moreWatermarks = {{dir / "long.wav", 0}};
    feed.placeCopies();
    QCOMPARE(strip.copyStarts(), (std::vector<double> {1, 4, 7}));
    const auto xAt = [&](double seconds) { return static_cast<int>(1 + seconds / 10 * (strip.width() - 2)); };
    QCOMPARE(strip.copyTextAt(xAt(1.2)), QStringLiteral("Copy 1 of 3: 00:01 to 00:01"));
    QVERIFY(strip.copyTextAt(xAt(1.8)).isEmpty());
    QVERIFY(strip.copyTextAt(xAt(5.2)).startsWith(QStringLiteral("Copy 2 of 3")));
    settings.moreWatermarks = {{dir / "none.wav", 0}};
    feed.placeCopies();
    QVERIFY(strip.copyStarts().empty());
}

QTEST_MAIN(WaveformFeedTest)
#include "waveform_feed_test.moc"
