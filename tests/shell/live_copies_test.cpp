// SPDX-License-Identifier: GPL-3.0-or-later
// The sliders act on the watermark copies that exist at that moment, so a change
// during a preview is heard at once; the preview plays what the render writes, tag level
// and limiter included.
#include "support/shell_fixture.h"

#include "audio/audio.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

using shell::MainControl;
using testing_support::ShellFixture;

namespace {

// The 16-bit samples of a WAV file.
std::vector<short> samplesOf(const QString& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file) return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    samples.resize(static_cast<std::size_t>(sf_readf_short(file, samples.data(), info.frames) * info.channels));
    sf_close(file);
    return samples;
}

// Everything a decode-only mixer yields, to its end.
std::vector<short> drained(audio::Handle mixer) {
    std::vector<short> samples;
    std::vector<short> block(4096);
    for (std::int64_t got; (got = audio::getData(mixer, block.data(), block.size() * sizeof(short))) > 0;)
        samples.insert(samples.end(), block.begin(), block.begin() + got / static_cast<std::int64_t>(sizeof(short)));
    return samples;
}

// Writes `seconds` of a quiet 440 Hz stereo tone as 16-bit WAV.
bool writeTone(const QString& path, double seconds) {
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file) return false;
    const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = 0.2f * std::sin(2 * M_PI * 440.0 * i / info.samplerate);
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

}  // namespace

class LiveCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void panSliderAndRandomPanReachExistingCopies();
    void thePreviewPlaysWhatTheRenderWritesUnderTagLevelAndLimiter();
};

void LiveCopiesTest::panSliderAndRandomPanReachExistingCopies() {
    ShellFixture f;
    const QString watermark = f.folder() + QStringLiteral("tag.wav");
    const QString source = f.folder() + QStringLiteral("song.wav");
    QVERIFY(writeTone(watermark, 0.5));
    QVERIFY(writeTone(source, 10.0));

    f.find<QComboBox>(MainControl::watermarkFileBox)->setEditText(watermark);
    engine::FileRender& render = f.mainWindow().fileRender();
    QVERIFY(render.watermark().loadWatermarkFile(watermark.toStdString()));
    render.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    QCOMPARE(render.previewFile(source.toStdString()), engine::RenderOutcome::previewed);
    const std::size_t copies = render.watermark().copies().size();
    QVERIFY(copies >= 3);  // at 1, 4, 7 s and on

    f.find<QSlider>(MainControl::panSlider)->setValue(5);
    QCOMPARE(render.watermark().copyPans(), std::vector<float>(copies, 0.5f));

    // Random pan: every copy gets a value from the random table, the label keeps 5.
    f.find<QCheckBox>(MainControl::randomPanCheck)->setChecked(true);
    for (const float pan : render.watermark().copyPans())
        QVERIFY2(pan >= -1.0f && pan <= 1.01f && pan != 0.5f, qPrintable(QString::number(pan)));
    QCOMPARE(f.find<QLabel>(MainControl::panLabel)->text(), QStringLiteral("Watermark pan: +5"));

    // Off again: the slider's pan for every copy.
    f.find<QCheckBox>(MainControl::randomPanCheck)->setChecked(false);
    QCOMPARE(render.watermark().copyPans(), std::vector<float>(copies, 0.5f));
    QVERIFY(f.dialogs.shown().isEmpty());
}

void LiveCopiesTest::thePreviewPlaysWhatTheRenderWritesUnderTagLevelAndLimiter() {
    ShellFixture f;
    const QString watermark = f.folder() + QStringLiteral("tag.wav");
    const QString source = f.folder() + QStringLiteral("song.wav");
    QVERIFY(writeTone(watermark, 0.5));
    QVERIFY(writeTone(source, 5.0));
    f.find<QComboBox>(MainControl::watermarkFileBox)->setEditText(watermark);
    f.find<QCheckBox>(MainControl::matchTagLevelCheck)->setChecked(true);
    f.find<QDoubleSpinBox>(MainControl::tagLevelSpin)->setValue(-6.0);
    // Under the tone's own peak (0.2, about -14 dBFS), so the limiter really acts.
    f.find<QCheckBox>(MainControl::limitPeaksCheck)->setChecked(true);
    f.find<QDoubleSpinBox>(MainControl::limitCeilingSpin)->setValue(-20.0);

    // The preview as the player starts it, on a mixer pulled here in place of the device.
    const engine::RenderSettings settings = f.mainWindow().settingsFromControls();
    engine::FileRender& preview = f.mainWindow().fileRender();
    preview.setSettings(settings);
    QVERIFY(preview.watermark().loadWatermarkFile(watermark.toStdString()));
    preview.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    QCOMPARE(preview.previewFile(source.toStdString()), engine::RenderOutcome::previewed);

    engine::FileRender render(settings, f.mainWindow(), 1);
    QVERIFY(render.watermark().loadWatermarkFile(watermark.toStdString()));
    QCOMPARE(render.renderFile(source.toStdString()), engine::RenderOutcome::rendered);
    QVERIFY(render.watermark().copyGainDb().has_value());
    QCOMPARE(preview.watermark().copyGainDb(), render.watermark().copyGainDb());
    const std::vector<short> written = samplesOf(f.folder() + QStringLiteral("song_WATERMARKED.wav"));
    QVERIFY(!written.empty());
    QVERIFY(drained(preview.previewMixer()) == written);

    // The volume slider moved while it plays keeps the copies at the tag level.
    f.find<QSlider>(MainControl::volumeSlider)->setValue(50);
    const double expected = 0.5 * std::pow(10.0, *render.watermark().copyGainDb() / 20);
    for (const audio::Handle copy : preview.watermark().copies())
        QCOMPARE(audio::volumeOf(copy), static_cast<float>(expected));
    QVERIFY(f.dialogs.shown().isEmpty());
}

QTEST_MAIN(LiveCopiesTest)
#include "live_copies_test.moc"
