// SPDX-License-Identifier: GPL-3.0-or-later
// The values the engine derives from the settings' list texts.
#include "engine/file_render.h"
#include "engine/setting_lists.h"
#include "settings/text_helpers.h"
#include "test_doubles.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace settings;
using enginetest::RecordingFeedback;

// Derives channels, sample rate and encoder options from the settings and checks them, in the end
// against real mixers and encoders. A test changes its settings, passes them on with setSettings,
// calls the derive method and only then reads the result. The render object comes last in the
// fixture because members are built in order of declaration and its initialiser uses the other
// two.
struct DerivedFixture : ::testing::Test {
    engine::RenderSettings settings;
    RecordingFeedback feedback;
    FileRender fileRender {settings, feedback, 1};
};

TEST_F(DerivedFixture, ChannelsAndRateFollowTheLists) {
    settings.channelsIndex = 1;
    fileRender.setSettings(settings);
    fileRender.deriveOutputChannels();
    EXPECT_EQ(fileRender.outputChannels(), 1);
    settings.channelsIndex = 0;
    fileRender.setSettings(settings);
    fileRender.deriveOutputChannels();
    EXPECT_EQ(fileRender.outputChannels(), 2);

    for (const int rate : {48000, 44100, 32000, 22050, 16000, 11025, 8000}) {
        settings.sampleRateText = std::to_string(rate) + " hz";
        fileRender.setSettings(settings);
        fileRender.deriveOutputRate();
        EXPECT_EQ(fileRender.outputRate(), rate);
    }
    // A text that is no usable rate cannot make every mixer fail.
    settings.sampleRateText = "fast hz";
    fileRender.setSettings(settings);
    fileRender.deriveOutputRate();
    // The loop above ended on 8000, so 44100 here is the fallback and not a rate kept from the
    // call before.
    EXPECT_EQ(fileRender.outputRate(), 44100);
}

// An encoder's output thrown away: only whether it starts matters here.
struct DiscardingSink : audio::Sink {
    // Each call reports success, so a refusal seen by the test comes from the mixer or the encoder
    // and not from the output.
    bool write(const void*, std::size_t) override { return true; }
    bool seek(std::uint64_t) override { return true; }
    bool close() override { return true; }
};

// Every combination the lists offer, derived by the engine from the item texts, is
// taken by a mixer and by the encoder of each format.
TEST_F(DerivedFixture, EveryListedItemIsAcceptedByTheMixerAndTheEncoders) {
    // Each try gets its own mixer at the rate and channels derived last. A handle of 0 means there
    // is no mixer, and the && then keeps the encoder from being started.
    auto accepted = [&](audio::EncoderFormat format, const std::string& options) {
        const audio::Handle mixer
            = audio::createMixer(fileRender.outputRate(), fileRender.outputChannels(), audio::MixerMode::decodeOnly);
        const bool started
            = mixer != 0 && audio::startEncoder(mixer, format, options, std::make_unique<DiscardingSink>());
        audio::freeChannel(mixer);
        return started;
    };
    for (std::size_t channels = 0; channels < channelItems.size(); ++channels) {
        for (const std::string_view rate : sampleRateItems) {
            SCOPED_TRACE(std::string(rate) + " " + std::string(channelItems[channels]));
            settings.channelsIndex = static_cast<int>(channels);
            settings.sampleRateText = rate;
            fileRender.setSettings(settings);
            fileRender.deriveOutputChannels();
            fileRender.deriveOutputRate();
            // An item such as "48000 hz" has to give 48000. Without this check an unreadable item
            // would pass unnoticed, since a mixer takes the fallback rate too.
            EXPECT_EQ(std::to_string(fileRender.outputRate()), beforeFirst(rate, " "));  // not the fallback
            EXPECT_TRUE(accepted(audio::EncoderFormat::wav, ""));
            EXPECT_TRUE(accepted(audio::EncoderFormat::aiff, ""));
            for (const std::string_view bitrate : mp3BitrateItems) {
                settings.mp3BitrateText = bitrate;
                // The options are derived after the new text is handed over; the rate and channels
                // from the outer loops still hold.
                fileRender.setSettings(settings);
                EXPECT_TRUE(accepted(audio::EncoderFormat::mp3, fileRender.encoder().deriveMp3Options())) << bitrate;
            }
            for (const std::string_view quality : oggQualityItems) {
                settings.oggQualityText = quality;
                fileRender.setSettings(settings);
                EXPECT_TRUE(accepted(audio::EncoderFormat::ogg, fileRender.encoder().deriveOggOptions())) << quality;
            }
        }
    }
}

}  // namespace
