// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform strip's reader thread: outlines arrive whole, a newer selection drops an
// older file's reports, a file read once comes back from the store at once, and a reader
// destroyed mid-file stops cleanly.
#include "shell/waveform_loader.h"

#include "temp_dir.h"
#include "test_audio.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using shell::WaveformLoader;
using testing_support::TempDir;

class WaveformLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void outlinesArriveAndAreKept();
    void aNewerSelectionWinsAndDestructionStops();
    void theTempoIsFoundOffTheWindowsThread();
};

void WaveformLoaderTest::outlinesArriveAndAreKept() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "a.wav", 2.0, 8000, 1, 100, 0.5));
    WaveformLoader loader;
    engine::WaveformOverview last;
    QObject::connect(&loader, &WaveformLoader::outlineChanged,
                     [&](const engine::WaveformOverview& outline) { last = outline; });
    loader.load(dir / "a.wav");
    QTRY_VERIFY(last.complete());
    QCOMPARE(last.low.size(), WaveformLoader::columns);
    QCOMPARE(last.seconds, 2.0);
    QVERIFY(*std::max_element(last.high.begin(), last.high.end()) > 0.45f);

    // Away and back: the kept outline comes at once, before any event is processed.
    loader.load({});
    last = {};
    loader.load(dir / "a.wav");
    QVERIFY(last.complete());

    // A file that gives no outline clears the strip and reports nothing more.
    QSignalSpy cleared(&loader, &WaveformLoader::outlineCleared);
    testing_support::writeBytes(dir / "text.wav", {std::byte {'x'}});
    last = {};
    loader.load(dir / "text.wav");
    QCOMPARE(cleared.size(), 1);
    QTest::qWait(100);
    QVERIFY(last.low.empty());
}

void WaveformLoaderTest::aNewerSelectionWinsAndDestructionStops() {
    TempDir dir;
    QVERIFY(testing_support::writeTone(dir / "long.wav", 120, 44100, 2, 100, 0.5));
    QVERIFY(testing_support::writeTone(dir / "short.wav", 1, 44100, 2, 100, 0.25));
    auto loader = std::make_unique<WaveformLoader>();
    std::vector<double> lengths;
    QObject::connect(loader.get(), &WaveformLoader::outlineChanged,
                     [&](const engine::WaveformOverview& outline) { lengths.push_back(outline.seconds); });
    loader->load(dir / "long.wav");
    loader->load(dir / "short.wav");
    QTRY_VERIFY(!lengths.empty() && lengths.back() == 1.0);
    QTest::qWait(100);
    for (const double seconds : lengths)
        QCOMPARE(seconds, 1.0);

    loader->load(dir / "long.wav");
    loader.reset();  // joins the reading thread, which stops at its next block
    QTest::qWait(50);
}

void WaveformLoaderTest::theTempoIsFoundOffTheWindowsThread() {
    TempDir dir;
    testing_support::writeAudio(dir / "clicks.wav", testing_support::Format::wav, 44100, 2,
                                testing_support::clickTrack(20, 44100, 2, 120, 0.5));
    QVERIFY(testing_support::writeTone(dir / "tone.wav", 1, 8000, 1, 100, 0.5));
    WaveformLoader loader;
    QSignalSpy found(&loader, &WaveformLoader::tempoFound);
    loader.load(dir / "clicks.wav");
    loader.findTempo();
    QTRY_COMPARE(found.size(), 1);
    QCOMPARE(found[0][0].value<std::string>(), (dir / "clicks.wav").string());
    const auto tempo = found[0][1].value<std::optional<engine::Tempo>>();
    QVERIFY(tempo && tempo->source == engine::TempoSource::detected && std::abs(tempo->bpm - 120) < 0.5);

    // A finding for a file no longer selected is dropped; a steady tone has no tempo.
    loader.findTempo();
    loader.load(dir / "tone.wav");
    loader.findTempo();
    QTRY_COMPARE(found.size(), 2);
    QCOMPARE(found[1][0].value<std::string>(), (dir / "tone.wav").string());
    QVERIFY(!found[1][1].value<std::optional<engine::Tempo>>());
}

QTEST_MAIN(WaveformLoaderTest)
#include "waveform_loader_test.moc"
