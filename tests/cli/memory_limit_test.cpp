// SPDX-License-Identifier: GPL-3.0-or-later
// The command line under a memory limit (ulimit -v): memory running out is said, with
// an exit status of its own, never an abort.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

// The sanitizers reserve terabytes of address space: no address-space limit fits them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SONOGLYPH_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SONOGLYPH_UNDER_SANITIZER 1
#endif
#endif

namespace {

using testing_support::TempDir;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Far more than the program needs to render, far less than the long watermark decoded.
constexpr std::uint64_t limit = 256ull << 20;

// A watermark that does not fit decoded gives "not enough memory to ..." and exit status
// 3 before anything is made; the same run with a short watermark renders under that limit.
TEST(MemoryLimit, WatermarkThatDoesNotFitIsSaidWithItsOwnStatus) {
#ifdef SONOGLYPH_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers need more address space than any limit here allows";
#endif
    TempDir dir;
    const std::string source = dir / "song.wav";
    const std::string shortMark = dir / "short.wav";
    // Silence compresses to almost nothing: half an hour of 48 kHz decodes to 345 MB.
    const std::string longMark = dir / "long.wav";
    ASSERT_TRUE(writeTone(source, 1.0));
    ASSERT_TRUE(writeTone(shortMark, 0.5));
    ASSERT_TRUE(writeTone(longMark, 1800, 48000, 1, 100, 0, testing_support::Format::flac));
    const std::string output = dir / "song_WATERMARKED.wav";
    const std::string log = dir / "log.txt";

    const clitest::Outcome refused
        = clitest::finish(clitest::spawn({"-w", longMark, "-j", "1", source}, log, limit), log);
    EXPECT_EQ(refused.status, 3) << refused.output;
    EXPECT_NE(refused.output.find("not enough memory to decode watermark file " + longMark), std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(output));

    const clitest::Outcome rendered
        = clitest::finish(clitest::spawn({"-w", shortMark, "-j", "1", source}, log, limit), log);
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    EXPECT_TRUE(fs::exists(output));
}

}  // namespace
