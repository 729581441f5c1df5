// SPDX-License-Identifier: GPL-3.0-or-later
// Mixers: sample-exact placement, pass-through, gains, conversion, ending, long offsets.
#include "audio/channel_access.h"
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace testing_support;

namespace {

// A source of `frames` frames, silent but for a full-scale-ish click on frame 0.
std::filesystem::path clickFile(const TempDir& dir, int rate, int channels, std::size_t frames = 10) {
    std::vector<std::int16_t> s(frames * channels, 0);
    for (int c = 0; c < channels; ++c)
        s[c] = 20000;
    const auto path = dir / ("click" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav");
    writeWav16(path, rate, channels, s);
    return path;
}

std::size_t firstNonZeroFrame(const std::vector<std::int16_t>& out, int channels) {
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) return i / channels;
    return ~std::size_t {0};
}

// A 16-bit source at the mixer's own rate and channel count, alone in the mix, comes
// out bit-identical, from a file and from memory, across the whole 16-bit range.
TEST(MixerExactness, SixteenBitSourcePassesThroughBitIdentical) {
    struct Case {
        int rate;
        int channels;
    };
    TempDir dir;
    for (const Case c : {Case {44100, 2}, Case {8000, 1}, Case {48000, 2}}) {
        SCOPED_TRACE(c.rate);
        std::mt19937 rng(c.rate);
        std::vector<std::int16_t> in(30011 * c.channels);
        for (auto& v : in)
            v = static_cast<std::int16_t>(rng());
        in[0] = -32768;
        in[1] = 32767;
        const auto path = dir / ("pass" + std::to_string(c.rate) + ".wav");
        writeWav16(path, c.rate, c.channels, in);
        for (bool fromMemory : {false, true}) {
            const audio::Handle src
                = fromMemory ? audio::openMemory(shareBytes(readBytes(path))) : audio::openFile(path);
            const audio::Handle mix = audio::createMixer(c.rate, c.channels, audio::MixerMode::decodeOnly);
            ASSERT_TRUE(audio::addSource(mix, src));
            EXPECT_EQ(drainMixer(mix, 10000), in);
            audio::freeChannel(mix);
            audio::freeChannel(src);
        }
    }
}

// A click attached with a start offset lands on exactly that frame, counted from the
// mixer's position at attach time, also when the source needs rate or channel changes.
TEST(MixerExactness, ClickLandsOnItsStartFrame) {
    struct Case {
        const char* label;
        int sourceRate;
        int sourceChannels;
        int mixerChannels;
        std::size_t pulledFirst;  // frames pulled before attaching
        std::size_t offset;       // frames
    };
    const Case cases[] = {
        {"same format", 44100, 2, 2, 0, 12345},         {"after pulling", 44100, 2, 2, 1000, 500},
        {"odd block boundary", 44100, 1, 1, 2499, 1},   {"mono source, stereo mix", 44100, 1, 2, 0, 70001},
        {"stereo source, mono mix", 44100, 2, 1, 0, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const audio::Handle mix = audio::createMixer(44100, c.mixerChannels, audio::MixerMode::decodeOnly);
        const int fb = c.mixerChannels * 2;
        // Something to keep the mixer running while we pull before attaching.
        const audio::Handle bed = audio::openFile(clickFile(dir, 44100, 1, 200000));
        audio::setVolume(bed, 0.0f);
        ASSERT_TRUE(audio::addSource(mix, bed));
        std::vector<std::int16_t> skip(c.pulledFirst * c.mixerChannels);
        ASSERT_EQ(audio::getData(mix, skip.data(), skip.size() * 2), static_cast<std::int64_t>(skip.size() * 2));
        const audio::Handle click = audio::openFile(clickFile(dir, c.sourceRate, c.sourceChannels));
        ASSERT_TRUE(audio::addSource(mix, click, false, c.offset * fb + 1));
        const auto out = drainMixer(mix, 10002);
        EXPECT_EQ(firstNonZeroFrame(out, c.mixerChannels), c.offset);
        for (int ch = 0; ch < c.mixerChannels; ++ch)
            EXPECT_EQ(out[c.offset * c.mixerChannels + ch], 20000);
        audio::freeChannel(mix);
    }
}

// Volume is linear and clamped to 0..5; pan follows the balance law (centre unity,
// +1 silences the left) and is clamped; the mixer's own attributes act on its output.
TEST(MixerGains, VolumeAndPanArithmetic) {
    struct Case {
        const char* label;
        float volume;
        float pan;
        float mixerVolume;
        int mixerChannels;
        std::int16_t left;
        std::int16_t right;
    };
    const Case cases[] = {
        {"unity", 1.0f, 0.0f, 1.0f, 2, 8192, 8192},
        {"double", 2.0f, 0.0f, 1.0f, 2, 16384, 16384},
        {"half right", 0.5f, 0.5f, 1.0f, 2, 2048, 4096},
        {"full left", 1.0f, -1.0f, 1.0f, 2, 8192, 0},
        {"beyond right", 1.0f, 1.01f, 1.0f, 2, 0, 8192},
        {"volume clamps at 5, output clips", 10.0f, 0.0f, 1.0f, 2, 32767, 32767},
        {"negative volume is silence", -1.0f, 0.0f, 1.0f, 2, 0, 0},
        {"mixer volume", 1.0f, 0.0f, 0.25f, 2, 2048, 2048},
        {"mono mix ignores pan", 1.0f, 1.0f, 1.0f, 1, 8192, 8192},
    };
    TempDir dir;
    const auto path = dir / "dc.wav";
    writeWav16(path, 44100, 2, std::vector<std::int16_t>(2000, 8192));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const audio::Handle mix = audio::createMixer(44100, c.mixerChannels, audio::MixerMode::decodeOnly);
        const audio::Handle src = audio::openFile(path);
        ASSERT_TRUE(audio::addSource(mix, src));
        ASSERT_TRUE(audio::setVolume(src, c.volume));
        ASSERT_TRUE(audio::setPan(src, c.pan));
        ASSERT_TRUE(audio::setVolume(mix, c.mixerVolume));
        EXPECT_FLOAT_EQ(audio::volumeOf(src), std::clamp(c.volume, 0.0f, 5.0f));
        const auto out = drainMixer(mix);
        ASSERT_EQ(out.size(), 1000u * c.mixerChannels);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[out.size() - 1], c.mixerChannels == 2 ? c.right : c.left);
        audio::freeChannel(mix);
        audio::freeChannel(src);
    }
}

// Channel mapping: mono is duplicated to both sides, stereo averaged to mono.
TEST(MixerGains, ChannelMapping) {
    TempDir dir;
    writeWav16(dir / "mono.wav", 44100, 1, std::vector<std::int16_t>(100, 8192));
    std::vector<std::int16_t> lr;
    for (int i = 0; i < 100; ++i)
        lr.insert(lr.end(), {16384, 8192});
    writeWav16(dir / "lr.wav", 44100, 2, lr);
    const audio::Handle toStereo = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    audio::addSource(toStereo, audio::openFile(dir / "mono.wav"), true);
    EXPECT_EQ(drainMixer(toStereo), std::vector<std::int16_t>(200, 8192));
    const audio::Handle toMono = audio::createMixer(44100, 1, audio::MixerMode::decodeOnly);
    audio::addSource(toMono, audio::openFile(dir / "lr.wav"), true);
    EXPECT_EQ(drainMixer(toMono), std::vector<std::int16_t>(100, 12288));
}

// Counts upward zero crossings of one channel over the steady middle of a signal.
double measuredHz(const std::vector<std::int16_t>& s, int channels, int rate) {
    const std::size_t frames = s.size() / channels;
    const std::size_t from = frames / 10, to = frames - frames / 10;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t f = from + 1; f < to; ++f) {
        if (s[(f - 1) * channels] < 0 && s[f * channels] >= 0) {
            if (crossings == 0) first = f;
            last = f;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / (last - first) : 0.0;
}

// A 1 kHz sine at 44100 Hz mixed at 48000 Hz keeps its pitch and its duration, whether
// it streams from a file or comes from the shared converted copy of a memory file.
TEST(MixerConversion, SineKeepsItsFrequencyAcrossRates) {
    TempDir dir;
    const auto path = dir / "sine.wav";
    writeAudio(path, Format::wav, 44100, 1, sine(44100, 1, 44100, 1000.0));
    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        const audio::Handle src = fromMemory ? audio::openMemory(shareBytes(readBytes(path))) : audio::openFile(path);
        const audio::Handle mix = audio::createMixer(48000, 2, audio::MixerMode::decodeOnly);
        ASSERT_TRUE(audio::addSource(mix, src));
        const auto out = drainMixer(mix);
        EXPECT_NEAR(static_cast<double>(out.size() / 2), 48000.0, 2.0);
        EXPECT_NEAR(measuredHz(out, 2, 48000), 1000.0, 0.5);
        // Amplitude survives the converter (0.5 full scale).
        const auto peak = *std::max_element(out.begin() + 4800, out.end() - 4800);
        EXPECT_NEAR(peak, 16384, 200);
        audio::freeChannel(mix);
        audio::freeChannel(src);
    }
}

// The mixer yields silence until delayed sources start and ends only when the last
// of them has ended, to the frame; a mixer with no sources has ended already.
TEST(MixerEnding, EndsAfterTheLastDelayedSource) {
    TempDir dir;
    const audio::Handle empty = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    std::int16_t buf[64];
    EXPECT_EQ(audio::getData(empty, buf, sizeof buf), 0);
    EXPECT_FALSE(audio::isActive(empty));

    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    const audio::Handle first = audio::openFile(clickFile(dir, 44100, 2, 1000));
    const audio::Handle late = audio::openFile(clickFile(dir, 44100, 1, 500));
    audio::addSource(mix, first);
    audio::addSource(mix, late, false, 5000 * 4);
    EXPECT_TRUE(audio::isActive(mix));
    const auto out = drainMixer(mix, 4000);
    EXPECT_EQ(out.size(), 5500u * 2);
    EXPECT_EQ(out[5000 * 2], 20000);
    EXPECT_FALSE(audio::isActive(mix));
    EXPECT_EQ(audio::position(mix), 5500u * 4);
    EXPECT_EQ(audio::getData(mix, buf, sizeof buf), 0);

    // A source with nothing in it still holds the mixer open until its start.
    const audio::Handle hollow = audio::createMixer(44100, 1, audio::MixerMode::decodeOnly);
    writeAudio(dir / "none.wav", Format::wav, 44100, 1, {});
    audio::addSource(hollow, audio::openFile(dir / "none.wav"), false, 777 * 2);
    EXPECT_EQ(drainMixer(hollow).size(), 777u);
}

// A length in mixer bytes cuts a source short; free-at-end releases its handle.
TEST(MixerEnding, LengthLimitAndFreeAtEnd) {
    TempDir dir;
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    const audio::Handle kept = audio::openFile(clickFile(dir, 44100, 2, 1000));
    const audio::Handle freed = audio::openFile(clickFile(dir, 44100, 1, 300));
    audio::addSource(mix, kept, false, 0, 600 * 4);
    audio::addSource(mix, freed, true, 100 * 4);
    EXPECT_EQ(drainMixer(mix).size(), 600u * 2);
    EXPECT_EQ(audio::position(kept), 600u * 8);
    EXPECT_EQ(audio::channelInfo(freed).bytesPerSample, 0);
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::badHandle);
}

// Moving a source that has played out brings the mix back to life from there, and
// detaching keeps the stream where it was.
TEST(MixerEnding, SeekRevivesAnEndedSourceAndRemoveKeepsPosition) {
    TempDir dir;
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    const audio::Handle src = audio::openFile(clickFile(dir, 22050, 2, 2000));  // converted
    audio::addSource(mix, src);
    const auto firstPass = drainMixer(mix);
    EXPECT_FALSE(audio::isActive(mix));
    ASSERT_TRUE(audio::setPosition(src, 0));
    EXPECT_TRUE(audio::isActive(mix));
    EXPECT_EQ(drainMixer(mix), firstPass);

    audio::setPosition(src, 1000 * 8);
    std::int16_t buf[400];
    audio::getData(mix, buf, sizeof buf);
    ASSERT_TRUE(audio::removeSource(src));
    const std::uint64_t at = audio::position(src);
    EXPECT_GT(at, 1000u * 8);
    EXPECT_FALSE(audio::isActive(mix));
    EXPECT_FALSE(audio::removeSource(src));
    EXPECT_EQ(audio::position(src), at);
    // Attached to another mixer now, it cannot be attached twice.
    const audio::Handle other = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    EXPECT_TRUE(audio::addSource(other, src));
    EXPECT_FALSE(audio::addSource(mix, src));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::alreadyAttached);
}

// Many copies of one click from memory, attached in shuffled order, some freed at
// their end and some cut short, while other sources keep sounding: the mixer keeps its
// ended sources apart from the sounding ones without losing or misplacing any.
TEST(MixerEnding, ManyCopiesInAnyOrderEachLandOnTheirFrame) {
    TempDir dir;
    const auto bytes = shareBytes(readBytes(clickFile(dir, 44100, 1, 40)));
    const audio::Handle mix = audio::createMixer(44100, 1, audio::MixerMode::decodeOnly);
    const audio::Handle bed = audio::openFile(clickFile(dir, 44100, 1, 200000));
    audio::setVolume(bed, 0.0f);
    ASSERT_TRUE(audio::addSource(mix, bed));

    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < 300; ++i)
        starts.push_back(500 + i * 311);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(7));
    std::vector<audio::Handle> freedAtEnd;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const audio::Handle copy = audio::openMemory(bytes);
        const bool freeAtEnd = i % 3 == 0;
        const std::uint64_t length = i % 3 == 1 ? 5 * 2 : 0;  // cut short, click still in
        ASSERT_TRUE(audio::addSource(mix, copy, freeAtEnd, starts[i] * 2, length));
        if (freeAtEnd) freedAtEnd.push_back(copy);
    }
    const auto out = drainMixer(mix, 10000);
    ASSERT_EQ(out.size(), 200000u);
    std::vector<std::size_t> clicks;
    for (std::size_t f = 1; f < out.size(); ++f)  // frame 0 is the muted bed's own click
        if (out[f] != 0) clicks.push_back(f);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(clicks, starts);
    for (const audio::Handle h : freedAtEnd)
        EXPECT_EQ(audio::channelInfo(h).bytesPerSample, 0);
}

// Renders on several threads at once, each over copies of the same bytes (so they
// share one decode and one converted copy), equal a render done alone.
TEST(MixerThreads, ParallelRendersMatchARenderAlone) {
    TempDir dir;
    writeAudio(dir / "src.wav", Format::wav, 44100, 2, sine(44100 * 2, 2, 44100, 300));
    writeAudio(dir / "wm.ogg", Format::ogg, 44100, 1, sine(22050, 1, 44100, 1200));
    const auto render = [&dir](const audio::SharedBytes& wm) {
        const audio::Handle mix = audio::createMixer(48000, 2, audio::MixerMode::decodeOnly);
        audio::addSource(mix, audio::openFile(dir / "src.wav"), true);
        std::vector<audio::Handle> copies;
        for (int i = 0; i < 30; ++i) {
            copies.push_back(audio::openMemory(wm));
            audio::addSource(mix, copies.back(), false, audio::secondsToBytes(mix, 0.05 * i));
            audio::setPan(copies.back(), i % 2 ? 0.5f : -0.5f);
        }
        auto out = drainMixer(mix);
        audio::freeChannel(mix);
        for (audio::Handle c : copies)
            audio::freeChannel(c);
        return out;
    };
    const auto alone = render(shareBytes(readBytes(dir / "wm.ogg")));
    ASSERT_FALSE(alone.empty());
    const auto shared = shareBytes(readBytes(dir / "wm.ogg"));
    std::vector<std::vector<std::int16_t>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] { r = render(shared); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, alone);
}

// A held mixer makes no audio until released, so changes made meanwhile (a source moved,
// a click attached with a delay) act on the same sample; a stale handle holds nothing.
TEST(MixerThreads, HoldKeepsPullsWaitingUntilReleased) {
    TempDir dir;
    const audio::Handle mix = audio::createMixer(44100, 1, audio::MixerMode::decodeOnly);
    // Its own file: the click below is written under clickFile's name, and a stream ends
    // where its file's data ends.
    std::filesystem::copy_file(clickFile(dir, 44100, 1, 20000), dir / "bed.wav");
    const audio::Handle bed = audio::openFile(dir / "bed.wav");
    audio::setVolume(bed, 0.0f);
    audio::addSource(mix, bed);
    std::atomic<bool> pulled {false};
    std::vector<std::int16_t> out(8000);
    std::thread puller;
    {
        audio::MixerHold hold(mix);
        puller = std::thread([&] {
            audio::getData(mix, out.data(), out.size() * 2);
            pulled = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(pulled.load());
        audio::addSource(mix, audio::openFile(clickFile(dir, 44100, 1)), false, 100 * 2);
    }
    puller.join();
    EXPECT_TRUE(pulled.load());
    EXPECT_EQ(firstNonZeroFrame(out, 1), 100u);

    audio::MixerHold nothing(0);
    EXPECT_EQ(audio::getData(mix, out.data(), 2), 2);
    audio::freeChannel(mix);
}

// Offsets beyond 2^31 bytes of mixer output are exact to the frame.
TEST(MixerLong, ClickBeyondTwoGigabytesLandsExactly) {
    TempDir dir;
    const audio::Handle mix = audio::createMixer(48000, 2, audio::MixerMode::decodeOnly);
    const std::uint64_t offsetFrames = (std::uint64_t {1} << 29) + 12345;  // 2^31 bytes + 12345 frames
    audio::addSource(mix, audio::openFile(clickFile(dir, 48000, 2)), true, offsetFrames * 4);
    std::vector<std::int16_t> block(1 << 20);
    std::uint64_t pulled = 0;
    std::int64_t got = 0;
    std::size_t clickAt = ~std::size_t {0};
    while ((got = audio::getData(mix, block.data(), block.size() * 2)) > 0) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) / 2 && clickAt == ~std::size_t {0}; ++i)
            if (block[i] != 0) clickAt = i;
        if (clickAt != ~std::size_t {0}) break;
        pulled += static_cast<std::uint64_t>(got) / 4;
    }
    ASSERT_NE(clickAt, ~std::size_t {0});
    EXPECT_EQ(pulled + clickAt / 2, offsetFrames);
    EXPECT_EQ(audio::position(mix), pulled * 4 + static_cast<std::uint64_t>(got));
}

// A stream longer than 2^31 bytes of float reports and seeks its length exactly
// (a sparse file keeps this cheap).
TEST(MixerLong, SourceLongerThanTwoGigabytes) {
    TempDir dir;
    const auto path = dir / "long.wav";
    writeWav16(path, 44100, 2, std::vector<std::int16_t>(2, 0));
    const std::uint32_t dataBytes = 0x48000000;  // 301989888 frames: 2.4e9 bytes of float
    std::vector<std::byte> header = readBytes(path);
    header.resize(44);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<std::byte>(v >> (8 * i));
    };
    put32(4, 36 + dataBytes);
    put32(40, dataBytes);
    writeBytes(path, header);
    std::filesystem::resize_file(path, 44 + dataBytes);
    const audio::Handle s = audio::openFile(path);
    ASSERT_NE(s, 0u);
    const std::uint64_t bytes = std::uint64_t {dataBytes} / 4 * 8;
    EXPECT_EQ(audio::length(s), bytes);
    EXPECT_GT(bytes, std::uint64_t {1} << 31);
    ASSERT_TRUE(audio::setPosition(s, bytes - 80));
    EXPECT_EQ(audio::position(s), bytes - 80);
    float buf[64];
    EXPECT_EQ(audio::getData(s, buf, sizeof buf), 80);
    EXPECT_FALSE(audio::isActive(s));
}

}  // namespace

// A playing mixer under a limiter, pulled as the device pulls it: every block full from
// the first, the mix held under the ceiling, and silence on after its sources end.
TEST(MixerLimiter, PlayingMixerFillsEveryBlockUnderTheCeiling) {
    TempDir dir;
    writeAudio(dir / "loud.wav", Format::wav, 44100, 2, sine(4410, 2, 44100, 440, 0.9));
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::playing);
    ASSERT_TRUE(audio::addSource(mix, audio::openFile(dir / "loud.wav"), true));
    ASSERT_TRUE(audio::setLimiter(mix, -6.0));
    const auto mixer = audio::detail::mixerFor(mix);
    ASSERT_NE(mixer, nullptr);
    const double ceiling = 32768 * std::pow(10.0, -6.0 / 20);
    std::vector<std::int16_t> block(1024 * 2);
    int loudest = 0;
    for (int i = 0; i < 20; ++i) {  // 0.46 s: the source's 0.1 s and silence after it
        ASSERT_EQ(mixer->render(block.data(), 1024, true), 1024u) << i;
        for (const std::int16_t sample : block)
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(loudest, ceiling * 0.8);
    EXPECT_LE(loudest, ceiling + 1);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; }));
    audio::freeChannel(mix);
}
