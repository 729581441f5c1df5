// SPDX-License-Identifier: GPL-3.0-or-later
// Encoders and the file sink: every format written, read back and checked.
#include "audio/encoder.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using audio::EncoderFormat;
using audio::ErrorCode;
using audio::detail::createEncoder;
using audio::detail::openFileSink;
using testing_support::readBytes;
using testing_support::TempDir;

namespace {

// The result also serves as a file extension and as part of gtest test names, which may hold only
// letters, digits and underscores, so a new format needs a name of that kind here.
const char* formatName(EncoderFormat format) {
    switch (format) {
    case EncoderFormat::wav:
        return "wav";
    case EncoderFormat::aiff:
        return "aiff";
    case EncoderFormat::mp3:
        return "mp3";
    case EncoderFormat::ogg:
        return "ogg";
    case EncoderFormat::rf64:
        return "rf64";
    }
    return "?";
}

// Interleaved 16-bit frames: a different tone per channel (so a swap or a channel
// mix-up shows), or silence when `hz` is 0.
std::vector<std::int16_t> tone(int rate, int channels, std::size_t frames, double hz = 440) {
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // With the default 440 Hz, channel 0 carries 440 Hz and a second channel 660 Hz.
            const double f = hz * (c == 0 ? 1.0 : 1.5);
            // The peak of 12000 stays well inside the 16-bit range, so rounding cannot overflow
            // and a lossy codec has headroom. An `hz` of 0 makes every sine 0.
            samples[i * channels + c]
                = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * f * i / rate)));
        }
    return samples;
}

struct Decoded {
    // libsndfile expects the format field to be zero when a file is opened for reading, so the
    // braces matter.
    SF_INFO info {};
    std::vector<std::int16_t> samples;
};

// Decodes a whole file to interleaved 16-bit samples through libsndfile, independently of the
// encoder under test. Gives nothing when the file cannot be opened.
std::optional<Decoded> readBack(const fs::path& path) {
    Decoded out;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &out.info);
    if (!file) return std::nullopt;
    out.samples.resize(static_cast<std::size_t>(out.info.frames * out.info.channels));
    const sf_count_t got = sf_readf_short(file, out.samples.data(), out.info.frames);
    // The buffer was sized from the header's frame count. Shrinking it to what was really read
    // makes a file with too little audio differ in `samples.size()` even when `info.frames` looks
    // right.
    out.samples.resize(static_cast<std::size_t>(got * out.info.channels));
    sf_close(file);
    return out;
}

// Correlation of one channel of two interleaved signals of the same length.
double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int channels, int channel) {
    double ab = 0, aa = 0, bb = 0;
    // Starting at `channel` and stepping by `channels` visits one channel only: channel 1 of a
    // stereo signal reads samples 1, 3, 5 and so on.
    for (std::size_t i = channel; i < a.size() && i < b.size(); i += channels) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // Dividing by both energies makes the result independent of level: 1 for the same shape, near
    // 0 for unrelated tones such as 440 against 660 Hz. A silent signal has no energy and gives 0
    // instead of a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Bit rates in kbps of every MPEG audio frame, walking the file frame by frame.
// Empty when anything between the frames is not a frame header.
std::vector<int> mp3FrameBitRates(const std::vector<std::byte>& data) {
    // Both tables are indexed by the header's four-bit rate field. They have 15 entries, so index
    // 15 must be rejected before the lookup or it would read past the end.
    static const int mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {44100, 48000, 32000};
    std::vector<int> kbps;
    std::size_t at = 0;
    // A header takes four bytes. One to three stray bytes at the end stop the loop with `at` short
    // of the size, which the final comparison turns into an empty result.
    while (at + 4 <= data.size()) {
        const auto* h = reinterpret_cast<const unsigned char*>(&data[at]);
        const int version = (h[1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
        const int bitIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
        // Rejects anything but a Layer III header: the eleven sync bits must be set, and the
        // reserved version, other layers, the free-format and invalid rate indexes and the
        // reserved sample rate are refused. A tag block in front of the audio therefore also gives
        // an empty result.
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || ((h[1] >> 1) & 3) != 1 || bitIndex == 0
            || bitIndex == 15 || rateIndex == 3)
            return {};
        // The lower versions use half and a quarter of the MPEG 1 rates: 44100 becomes 22050, then
        // 11025.
        const int rate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        const int bitRate = (version == 3 ? mpeg1 : mpeg2)[bitIndex];
        kbps.push_back(bitRate);
        // Steps over the whole frame, header included, plus one byte if the padding bit is set. At
        // 128 kbps and 44100 Hz that is 144 * 128000 / 44100 = 417 bytes, or 418 padded. The
        // integer division must round down, or the walk loses the next header.
        at += (version == 3 ? 144 : 72) * bitRate * 1000 / rate + ((h[2] >> 1) & 1);
    }
    // A last frame that claims more bytes than the file has pushes `at` past the end, so a cut
    // file gives an empty result too.
    return at == data.size() ? kbps : std::vector<int> {};
}

// A sink in memory that fails every write after `budget` bytes, or fails to close.
class FlakySink final : public audio::Sink {
public:
    explicit FlakySink(std::size_t budget, bool failClose = false) : budget_(budget), failClose_(failClose) { }
    bool write(const void*, std::size_t bytes) override {
        // A write that does not fit is refused whole and leaves the budget as it was, so a later,
        // smaller write may still succeed. The encoder itself has to remember the failure.
        if (bytes > budget_) return false;
        budget_ -= bytes;
        return true;
    }
    // Seeking back gives no budget back, so a header rewritten at the end counts as further bytes.
    bool seek(std::uint64_t) override { return true; }
    bool close() override { return !failClose_; }

private:
    std::size_t budget_;
    bool failClose_;
};

// gtest builds a new fixture for each test, so every test works in its own folder, which goes away
// with it.
class EncoderTest : public ::testing::Test {
protected:
    // Encodes `samples` into a file in blocks of 10000 bytes, as the mixer hands them over.
    fs::path encode(EncoderFormat format, const std::string& options, int rate, int channels,
                    const std::vector<std::int16_t>& samples) {
        // The path depends on the format alone, so a second call with the same format in one test
        // reuses the file. Read or measure the first result before encoding again.
        const fs::path path = dir_ / (std::string("out.") + formatName(format));
        ErrorCode error = ErrorCode::ok;
        auto sink = openFileSink(path, error);
        EXPECT_TRUE(sink);
        auto encoder = createEncoder(format, options, rate, channels, std::move(sink), error);
        EXPECT_TRUE(encoder) << "error " << int(error);
        // ASSERT macros work only in functions returning void, so a failed creation is recorded
        // above and the path is returned anyway; the caller then finds no readable file.
        if (!encoder) return path;
        // Counts in frames of 16-bit samples: 2500 for stereo, 5000 for mono. Blocks thus never
        // split a frame.
        const std::size_t block = 10000 / (2 * channels);
        const std::size_t frames = samples.size() / channels;
        for (std::size_t at = 0; at < frames; at += block)
            EXPECT_TRUE(encoder->write(samples.data() + at * channels, std::min(block, frames - at)));
        // With no samples the loop above never runs, and creation plus `finish()` alone must
        // produce the file.
        EXPECT_TRUE(encoder->finish());
        return path;
    }

    TempDir dir_;
};

struct RoundTrip {
    EncoderFormat format;
    const char* options;
    int rate;
    int channels;
    double hz;  // 0: silence
};

// gtest finds this by argument-dependent lookup and uses it in failure messages; without it the
// parameter would be printed as raw bytes.
void PrintTo(const RoundTrip& p, std::ostream* out) {
    *out << formatName(p.format) << " \"" << p.options << "\" " << p.rate << " Hz " << p.channels << " ch " << p.hz
         << " Hz tone";
}

// Makes names such as `mp3_44100_stereo_silence_9`. The options are left out because their spaces
// and dashes are not allowed in test names, and the index keeps rows that differ only in options
// apart.
std::string roundTripName(const ::testing::TestParamInfo<RoundTrip>& info) {
    const RoundTrip& p = info.param;
    return std::string(formatName(p.format)) + "_" + std::to_string(p.rate) + "_"
        + (p.channels == 1 ? "mono" : "stereo") + (p.hz == 0 ? "_silence" : "") + "_" + std::to_string(info.index);
}

class EncoderRoundTrip : public EncoderTest, public ::testing::WithParamInterface<RoundTrip> { };

TEST_P(EncoderRoundTrip, ReadsBackWithRateChannelsLengthAndSignal) {
    const RoundTrip& p = GetParam();
    const std::size_t frames = p.rate * 3 / 2 + 77;  // not a multiple of any codec block
    const auto input = tone(p.rate, p.channels, frames, p.hz);
    const auto decoded = readBack(encode(p.format, p.options, p.rate, p.channels, input));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->info.samplerate, p.rate);
    EXPECT_EQ(decoded->info.channels, p.channels);
    // MP3 audio is coded in fixed blocks, so an exact count such as 66227 frames at 44100 Hz
    // requires the encoder's delay and padding to be recorded in the file and trimmed on reading.
    EXPECT_EQ(decoded->info.frames, static_cast<sf_count_t>(frames));
    ASSERT_EQ(decoded->samples.size(), input.size());

    const bool lossless
        = p.format == EncoderFormat::wav || p.format == EncoderFormat::aiff || p.format == EncoderFormat::rf64;
    if (lossless) {
        EXPECT_EQ(decoded->samples, input);
    } else if (p.hz == 0) {
        // Correlation is 0 for silence, so it cannot judge this case. Lossy codecs may leave tiny
        // rounding noise, hence a tolerance of two steps instead of exact zeros.
        for (const std::int16_t s : decoded->samples)
            ASSERT_LE(std::abs(s), 2);
    } else {
        // Sample-aligned and on the right channel: no delay left, no channels swapped.
        for (int c = 0; c < p.channels; ++c)
            EXPECT_GT(correlation(input, decoded->samples, p.channels, c), 0.95) << "channel " << c;
    }
}

// The MP3 rows cover all three MPEG versions (44100 and 48000, 22050, 8000 Hz), and the Ogg rows
// include both ends of the quality range, -1 and 10.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, EncoderRoundTrip,
    ::testing::Values(
        RoundTrip {EncoderFormat::wav, "", 44100, 2, 440}, RoundTrip {EncoderFormat::wav, "", 8000, 1, 440},
        RoundTrip {EncoderFormat::aiff, "", 48000, 2, 440}, RoundTrip {EncoderFormat::aiff, "", 22050, 1, 440},
        RoundTrip {EncoderFormat::rf64, "", 44100, 2, 440}, RoundTrip {EncoderFormat::mp3, "-b 128", 44100, 2, 440},
        RoundTrip {EncoderFormat::mp3, "-b 320", 48000, 2, 440}, RoundTrip {EncoderFormat::mp3, "-b 64", 22050, 1, 440},
        RoundTrip {EncoderFormat::mp3, "-b 32", 8000, 1, 440}, RoundTrip {EncoderFormat::mp3, "-b 128", 44100, 2, 0},
        RoundTrip {EncoderFormat::ogg, "-q 3", 44100, 2, 440}, RoundTrip {EncoderFormat::ogg, "-q 10", 48000, 2, 440},
        RoundTrip {EncoderFormat::ogg, "-q -1", 8000, 1, 440}, RoundTrip {EncoderFormat::ogg, "-q 5", 11025, 1, 440},
        RoundTrip {EncoderFormat::ogg, "-q 3", 44100, 2, 0}),
    roundTripName);

TEST_F(EncoderTest, ZeroFramesMakeAValidEmptyFile) {
    for (const auto format : {EncoderFormat::wav, EncoderFormat::aiff, EncoderFormat::mp3, EncoderFormat::ogg}) {
        SCOPED_TRACE(formatName(format));
        // The PCM formats get the Ogg text too, which must not stop them from being created.
        const auto options = format == EncoderFormat::mp3 ? "-b 128" : "-q 3";
        const auto decoded = readBack(encode(format, options, 44100, 2, {}));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->info.frames, 0);
        EXPECT_EQ(decoded->info.samplerate, 44100);
        EXPECT_EQ(decoded->info.channels, 2);
    }
}

// Every frame of the file, the info tag included, carries the bit rate. A rate the
// sample rate's MPEG version lacks becomes the highest one it has.
TEST_F(EncoderTest, Mp3FramesCarryTheConstantBitRate) {
    struct Case {
        int rate, channels, requested, expected;
    };
    // The last two rows ask for 320 kbps where it does not exist: 22050 Hz must fall to 160, and
    // 8000 Hz to 64, although the walker reads both through the same table.
    for (const Case c :
         {Case {44100, 2, 320, 320}, Case {48000, 1, 32, 32}, Case {32000, 2, 128, 128}, Case {22050, 2, 160, 160},
          Case {16000, 1, 80, 80}, Case {11025, 2, 48, 48}, Case {22050, 1, 320, 160}, Case {8000, 2, 320, 64}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.requested) + " kbps");
        const auto path = encode(EncoderFormat::mp3, "-b " + std::to_string(c.requested), c.rate, c.channels,
                                 tone(c.rate, c.channels, c.rate * 2));
        const auto kbps = mp3FrameBitRates(readBytes(path));
        // The walker returns an empty list for a malformed file, and the loop below would pass on
        // that without checking anything. Two seconds of audio give well over ten frames even at
        // 8000 Hz.
        ASSERT_GT(kbps.size(), 10u) << "not a plain sequence of MPEG frames";
        for (const int k : kbps)
            ASSERT_EQ(k, c.expected);
    }
}

TEST_F(EncoderTest, OggQualityChangesTheSize) {
    // A rich signal, so that quality has something to spend bits on.
    auto samples = tone(44100, 2, 44100 * 4, 440);
    std::uint32_t noise = 1;
    for (auto& s : samples) {
        noise = noise * 1664525u + 1013904223u;
        // The tone is halved to a peak of 6000 and the noise quartered to at most 8192, so the sum
        // stays below 14200 and cannot wrap. The fixed seed gives the same signal on each run.
        s = static_cast<std::int16_t>(s / 2 + static_cast<std::int16_t>(noise >> 16) / 4);
    }
    const auto low = fs::file_size(encode(EncoderFormat::ogg, "-q -1", 44100, 2, samples));
    const auto high = fs::file_size(encode(EncoderFormat::ogg, "-q 10", 44100, 2, samples));
    EXPECT_GT(high, low * 4) << low << " vs " << high;
}

TEST_F(EncoderTest, OptionTextsAndFormatsAreChecked) {
    struct Case {
        EncoderFormat format;
        const char* options;
        int rate, channels;
        bool accepted;
    };
    using F = EncoderFormat;
    // Besides the option syntax, the rows mark the limits of the audio format: 7999 and 48001 Hz
    // are refused, as are 0 and 3 channels.
    const Case cases[] = {
        {F::mp3, "-b 320", 44100, 2, true},
        {F::mp3, "-b 32", 44100, 2, true},
        {F::mp3, "  -b 128 ", 44100, 2, true},
        {F::mp3, "-b\t96", 44100, 2, true},
        {F::mp3, "-b   64", 44100, 1, true},
        {F::mp3, "", 44100, 2, false},
        {F::mp3, "-b", 44100, 2, false},
        {F::mp3, "-b ", 44100, 2, false},
        {F::mp3, "-b128", 44100, 2, false},
        {F::mp3, "-b 100", 44100, 2, false},
        {F::mp3, "-b 0", 44100, 2, false},
        {F::mp3, "-b -128", 44100, 2, false},
        {F::mp3, "-b 128k", 44100, 2, false},
        {F::mp3, "-b 128.0", 44100, 2, false},
        {F::mp3, "-b 0x80", 44100, 2, false},
        {F::mp3, "-B 128", 44100, 2, false},
        {F::mp3, "-b 128 -q 3", 44100, 2, false},
        {F::mp3, "-q 3", 44100, 2, false},
        {F::ogg, "-q -1", 44100, 2, true},
        {F::ogg, "-q 0", 44100, 2, true},
        {F::ogg, "-q 10", 44100, 2, true},
        {F::ogg, " -q 2.5 ", 44100, 1, true},
        {F::ogg, "-q 10.0", 44100, 2, true},
        {F::ogg, "-q", 44100, 2, false},
        {F::ogg, "-q3", 44100, 2, false},
        {F::ogg, "-q 11", 44100, 2, false},
        {F::ogg, "-q -2", 44100, 2, false},
        {F::ogg, "-q 10.5", 44100, 2, false},
        {F::ogg, "-q 1e1", 44100, 2, false},
        {F::ogg, "-q nan", 44100, 2, false},
        {F::ogg, "-q inf", 44100, 2, false},
        {F::ogg, "-q +3", 44100, 2, false},
        {F::ogg, "-q 3 3", 44100, 2, false},
        {F::ogg, "-b 128", 44100, 2, false},
        {F::wav, "anything", 44100, 2, true},
        {F::aiff, "", 8000, 1, true},
        {F::wav, "", 7999, 2, false},
        {F::aiff, "", 48001, 2, false},
        {F::wav, "", 44100, 0, false},
        {F::ogg, "-q 3", 44100, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.format)) + " \"" + c.options + "\" " + std::to_string(c.rate) + "/"
                     + std::to_string(c.channels));
        ErrorCode error = ErrorCode::ok;
        // The sink takes every write, so a refusal can come only from the arguments.
        const auto encoder
            = createEncoder(c.format, c.options, c.rate, c.channels, std::make_unique<FlakySink>(SIZE_MAX), error);
        EXPECT_EQ(encoder != nullptr, c.accepted);
        EXPECT_EQ(error, c.accepted ? ErrorCode::ok : ErrorCode::badArgument);
    }
    ErrorCode error = ErrorCode::ok;
    // A missing sink counts as a bad argument, even with otherwise valid settings.
    EXPECT_FALSE(createEncoder(F::wav, "", 44100, 2, nullptr, error));
    EXPECT_EQ(error, ErrorCode::badArgument);
}

TEST_F(EncoderTest, UnwritablePathGivesNoSink) {
    // The first path lies in a folder that does not exist and must not be created on the way; the
    // second is itself a folder.
    for (const fs::path& path : {dir_ / "missing" / "out.wav", dir_.path()}) {
        SCOPED_TRACE(path.string());
        ErrorCode error = ErrorCode::ok;
        EXPECT_FALSE(openFileSink(path, error));
        EXPECT_EQ(error, ErrorCode::unwritable);
    }
}

// A lost write anywhere (header, audio, trailer, the final close) is never reported as
// a finished file, and once a write failed every later one fails too.
TEST_F(EncoderTest, FailingSinkIsNeverReportedAsFinished) {
    const auto samples = tone(44100, 2, 44100 * 2);
    for (const auto format : {EncoderFormat::wav, EncoderFormat::aiff, EncoderFormat::mp3, EncoderFormat::ogg}) {
        const auto options = format == EncoderFormat::mp3 ? "-b 128" : "-q 3";
        // The size of a good file places the budgets below. Each encoder has to write at least
        // this many bytes, so a budget of `whole - 1` is bound to lose something.
        const auto whole = fs::file_size(encode(format, options, 44100, 2, samples));
        struct Case {
            std::size_t budget;
            bool failClose;
        };
        for (const Case c : {Case {0, false}, Case {30, false}, Case {whole / 2, false}, Case {whole - 1, false},
                             Case {SIZE_MAX, true}}) {
            SCOPED_TRACE(std::string(formatName(format)) + " after " + std::to_string(c.budget)
                         + (c.failClose ? ", failing close" : ""));
            ErrorCode error = ErrorCode::ok;
            auto encoder
                = createEncoder(format, options, 44100, 2, std::make_unique<FlakySink>(c.budget, c.failClose), error);
            // An encoder may write its header on creation or later. If creation already fails, the
            // error must say so, and there is nothing left to write to.
            if (!encoder) {
                EXPECT_EQ(error, ErrorCode::unwritable);
                continue;
            }
            bool failedBefore = false;
            // Feeds 88200 frames in the same 2500-frame blocks as `encode()`, the last one holding
            // 700, and goes on after a failure to see whether later writes are refused.
            for (std::size_t at = 0; at < 44100 * 2; at += 2500) {
                const bool written
                    = encoder->write(samples.data() + at * 2, std::min<std::size_t>(2500, 44100 * 2 - at));
                EXPECT_FALSE(written && failedBefore);
                failedBefore = failedBefore || !written;
            }
            EXPECT_FALSE(encoder->finish());
        }
    }
}

// A full disk often shows only when the buffer is flushed at close.
TEST_F(EncoderTest, FullDiskFailsTheFinish) {
    // On Linux this device accepts opening but fails writes with a disk-full error. Systems
    // without it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ErrorCode error = ErrorCode::ok;
    auto encoder = createEncoder(EncoderFormat::wav, "", 8000, 1, openFileSink("/dev/full", error), error);
    ASSERT_TRUE(encoder);
    const auto samples = tone(8000, 1, 100);
    // The result is ignored on purpose: 200 bytes may just sit in a buffer and seem written. Only
    // `finish()` has to report the loss.
    encoder->write(samples.data(), 100);
    EXPECT_FALSE(encoder->finish());
}

// RIFF and AIFF sizes are 32-bit: past that the header would be wrong, so the encoder
// refuses the write instead of finishing a file whose header lies. RF64 goes on.
TEST_F(EncoderTest, PcmRefusesToGrowPastFourGigabytes) {
    // 2 * 1048576 samples of two bytes, or 1048576 stereo frames, make 4 MiB.
    const std::vector<std::int16_t> block(2 * (1 << 20));
    for (const auto format : {EncoderFormat::wav, EncoderFormat::aiff, EncoderFormat::rf64}) {
        SCOPED_TRACE(formatName(format));
        const bool limited = format != EncoderFormat::rf64;
        ErrorCode error = ErrorCode::ok;
        // The sink only counts bytes, so gigabytes pass through without using disk or memory.
        auto encoder = createEncoder(format, "", 48000, 2, std::make_unique<FlakySink>(SIZE_MAX), error);
        ASSERT_TRUE(encoder);
        // 1024 blocks of 4 MiB reach 4 GiB, with the header on top.
        bool written = true;
        int blocks = 0;
        // The count includes the refused block. After 1023 blocks the data is 4 MiB short of 4
        // GiB; the 1024th would reach 4294967296 bytes, one more than 32 bits can hold, so it is
        // refused and `blocks` ends at 1024. RF64 takes all 1025.
        for (; blocks < 1025 && written; ++blocks)
            written = encoder->write(block.data(), 1 << 20);
        EXPECT_EQ(written, !limited);
        EXPECT_EQ(blocks, limited ? 1024 : 1025);
        // The refused write also spoils the finish, so a recording cut off at the limit is not
        // passed off as complete.
        EXPECT_EQ(encoder->finish(), !limited);
    }
}

}  // namespace
