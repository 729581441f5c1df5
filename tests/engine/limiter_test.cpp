// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter on the mix: a loud watermark over a loud source stays under the ceiling,
// measured as true peak by libebur128 and by a longer, finer reconstruction than the
// limiter's own, and samples away from the copies match the unlimited render.
#include "audio/peak_limiter.h"
#include "file_render_fixture.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace engine;
using testing_support::writeTone;
namespace fs = std::filesystem;

std::vector<short> samplesOf(const fs::path& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// The highest true peak of any channel, in dBTP, as libebur128 measures it.
double truePeakDb(const std::vector<short>& samples, int rate, int channels) {
    ebur128_state* state
        = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_short(state, samples.data(), samples.size() / channels);
    double highest = 0;
    for (int c = 0; c < channels; ++c) {
        double peak = 0;
        ebur128_true_peak(state, static_cast<unsigned>(c), &peak);
        highest = std::max(highest, peak);
    }
    ebur128_destroy(&state);
    return 20 * std::log10(highest);
}

// The highest point of the samples' band-limited reconstruction, in dBTP, at 16 points per
// sample from a Hann-windowed sinc 64 samples either side: longer and finer than the
// limiter's interpolation, so it sees what that one may miss.
double referencePeakDb(const std::vector<short>& samples, int channels) {
    constexpr int points = 16;
    constexpr int reach = 64;
    static const auto table = [] {
        std::vector<std::array<double, 2 * reach + 1>> t(points);
        for (int p = 0; p < points; ++p)
            for (int k = -reach; k <= reach; ++k) {
                const double x = p / static_cast<double>(points) - k;
                const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                t[p][k + reach] = sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / (reach + 1)));
            }
        return t;
    }();
    const auto frames = static_cast<long>(samples.size() / channels);
    double highest = 0;
    for (int c = 0; c < channels; ++c)
        for (long n = 0; n < frames; ++n)
            for (const auto& weights : table) {
                double v = 0;
                for (long k = std::max(-n, -static_cast<long>(reach)); k <= reach && n + k < frames; ++k)
                    v += weights[k + reach] * samples[(n + k) * channels + c];
                highest = std::max(highest, std::abs(v) / 32768);
            }
    return 20 * std::log10(highest);
}

struct LimiterFixture : enginetest::FileRenderFixture {
    LimiterFixture() : FileRenderFixture(9) { }
    std::string source;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2));
        source = dir / "loud.wav";
        // Peaks at -1.9 dBFS: under a -1 dBTP ceiling on its own.
        ASSERT_TRUE(writeTone(source, 7.5, 44100, 2, 300, 0.8));
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
        settings.volume = 500;
        fileRender.setSettings(settings);
    }
    std::vector<short> render(std::optional<double> ceiling, const std::string& suffix) {
        settings.limitCeiling = ceiling;
        settings.suffix = suffix;
        fileRender.setSettings(settings);
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        return samplesOf(dir / ("loud" + suffix + ".wav"));
    }
};

TEST_F(LimiterFixture, LoudCopiesStayUnderTheCeilingAndTheRestIsUntouched) {
    const std::vector<short> plain = render(std::nullopt, "_plain");
    const std::vector<short> limited = render(-1.0, "_limited");
    ASSERT_EQ(plain.size(), limited.size());
    ASSERT_FALSE(plain.empty());

    EXPECT_GT(truePeakDb(plain, 44100, 2), 0.0);  // the unlimited mix clips
    EXPECT_LE(truePeakDb(limited, 44100, 2), -1.0);
    EXPECT_FALSE(std::any_of(limited.begin(), limited.end(), [](short s) { return s >= 32767 || s <= -32767; }));

    // Copies sound from 1 s, 4 s and 7 s for 0.5 s each; the limiter looks 5 ms ahead and
    // recovers within 100 ms.
    const auto frameAt = [](double seconds) { return static_cast<std::size_t>(seconds * 44100) * 2; };
    const std::pair<double, double> quiet[] = {{0.0, 0.99}, {1.61, 3.99}, {4.61, 6.99}};
    for (const auto& [from, to] : quiet) {
        SCOPED_TRACE(std::to_string(from) + " s to " + std::to_string(to) + " s");
        EXPECT_TRUE(
            std::equal(plain.begin() + frameAt(from), plain.begin() + frameAt(to), limited.begin() + frameAt(from)));
    }
}

TEST_F(LimiterFixture, MixUnderTheCeilingPassesUnchanged) {
    settings.volume = 20;  // peaks of 0.8 + 0.1, under a ceiling of -0.1 dBTP (0.989)
    fileRender.setSettings(settings);
    const std::vector<short> plain = render(std::nullopt, "_plain");
    const std::vector<short> limited = render(-0.1, "_limited");
    EXPECT_EQ(plain, limited);
}

// The watermark a full-scale square wave at volume 500: at each ceiling, the copies'
// true peak stays under it.
TEST_F(LimiterFixture, FullScaleSquareAtVolume500StaysUnderTheCeiling) {
    std::vector<float> square(44100);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 2) % 44 < 22 ? 1.0f : -1.0f;
    testing_support::writeAudio(dir / "wm.wav", testing_support::Format::wav, 44100, 2, square);
    ASSERT_TRUE(watermark.loadWatermarkFile(settings.watermarkFile));
    for (const double ceiling : {-1.0, -0.1}) {
        SCOPED_TRACE(ceiling);
        const std::vector<short> out = render(ceiling, "_limited");
        ASSERT_FALSE(out.empty());
        EXPECT_LE(truePeakDb(out, 44100, 2), ceiling);
        // The first copy, from 1 s, and a little either side.
        const std::vector<short> copy(out.begin() + 2 * 43000, out.begin() + 2 * 67000);
        EXPECT_LE(referencePeakDb(copy, 2), ceiling);
    }
}

// Every shaping of the mix at once (fades, ducking, a level per copy held at 5x over a
// source loud then quieter): the limiter still holds the ceiling, while the same render
// without it goes over.
TEST_F(LimiterFixture, EveryOptionOnStaysUnderTheCeiling) {
    std::vector<float> music = testing_support::sine(7 * 44100, 2, 44100, 300, 0.8);
    for (std::size_t i = 2 * 4 * 44100; i < music.size(); ++i)
        music[i] *= 0.4f;
    testing_support::writeAudio(source, testing_support::Format::wav, 44100, 2, music);
    settings.fadeMs = 20;
    settings.duckDb = 3;
    settings.duckAttackMs = 30;
    settings.duckReleaseMs = 100;
    settings.tagLevel = 10;
    settings.tagLevelPerCopy = true;
    settings.perCopyRangeDb = 12;
    settings.volume = 100;
    const std::vector<short> plain = render(std::nullopt, "_plain");
    // Copies at 1 s and 4 s, the second over the quieter part: a lower gain.
    ASSERT_EQ(watermark.copyGainsDb().size(), 2u);
    EXPECT_GT(watermark.copyGainsDb()[0], watermark.copyGainsDb()[1] + 2);
    const std::vector<short> out = render(-1.0, "_limited");
    ASSERT_EQ(out.size(), 7u * 44100 * 2);
    EXPECT_GT(truePeakDb(plain, 44100, 2), 0.0);
    EXPECT_LE(truePeakDb(out, 44100, 2), -1.0);
    // The first copy, from 1 s, with the attack before it and the release after.
    const std::vector<short> first(out.begin() + 2 * 40000, out.begin() + 2 * 72000);
    EXPECT_LE(referencePeakDb(first, 2), -1.0);
    // The second copy, from 4 s, where the music changes level.
    const std::vector<short> second(out.begin() + 2 * 174000, out.begin() + 2 * 206000);
    EXPECT_LE(referencePeakDb(second, 2), -1.0);
}

std::vector<short> toPcm(const std::vector<float>& samples) {
    std::vector<short> pcm;
    for (const float v : samples)
        pcm.push_back(static_cast<short>(std::lround(v * 32767)));
    return pcm;
}

// A tone at a quarter of the rate, sampled 45 degrees off its crests: every sample sits
// 3 dB under the crests, well under the ceiling; only the points between them are over.
TEST(PeakLimiter, PeaksBetweenQuietSamplesAreHeldTo) {
    constexpr double pi = 3.14159265358979323846;
    std::vector<float> in(2 * 44100);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(0.99 * std::sin(pi / 2 * static_cast<double>(i / 2) + pi / 4));
    audio::detail::PeakLimiter limiter(2, 44100, -1.0);
    limiter.push(in.data(), in.size() / 2);
    limiter.finish();
    ASSERT_EQ(limiter.ready(), in.size() / 2);
    std::vector<float> out(in.size());
    limiter.pull(out.data(), in.size() / 2);
    EXPECT_GT(truePeakDb(toPcm(in), 44100, 2), -0.5);
    EXPECT_LE(truePeakDb(toPcm(out), 44100, 2), -1.0);
}

// The mix as the mixer hands it on: rounded to 16 bits at full scale 32768.
std::vector<short> to16(const std::vector<float>& samples) {
    std::vector<short> pcm;
    for (const float v : samples)
        pcm.push_back(static_cast<short>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f))));
    return pcm;
}

// Runs `in` through a limiter in blocks of `block` frames (the mixer's size by default).
std::vector<float> limited(const std::vector<float>& in, int channels, int rate, double ceiling,
                           std::size_t block = 1024) {
    audio::detail::PeakLimiter limiter(channels, rate, ceiling);
    std::vector<float> out(in.size());
    std::size_t done = 0;
    const std::size_t frames = in.size() / channels;
    for (std::size_t at = 0; at < frames; at += block) {
        limiter.push(in.data() + at * channels, std::min<std::size_t>(block, frames - at));
        const std::size_t ready = limiter.ready();
        limiter.pull(out.data() + done * channels, ready);
        done += ready;
    }
    limiter.finish();
    const std::size_t rest = limiter.ready();
    EXPECT_EQ(done + rest, frames);
    limiter.pull(out.data() + done * channels, rest);
    return out;
}

enum class Loud { square, clippedDrums, noise };

// A quarter second of mix far over full scale, of a kind whose peaks fall between samples.
std::vector<float> loudMix(Loud kind, int channels, int rate) {
    const auto frames = static_cast<std::size_t>(rate / 4);
    std::vector<float> mix(frames * channels);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1, 1);
    for (std::size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c) {
            const double t = static_cast<double>(n) / rate;
            float v = 0;
            switch (kind) {
            case Loud::square:  // a full-scale square wave at volume 500
                v = 5.0f * (std::fmod(t * 997, 1.0) < 0.5 ? 1.0f : -1.0f);
                break;
            case Loud::clippedDrums: {  // hits every 50 ms, clipped flat, then doubled
                const double since = std::fmod(t, 0.05);
                const double hit
                    = std::exp(-since * 60) * (std::sin(2 * std::numbers::pi * 90 * since) + uniform(random));
                v = 2.0f * std::clamp(static_cast<float>(3 * hit), -1.0f, 1.0f);
                break;
            }
            case Loud::noise:
                v = uniform(random) * (c == 0 ? 1.0f : 0.99f);
                break;
            }
            mix[n * channels + c] = v;
        }
    return mix;
}

// Whatever the mix, the rate and the ceiling, no point between the 16-bit output's samples
// rises over the ceiling, as libebur128 measures it and as the longer reference does. Noise
// and clipped drums are loud up to half the rate, where a short interpolation reads low.
TEST(PeakLimiter, NoPeakBetweenSamplesPassesTheCeiling) {
    const std::pair<Loud, const char*> kinds[]
        = {{Loud::square, "square"}, {Loud::clippedDrums, "clipped drums"}, {Loud::noise, "noise"}};
    for (const auto& [kind, name] : kinds)
        for (const int rate : {44100, 48000, 22050, 8000})
            for (const int channels : {1, 2})
                for (const double ceiling : {-1.0, -0.1}) {
                    SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate) + " Hz, " + std::to_string(channels)
                                 + " channels, ceiling " + std::to_string(ceiling));
                    const std::vector<short> out
                        = to16(limited(loudMix(kind, channels, rate), channels, rate, ceiling));
                    EXPECT_LE(truePeakDb(out, rate, channels), ceiling);
                    EXPECT_LE(referencePeakDb(out, channels), ceiling);
                }
}

// How the mix is handed in does not change the gain: a few frames at a time come out as
// whole blocks do, but for float rounding.
TEST(PeakLimiter, GainDoesNotDependOnHowTheMixIsHandedIn) {
    for (const int rate : {44100, 8000}) {
        const std::vector<float> in = loudMix(Loud::clippedDrums, 2, rate);
        const std::vector<float> whole = limited(in, 2, rate, -1.0, in.size());
        for (const std::size_t block : {1, 17, 100}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + std::to_string(block));
            const std::vector<float> out = limited(in, 2, rate, -1.0, block);
            ASSERT_EQ(out.size(), whole.size());
            float most = 0;
            for (std::size_t i = 0; i < out.size(); ++i)
                most = std::max(most, std::abs(out[i] - whole[i]));
            EXPECT_LT(most, 1e-5f);
        }
    }
}

// Under the ceiling the limiter is a plain delay line, compensated: the same frames come
// out at the same places, bit for bit.
TEST(PeakLimiter, MixUnderTheCeilingComesOutSampleAligned) {
    for (const int rate : {44100, 8000}) {
        SCOPED_TRACE(rate);
        std::vector<float> in = testing_support::sine(static_cast<std::size_t>(rate), 2, rate, 440, 0.8);
        in[rate] = -0.85f;  // a lone loud sample, under the ceiling between samples too
        EXPECT_EQ(limited(in, 2, rate, -1.0), in);
    }
}

}  // namespace
