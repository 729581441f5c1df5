// The seek of a preview, on a decode-only mixer where every delay shows to the sample:
// the source moves, and the copies come back where the source reaches their times.
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"
#include "test_doubles.h"

#include "audio/audio.h"
#include "engine/engine.h"
#include "filelist/preview_seek.h"

#include <QTest>

#include <utility>
#include <vector>

using testing_support::TempDir;

namespace {

constexpr int rate = 8000;
constexpr std::int16_t copyClick = 20000;
constexpr std::int16_t sourceClick = 10000;

// 8000 Hz mono, silent but for clicks of `value` at the given frames.
void writeClicks(const std::filesystem::path& path, std::size_t frames, std::vector<std::size_t> at,
                 std::int16_t value) {
    std::vector<std::int16_t> samples(frames, 0);
    for (const std::size_t frame : at)
        samples[frame] = value;
    testing_support::writeWav16(path, rate, 1, samples);
}

// Output frame, counted from `from`, and value of every sample that is not silent.
std::vector<std::pair<std::size_t, int>> clicksAfter(const std::vector<std::int16_t>& out, std::size_t from) {
    std::vector<std::pair<std::size_t, int>> clicks;
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] != 0) clicks.emplace_back(i - from, out[i]);
    return clicks;
}

}  // namespace

class PreviewSeekTest : public QObject {
    Q_OBJECT
private slots:
    void copiesComeBackAtTheirTimesFromTheSeekPoint();
    void withoutCopiesOnlyTheSourceMoves();
};

void PreviewSeekTest::copiesComeBackAtTheirTimesFromTheSeekPoint() {
    // Copies at 1, 4 and 7 s; the source has a click of its own at 6 s.
    struct Case {
        const char* label;
        double playedFirst;  // seconds pulled before the seek
        double seek;         // seconds into the source
        std::vector<std::pair<std::size_t, int>> clicks;
    };
    const Case cases[] = {
        {"forward past two copies, one of them sounding", 4.0005, 5.0, {{8000, sourceClick}, {16000, copyClick}}},
        {"exactly at a copy's start drops it", 2.5, 4.0, {{16000, sourceClick}, {24000, copyClick}}},
        {"backward: copies that had played sound again from their beginning",
         7.5,
         0.5,
         {{4000, copyClick}, {28000, copyClick}, {44000, sourceClick}, {52000, copyClick}}},
        {"to the start brings every copy back",
         2.5,
         0.0,
         {{8000, copyClick}, {32000, copyClick}, {48000, sourceClick}, {56000, copyClick}}},
    };
    TempDir dir;
    writeClicks(dir / "tag.wav", 10, {0}, copyClick);
    writeClicks(dir / "song.wav", 10 * rate, {6 * rate}, sourceClick);
    for (const Case& c : cases) {
        enginetest::PlainSettings settings;
        enginetest::RecordingFeedback feedback;
        engine::Engine engine(settings, feedback, 1);
        QVERIFY(engine.loadWatermarkFile(dir / "tag.wav"));
        engine.setPreviewMixer(audio::createMixer(rate, 1, audio::MixerMode::decodeOnly));
        QCOMPARE(engine.previewFile(dir / "song.wav"), engine::RenderOutcome::previewed);
        QCOMPARE(engine.copies().size(), std::size_t {3});
        const std::vector<std::uint64_t> offsets = engine.copyOffsets();

        const auto played = static_cast<std::size_t>(c.playedFirst * rate);
        std::vector<std::int16_t> out(played);
        QCOMPARE(audio::getData(engine.previewMixer(), out.data(), played * 2), std::int64_t(played * 2));
        const auto target = static_cast<std::uint64_t>(c.seek * rate) * 4;  // float mono source
        filelist::seekPreview(engine, target);
        QCOMPARE(audio::position(engine.sourceChannel()), target);
        const auto rest = testing_support::drainMixer(engine.previewMixer());
        out.insert(out.end(), rest.begin(), rest.end());
        QVERIFY2(clicksAfter(out, played) == c.clicks, c.label);
        // The scheduled times stay as they were for the next seek.
        QCOMPARE(engine.copyOffsets(), offsets);
    }
}

void PreviewSeekTest::withoutCopiesOnlyTheSourceMoves() {
    TempDir dir;
    writeClicks(dir / "song.wav", 10 * rate, {6 * rate}, sourceClick);
    enginetest::PlainSettings settings;
    settings.insertWatermarkValue = false;
    enginetest::RecordingFeedback feedback;
    engine::Engine engine(settings, feedback, 1);
    engine.setPreviewMixer(audio::createMixer(rate, 1, audio::MixerMode::decodeOnly));
    QCOMPARE(engine.previewFile(dir / "song.wav"), engine::RenderOutcome::previewed);
    filelist::seekPreview(engine, 5 * rate * 4);
    const auto out = testing_support::drainMixer(engine.previewMixer());
    QVERIFY(clicksAfter(out, 0) == (std::vector<std::pair<std::size_t, int>> {{rate, sourceClick}}));

    // No source open (it could not be opened): nothing to move, nothing breaks.
    QCOMPARE(engine.previewFile(dir / "missing.wav"), engine::RenderOutcome::sourceFailed);
    filelist::seekPreview(engine, 4);
    QCOMPARE(feedback.errorBoxes.size(), std::size_t {1});
}

QTEST_MAIN(PreviewSeekTest)
#include "preview_seek_test.moc"
