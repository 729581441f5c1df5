// The limiter on the mix: a loud watermark over a loud source stays under the ceiling,
// measured as true peak, and samples away from the copies match the unlimited render.
#include "audio/peak_limiter.h"
#include "file_render_fixture.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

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

}  // namespace
