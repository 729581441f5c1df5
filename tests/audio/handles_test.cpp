// SPDX-License-Identifier: GPL-3.0-or-later
// Handles, the encoder hook and playback on SDL's dummy driver.
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace testing_support;

namespace {

// Every call given 0, a freed handle or a stale one (its slot reused since) fails with
// badHandle and touches nothing; the reused slot's new owner is unaffected.
TEST(Handles, ZeroFreedAndStaleHandlesAreHarmless) {
    TempDir dir;
    writeAudio(dir / "a.wav", Format::wav, 44100, 2, sine(1000, 2, 44100, 440));
    const audio::Handle freed = audio::openFile(dir / "a.wav");
    ASSERT_TRUE(audio::freeChannel(freed));
    // Many opens after the free give its slot every chance to be taken again, so the old handle is
    // tried as a stale one and not just as a freed one.
    std::vector<audio::Handle> fresh;
    for (int i = 0; i < 50; ++i)
        fresh.push_back(audio::openFile(dir / "a.wav"));
    const audio::Handle live = fresh.back();
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    for (audio::Handle bad : {audio::Handle {0}, freed, audio::Handle {0xFFFFFFFF}}) {
        SCOPED_TRACE(bad);
        char buf[64];
        EXPECT_FALSE(audio::freeChannel(bad));
        EXPECT_EQ(audio::lastError(), audio::ErrorCode::badHandle);
        // A call that returns a struct reports failure through a zero bytesPerSample; the others
        // use false, invalidLength or a negative number.
        EXPECT_EQ(audio::channelInfo(bad).bytesPerSample, 0);
        EXPECT_EQ(audio::length(bad), audio::invalidLength);
        EXPECT_EQ(audio::position(bad), audio::invalidLength);
        EXPECT_FALSE(audio::setPosition(bad, 0));
        EXPECT_EQ(audio::bytesToSeconds(bad, 8), -1.0);
        EXPECT_EQ(audio::secondsToBytes(bad, 1.0), audio::invalidLength);
        // The bad handle is tried in each position with a good one in the other, so only the bad
        // one can cause the refusal.
        EXPECT_FALSE(audio::addSource(bad, live));
        EXPECT_FALSE(audio::addSource(mix, bad));
        EXPECT_FALSE(audio::removeSource(bad));
        EXPECT_EQ(audio::getData(bad, buf, sizeof buf), -1);
        EXPECT_FALSE(audio::isActive(bad));
        EXPECT_FALSE(audio::setVolume(bad, 1.0f));
        EXPECT_FALSE(audio::setPan(bad, 0.0f));
        EXPECT_FALSE(audio::play(bad, true));
        EXPECT_FALSE(audio::stop(bad));
        EXPECT_FALSE(audio::stopEncoder(bad));
        // Read once after the whole run of calls, so it does not check the error of each call in
        // between.
        EXPECT_EQ(audio::lastError(), audio::ErrorCode::badHandle);
    }
    // Streams are float: 1000 frames of 2 channels at 4 bytes make 8000 bytes.
    EXPECT_EQ(audio::length(live), 1000u * 8);
    // Wrong kinds: a mixer is no source, a stream no mixer.
    const audio::Handle otherMix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    EXPECT_FALSE(audio::addSource(mix, otherMix));
    EXPECT_FALSE(audio::addSource(live, fresh[0]));
    // The handle is valid, but a mixer has no length to report.
    EXPECT_EQ(audio::length(mix), audio::invalidLength);
    for (audio::Handle h : fresh)
        audio::freeChannel(h);
}

TEST(Handles, MixerArgumentsAreChecked) {
    // The rates lie one step outside the accepted 8000 to 48000, and the channel counts one step
    // outside 1 to 2.
    for (auto [rate, channels] : {std::pair {7999, 2}, {48001, 2}, {44100, 0}, {44100, 3}}) {
        EXPECT_EQ(audio::createMixer(rate, channels, audio::MixerMode::decodeOnly), 0u);
        EXPECT_EQ(audio::lastError(), audio::ErrorCode::badArgument);
    }
    EXPECT_NE(audio::createMixer(8000, 1, audio::MixerMode::decodeOnly), 0u);
}

// Freeing a stream takes it out of its mixer; freeing a mixer leaves its sources open.
TEST(Handles, FreeingDetaches) {
    TempDir dir;
    writeAudio(dir / "a.wav", Format::wav, 44100, 2, sine(1000, 2, 44100, 440));
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    const audio::Handle a = audio::openFile(dir / "a.wav");
    const audio::Handle b = audio::openFile(dir / "a.wav");
    audio::addSource(mix, a);
    // Starts 4000 frames in, so if b were still attached the mixer would run to frame 5000. Ending
    // after 1000 frames shows that freeing it detached it.
    audio::addSource(mix, b, false, 4000 * 4);
    ASSERT_TRUE(audio::freeChannel(b));
    EXPECT_EQ(drainMixer(mix).size(), 1000u * 2);
    ASSERT_TRUE(audio::freeChannel(mix));
    EXPECT_TRUE(audio::setPosition(a, 0));
    const audio::Handle again = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    // A source still attached elsewhere is refused with alreadyAttached, so success here proves
    // that freeing the first mixer let go of it.
    EXPECT_TRUE(audio::addSource(again, a));
}

// An in-memory sink that shares what it received with the test.
class MemorySink : public audio::Sink {
public:
    // The flag is a plain pointer to the caller's variable, which must outlive the sink.
    explicit MemorySink(std::shared_ptr<std::vector<std::byte>> out, bool* closed)
        : out_(std::move(out)), closed_(closed) { }
    // Writes at the current position and grows the buffer only when the write passes its end. With
    // 100 bytes stored, 4 bytes written at offset 4 replace bytes 4 to 7 and the size stays 100,
    // so an encoder can go back and fill in a header.
    bool write(const void* data, std::size_t bytes) override {
        if (pos_ + bytes > out_->size()) out_->resize(pos_ + bytes);
        std::memcpy(out_->data() + pos_, data, bytes);
        pos_ += bytes;
        return true;
    }
    // Moves only the position. After a seek past the end, the next write fills the gap with zero
    // bytes.
    bool seek(std::uint64_t offset) override {
        pos_ = offset;
        return true;
    }
    bool close() override {
        *closed_ = true;
        return true;
    }

private:
    // Shared because the sink itself is handed over in a unique_ptr; the test still reads the
    // bytes once the sink is gone.
    std::shared_ptr<std::vector<std::byte>> out_;
    bool* closed_;
    std::size_t pos_ = 0;
};

// Everything getData yields after the start reaches the encoder; freeing the mixer
// completes the file; a start that fails leaves the mixer pullable.
TEST(EncoderHook, EncodesWhatTheMixerYields) {
    TempDir dir;
    writeAudio(dir / "a.wav", Format::wav, 44100, 2, sine(30000, 2, 44100, 440));
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    audio::addSource(mix, audio::openFile(dir / "a.wav"), true);

    EXPECT_FALSE(audio::startEncoder(mix, audio::EncoderFormat::wav, "", dir / "no/such/dir/x.wav"));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::unwritable);
    // Bad options are refused before the file is touched: an earlier output survives.
    { std::ofstream(dir / "earlier.mp3") << "earlier"; }
    // 129 is not a standard MP3 bitrate.
    EXPECT_FALSE(audio::startEncoder(mix, audio::EncoderFormat::mp3, "-b 129", dir / "earlier.mp3"));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::badArgument);
    EXPECT_EQ(std::filesystem::file_size(dir / "earlier.mp3"), 7u);
    // These 1000 frames are pulled before the encoder starts, so they must be missing from its
    // output: 29000 of the 30000 remain.
    std::vector<std::int16_t> before(1000 * 2);
    ASSERT_EQ(audio::getData(mix, before.data(), before.size() * 2), 4000);

    auto bytes = std::make_shared<std::vector<std::byte>>();
    bool closed = false;
    ASSERT_TRUE(audio::startEncoder(mix, audio::EncoderFormat::wav, "", std::make_unique<MemorySink>(bytes, &closed)));
    const auto yielded = drainMixer(mix, 10000);
    ASSERT_EQ(yielded.size(), 29000u * 2);
    // A mixer without an encoder has nothing to stop, so the call fails although the handle is
    // valid.
    EXPECT_FALSE(audio::stopEncoder(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly)));
    ASSERT_TRUE(audio::freeChannel(mix));  // finishes the encoder
    EXPECT_TRUE(closed);
    const audio::Handle back = audio::openMemory(std::make_shared<const std::vector<std::byte>>(*bytes));
    ASSERT_NE(back, 0u);
    const auto decoded = drainStream(back);
    ASSERT_EQ(decoded.size(), yielded.size());
    // Decoding gives sample/32768 as float. That is exact for every 16-bit value, so multiplying
    // back restores the integer and the samples can be compared for equality.
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>(decoded[i] * 32768.0f), yielded[i]) << i;
}

// Gives each playback test the dummy driver and closes the device afterwards, even when an ASSERT
// ends the test early.
class Playback : public ::testing::Test {
protected:
    // Must be set before init, as SDL reads it when its audio starts. The overwrite flag also
    // replaces the bad driver name that NeedsADevice leaves in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { audio::shutdown(); }
};

TEST_F(Playback, NeedsADevice) {
    // Creating a playing mixer needs no device; only play does.
    const audio::Handle mix = audio::createMixer(44100, 2, audio::MixerMode::playing);
    EXPECT_FALSE(audio::play(mix, true));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::notInitialized);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio::init(44100));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::noDevice);
}

// Opening the device leaves SIGINT and SIGTERM to the program, so it still ends on them.
TEST_F(Playback, LeavesTheTerminationSignalsAlone) {
    // SDL can install its own handlers for these signals when it starts and turn them into quit
    // events, which would keep a program from ending on them.
    ASSERT_TRUE(audio::init(44100));
    for (const int signal : {SIGINT, SIGTERM}) {
        // The struct keyword is needed because sigaction is also the name of a function. Passing
        // null as the new action only queries the current one.
        struct sigaction action { };
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}

// A playing mixer advances in real time on the dummy driver, takes changes while it
// plays, stops, and restarts from its beginning.
TEST_F(Playback, PlaysAdvancesStopsAndRestarts) {
    ASSERT_TRUE(audio::init(44100));
    TempDir dir;
    // At 30 s the source outlasts every wait below, even after the seek to 20 s. Its rate, the
    // mixer's and the device's all differ, so conversion is at work too.
    writeAudio(dir / "long.wav", Format::wav, 22050, 1, sine(22050 * 30, 1, 22050, 440));
    writeAudio(dir / "w.ogg", Format::ogg, 44100, 2, sine(44100, 2, 44100, 880));
    const auto watermark = shareBytes(readBytes(dir / "w.ogg"));
    const audio::Handle mix = audio::createMixer(48000, 2, audio::MixerMode::playing);
    const audio::Handle src = audio::openFile(dir / "long.wav");
    ASSERT_TRUE(audio::addSource(mix, src));
    std::vector<audio::Handle> copies;
    for (int i = 0; i < 20; ++i) {
        copies.push_back(audio::openMemory(watermark));
        // Starts are staggered from 0 to 1.9 s. The offset is in the mixer's bytes, so 0.1 s at
        // 48000 Hz stereo is 19200.
        audio::addSource(mix, copies.back(), false, audio::secondsToBytes(mix, 0.1 * i));
    }
    ASSERT_TRUE(audio::play(mix, true));
    EXPECT_TRUE(audio::isActive(mix));
    EXPECT_EQ(audio::getData(mix, nullptr, 0), -1);  // the device pulls it, not us

    // One deadline covers all the waits together, so a stalled device fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms and evaluates the condition once more at the end, so the result is the
    // state after the loop and not merely whether time ran out.
    auto waitFor = [&](auto condition) {
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    };
    EXPECT_TRUE(waitFor([&] { return audio::bytesToSeconds(src, audio::position(src)) > 0.5; }));
    // Changes while playing: attributes, seek, detach and attach again.
    for (audio::Handle c : copies) {
        audio::setVolume(c, 0.5f);
        audio::setPan(c, -0.5f);
        audio::removeSource(c);
        // The offset counts from the mixer's position at the time of the call, so each copy comes
        // back 0.05 s later and not near the start of the mix.
        audio::addSource(mix, c, false, audio::secondsToBytes(mix, 0.05));
    }
    ASSERT_TRUE(audio::setPosition(src, audio::secondsToBytes(src, 20.0)));
    EXPECT_TRUE(waitFor([&] { return audio::bytesToSeconds(src, audio::position(src)) > 20.3; }));
    // Frees a stream that is still attached while the mixer plays.
    audio::freeChannel(copies.front());

    ASSERT_TRUE(audio::stop(mix));
    EXPECT_FALSE(audio::isActive(mix));
    // Read after stop has returned; a device still pulling would move it during the 100 ms that
    // follow.
    const std::uint64_t stoppedAt = audio::position(mix);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(audio::position(mix), stoppedAt);

    // Without the rewind the source would still stand past 20 s and the wait for 0.3 s would pass
    // at once.
    audio::setPosition(src, 0);
    ASSERT_TRUE(audio::play(mix, true));
    // The mixer's own count starts again from zero on this restart; the bound of 1 s leaves room
    // for what plays before the check.
    EXPECT_LT(audio::bytesToSeconds(mix, audio::position(mix)), 1.0);
    EXPECT_TRUE(waitFor([&] { return audio::bytesToSeconds(src, audio::position(src)) > 0.3; }));
    ASSERT_TRUE(audio::freeChannel(mix));  // stops it
}

}  // namespace
