// SPDX-License-Identifier: GPL-3.0-or-later
// MP3 encoder: LAME at a constant bit rate, with the info tag that makes the length exact.
#include "audio/encoder_formats.h"

#include <lame/lame.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace audio::detail {
namespace {

// Frames handed to LAME per call; bounds the output buffer.
constexpr std::size_t blockFrames = 8192;
// LAME's own worst case for one call: 1.25 * samples + 7200 bytes.
constexpr std::size_t outputBytes = blockFrames * 5 / 4 + 7200;

class Mp3Encoder final : public Encoder {
public:
    Mp3Encoder(std::unique_ptr<Sink> sink, int channels)
        : sink_(std::move(sink)), channels_(channels), output_(outputBytes) { }
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;
    ~Mp3Encoder() override {
        if (lame_) lame_close(lame_);
    }

    // Sets LAME up; false when it rejects the settings.
    bool open(int kbps, int rate) {
        // LAME fills shared tables on first set-up without a lock; files encode in parallel.
        static std::mutex setupMutex;
        const std::lock_guard lock(setupMutex);
        lame_ = lame_init();
        if (!lame_) return false;
        lame_set_in_samplerate(lame_, rate);
        // Keep the mixer's rate: LAME would otherwise resample low bit rates to lower rates.
        lame_set_out_samplerate(lame_, rate);
        lame_set_num_channels(lame_, channels_);
        lame_set_mode(lame_, channels_ == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(lame_, vbr_off);
        // A bit rate the rate's MPEG version lacks becomes the nearest one it has.
        lame_set_brate(lame_, kbps);
        // The info tag goes first in the file, so no ID3 tag may precede it.
        lame_set_write_id3tag_automatic(lame_, 0);
        lame_set_bWriteVbrTag(lame_, 1);
        return lame_init_params(lame_) >= 0;
    }

    bool write(const std::int16_t* samples, std::size_t frames) override {
        if (failed_ || finished_) return false;
        while (frames > 0) {
            const std::size_t count = std::min(frames, blockFrames);
            // LAME takes non-const buffers but does not modify them.
            auto* pcm = const_cast<short*>(samples);
            const int n = static_cast<int>(count);
            const int made = channels_ == 2
                ? lame_encode_buffer_interleaved(lame_, pcm, n, output_.data(), static_cast<int>(output_.size()))
                : lame_encode_buffer(lame_, pcm, pcm, n, output_.data(), static_cast<int>(output_.size()));
            if (!emit(made)) return false;
            samples += count * static_cast<std::size_t>(channels_);
            frames -= count;
        }
        return true;
    }

    // Flushes LAME, then overwrites the placeholder first frame with the final info tag
    // (encoder delay, padding, frame count) so that decoders trim to the exact length.
    bool finish() override {
        if (finished_) return false;
        finished_ = true;
        bool ok = !failed_ && emit(lame_encode_flush(lame_, output_.data(), static_cast<int>(output_.size())));
        if (ok) {
            const std::size_t tagBytes = lame_get_lametag_frame(lame_, output_.data(), output_.size());
            ok = tagBytes == 0
                || (tagBytes <= output_.size() && sink_->seek(0) && sink_->write(output_.data(), tagBytes));
        }
        return sink_->close() && ok;
    }

private:
    // Passes `made` bytes of LAME output on; a negative count is LAME's error.
    bool emit(int made) {
        if (made < 0 || (made > 0 && !sink_->write(output_.data(), static_cast<std::size_t>(made)))) failed_ = true;
        return !failed_;
    }

    std::unique_ptr<Sink> sink_;
    int channels_;
    std::vector<unsigned char> output_;
    lame_global_flags* lame_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Encoder> createMp3Encoder(int kbps, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error) {
    auto encoder = std::make_unique<Mp3Encoder>(std::move(sink), channels);
    if (!encoder->open(kbps, rate)) {
        error = ErrorCode::badArgument;
        return nullptr;
    }
    return encoder;
}

}  // namespace audio::detail
