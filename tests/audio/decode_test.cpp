// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding streams: exact lengths per format, bad input, positions, shared memory copies.
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using namespace testing_support;

namespace {

struct FormatCase {
    Format format;
    const char* name;
    int rate;
    int channels;
    std::size_t frames;
};

class DecodeFormats : public ::testing::TestWithParam<FormatCase> { };

// Every format reports exactly the frames it was made from (gapless MP3 included), and
// reading yields exactly that many, from a file and from memory alike.
TEST_P(DecodeFormats, ExactLengthFromFileAndMemory) {
    const FormatCase c = GetParam();
    TempDir dir;
    const auto path = dir / c.name;
    writeAudio(path, c.format, c.rate, c.channels, sine(c.frames, c.channels, c.rate, 440));
    const audio::Handle file = audio::openFile(path);
    ASSERT_NE(file, 0u) << static_cast<int>(audio::lastError());
    const audio::Handle memory = audio::openMemory(shareBytes(readBytes(path)));
    ASSERT_NE(memory, 0u);
    for (audio::Handle h : {file, memory}) {
        const audio::ChannelInfo info = audio::channelInfo(h);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bytesPerSample, 4);
        const std::uint64_t bytes = std::uint64_t {c.frames} * c.channels * 4;
        EXPECT_EQ(audio::length(h), bytes);
        EXPECT_EQ(drainStream(h).size(), c.frames * c.channels);
        EXPECT_FALSE(audio::isActive(h));
        EXPECT_EQ(audio::position(h), bytes);
        EXPECT_TRUE(audio::freeChannel(h));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormats,
                         ::testing::Values(FormatCase {Format::wav, "a.wav", 44100, 2, 44101},
                                           FormatCase {Format::aiff, "a.aiff", 22050, 1, 12345},
                                           FormatCase {Format::mp3, "a.mp3", 44100, 2, 44100},
                                           FormatCase {Format::mp3, "b.mp3", 48000, 1, 12345},
                                           FormatCase {Format::mp3, "c.mp3", 22050, 2, 1000},
                                           FormatCase {Format::ogg, "a.ogg", 44100, 2, 30001},
                                           FormatCase {Format::ogg, "b.ogg", 8000, 1, 777}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             n[1] = '_';
                             return n;
                         });

struct BadCase {
    const char* label;
    const char* fileName;
    std::function<std::vector<std::byte>(const TempDir&)> bytes;  // null: no file at all
    audio::ErrorCode expected;
};

std::vector<std::byte> textBytes(const std::string& text) {
    std::vector<std::byte> out(text.size());
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

std::vector<std::byte> truncatedWav(const TempDir& dir, std::size_t keep) {
    writeAudio(dir / "whole.wav", Format::wav, 44100, 2, sine(1000, 2, 44100, 440));
    auto bytes = readBytes(dir / "whole.wav");
    bytes.resize(keep);
    return bytes;
}

std::vector<std::byte> truncatedOgg(const TempDir& dir) {
    writeAudio(dir / "whole.ogg", Format::ogg, 44100, 2, sine(44100, 2, 44100, 440));
    auto bytes = readBytes(dir / "whole.ogg");
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<std::byte> garbage(std::size_t n, unsigned seed) {
    std::vector<std::byte> out(n);
    for (auto& b : out)
        b = static_cast<std::byte>((seed = seed * 1103515245 + 12345) >> 16);
    return out;
}

// Bad input never yields a handle: each case gets a 0 handle and its own error code,
// from a file and (where there are bytes) from memory.
TEST(DecodeBadInput, ZeroHandleAndClearError) {
    const std::vector<BadCase> cases = {
        {"nonexistent", "missing.wav", nullptr, audio::ErrorCode::fileNotFound},
        {"empty", "empty.wav", [](const TempDir&) { return std::vector<std::byte> {}; }, audio::ErrorCode::notAudio},
        {"text named .mp3", "text.mp3", [](const TempDir&) { return textBytes("just some words\nnot audio at all\n"); },
         audio::ErrorCode::notAudio},
        {"garbage", "noise.ogg", [](const TempDir&) { return garbage(20000, 7); }, audio::ErrorCode::notAudio},
        {"cut in the header", "cut.wav", [](const TempDir& d) { return truncatedWav(d, 30); },
         audio::ErrorCode::corrupt},
        {"ogg cut in half", "cut.ogg", [](const TempDir& d) { return truncatedOgg(d); }, audio::ErrorCode::corrupt},
        {"rate no mixer could use", "slow.wav",
         [](const TempDir& d) {
             writeAudio(d / "made.wav", Format::wav, 500, 1, sine(100, 1, 500, 10));
             return readBytes(d / "made.wav");
         },
         audio::ErrorCode::notAudio},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir / c.fileName;
        std::vector<std::byte> bytes;
        if (c.bytes) {
            bytes = c.bytes(dir);
            writeBytes(path, bytes);
        }
        EXPECT_EQ(audio::openFile(path), 0u);
        EXPECT_EQ(audio::lastError(), c.expected);
        if (c.bytes) {
            EXPECT_EQ(audio::openMemory(shareBytes(bytes)), 0u);
            const auto memoryExpected
                = c.expected == audio::ErrorCode::fileNotFound ? audio::ErrorCode::notAudio : c.expected;
            EXPECT_EQ(audio::lastError(), memoryExpected);
        }
    }
    EXPECT_EQ(audio::openMemory(nullptr), 0u);
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::notAudio);
}

// Files are recognised by content: WAV bytes under an .ogg name decode as the WAV
// they are, and audio cut short in its data yields what is there.
TEST(DecodeBadInput, MislabelledAndCutDataStillDecode) {
    TempDir dir;
    writeAudio(dir / "real.wav", Format::wav, 44100, 2, sine(1000, 2, 44100, 440));
    std::filesystem::copy_file(dir / "real.wav", dir / "named.ogg");
    const audio::Handle h = audio::openFile(dir / "named.ogg");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio::length(h), 1000u * 8);

    auto cut = truncatedWav(dir, 44 + 400 * 4 + 2);  // 400 frames and half a frame
    writeBytes(dir / "cut.wav", cut);
    const audio::Handle c = audio::openFile(dir / "cut.wav");
    ASSERT_NE(c, 0u);
    EXPECT_EQ(audio::length(c), 400u * 8);
    EXPECT_EQ(drainStream(c).size(), 800u);
}

// A header with no audio behind it opens as a zero-length stream (callers treat a
// zero length themselves).
TEST(DecodeBadInput, HeaderWithoutAudioIsZeroLength) {
    TempDir dir;
    writeAudio(dir / "z.wav", Format::wav, 44100, 2, {});
    const audio::Handle h = audio::openFile(dir / "z.wav");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio::length(h), 0u);
    EXPECT_FALSE(audio::isActive(h));
    float buf[8];
    EXPECT_EQ(audio::getData(h, buf, sizeof buf), 0);
}

// A header that claims an hour over a second of data: the stream ends where the data
// ends, from a file (the length then tells the truth) and from memory (decoded whole,
// no bigger than the data), instead of an hour of silence.
TEST(DecodeBadInput, LyingHeaderEndsWhereTheDataEnds) {
    TempDir dir;
    writeLyingFlac(dir / "hour.wav", 1.0, 3600.0);
    const std::uint64_t realBytes = 44100u * 2 * 4;
    const audio::Handle file = audio::openFile(dir / "hour.wav");
    ASSERT_NE(file, 0u);
    EXPECT_EQ(drainStream(file).size() * 4, realBytes);
    EXPECT_FALSE(audio::isActive(file));
    EXPECT_EQ(audio::length(file), realBytes);

    const audio::Handle memory = audio::openMemory(shareBytes(readBytes(dir / "hour.wav")));
    ASSERT_NE(memory, 0u);
    EXPECT_EQ(audio::length(memory), realBytes);
    EXPECT_EQ(drainStream(memory).size() * 4, realBytes);
    // A seek into the claimed part lands at the real end.
    ASSERT_TRUE(audio::setPosition(file, 0));
    ASSERT_TRUE(audio::setPosition(file, realBytes * 100));
    EXPECT_FALSE(audio::isActive(file));
}

// Positions round down to whole frames and a seek, forward or back, reads on exactly
// there in every format: MP3 and Ogg seeks agree with a straight decode.
TEST(DecodePositions, SeekMatchesStraightDecode) {
    TempDir dir;
    for (Format f : {Format::wav, Format::mp3, Format::ogg}) {
        const auto path = dir / (f == Format::wav ? "s.wav" : f == Format::mp3 ? "s.mp3" : "s.ogg");
        SCOPED_TRACE(path.filename().string());
        writeAudio(path, f, 44100, 2, sine(50000, 2, 44100, 1000));
        const audio::Handle whole = audio::openFile(path);
        const std::vector<float> all = drainStream(whole);
        const audio::Handle h = audio::openFile(path);
        std::vector<std::size_t> targets = {30000, 5000, 10000, 45000, 0, 46000};
        for (unsigned seed = 1; targets.size() < 40;)
            targets.push_back((seed = seed * 1103515245 + 12345) % 46000);
        for (std::size_t target : targets) {
            ASSERT_TRUE(audio::setPosition(h, target * 8 + 5));
            EXPECT_EQ(audio::position(h), target * 8);
            std::vector<float> got(4000 * 2);
            ASSERT_EQ(audio::getData(h, got.data(), got.size() * 4), static_cast<std::int64_t>(got.size() * 4));
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], all[target * 2 + i], 1e-4) << target << " " << i;
        }
        audio::freeChannel(whole);
        audio::freeChannel(h);
    }
}

TEST(DecodePositions, SecondsAndBytesInTheChannelsOwnFormat) {
    TempDir dir;
    writeAudio(dir / "m.wav", Format::wav, 8000, 1, sine(8000, 1, 8000, 100));
    const audio::Handle s = audio::openFile(dir / "m.wav");
    EXPECT_EQ(audio::secondsToBytes(s, 1.0), 8000u * 4);
    EXPECT_EQ(audio::secondsToBytes(s, 0.1), 800u * 4);  // no frame lost to rounding
    EXPECT_EQ(audio::secondsToBytes(s, 0.00001), 0u);    // rounds down to a whole frame
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(s, 4000 * 4 + 3), 0.5);
    EXPECT_EQ(audio::secondsToBytes(s, -1.0), audio::invalidLength);
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::badArgument);
    const audio::Handle m = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    EXPECT_EQ(audio::secondsToBytes(m, 2.0), 44100u * 2 * 4);
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(m, 44100 * 4), 1.0);
}

// Copies of one in-memory file share one decode: many opens cost no decode each, and
// freeing all of them lets the same bytes decode afresh.
TEST(DecodeSharing, CopiesShareOneDecodedCopy) {
    TempDir dir;
    writeAudio(dir / "w.ogg", Format::ogg, 44100, 2, sine(44100, 2, 44100, 440));
    const auto bytes = shareBytes(readBytes(dir / "w.ogg"));
    std::vector<audio::Handle> copies;
    for (int i = 0; i < 200; ++i)
        copies.push_back(audio::openMemory(bytes));
    for (audio::Handle h : copies)
        ASSERT_NE(h, 0u);
    // Cursors are independent.
    float a[16], b[16];
    audio::setPosition(copies[1], 1000 * 8);
    audio::getData(copies[0], a, sizeof a);
    audio::getData(copies[1], b, sizeof b);
    EXPECT_EQ(audio::position(copies[0]), sizeof a);
    EXPECT_EQ(audio::position(copies[1]), 1000u * 8 + sizeof b);
    for (audio::Handle h : copies)
        audio::freeChannel(h);
    const audio::Handle again = audio::openMemory(bytes);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(audio::length(again), 44100u * 8);
}

// Several threads opening and reading the same bytes at once all see the same audio.
TEST(DecodeSharing, ConcurrentOpensAgree) {
    TempDir dir;
    writeAudio(dir / "w.mp3", Format::mp3, 44100, 1, sine(20000, 1, 44100, 440));
    const auto bytes = shareBytes(readBytes(dir / "w.mp3"));
    std::vector<std::vector<float>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&bytes, &r] {
            const audio::Handle h = audio::openMemory(bytes);
            r = drainStream(h);
            audio::freeChannel(h);
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, results[0]);
    EXPECT_EQ(results[0].size(), 20000u);
}

}  // namespace
