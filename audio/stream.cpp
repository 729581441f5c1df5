// Decoding streams over a decoder or over shared decoded audio.
#include "audio/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio::detail {

Stream::Stream(std::unique_ptr<Decoder> decoder)
    : decoder_(std::move(decoder)),
      rate_(decoder_->rate()),
      channels_(decoder_->channels()),
      frames_(decoder_->frames()) {}

Stream::Stream(std::shared_ptr<SharedAudio> audio)
    : shared_(std::move(audio)),
      rate_(shared_->pcm().rate),
      channels_(shared_->pcm().channels),
      frames_(shared_->pcm().frames()) {}

std::size_t Stream::read(float* out, std::size_t count) {
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, frames_ - position_));
    if (count == 0) return 0;
    if (decoder_) {
        count = decoder_->read(out, count);
    } else {
        const float* src = shared_->pcm().samples.data() + position_ * channels_;
        std::memcpy(out, src, count * channels_ * sizeof(float));
    }
    position_ += count;
    return count;
}

void Stream::seek(std::uint64_t frame) {
    frame = std::min(frame, frames_);
    if (decoder_) decoder_->seek(frame);
    position_ = frame;
}

std::size_t Stream::readConverted(int rate, int channels, float* out, std::size_t count) {
    if (!shared_) return 0;
    if (!converted_) converted_ = std::make_unique<ConvertedCursor>();
    ConvertedCursor& c = *converted_;
    if (!c.pcm || c.pcm->rate != rate || c.pcm->channels != channels) {
        c.pcm = shared_->convertedTo(rate, channels);
        c.at = ~std::uint64_t{0};
    }
    const std::uint64_t total = c.pcm->frames();
    if (position_ != c.at) {
        // Moved since the last converted read: start at the matching converted frame.
        const double scaled = static_cast<double>(position_) * rate / rate_;
        c.cursor = std::min<std::uint64_t>(total, static_cast<std::uint64_t>(std::llround(scaled)));
    }
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, total - c.cursor));
    std::memcpy(out, c.pcm->samples.data() + c.cursor * channels, count * channels * sizeof(float));
    c.cursor += count;
    // The stream's own position follows, and reaches its end with the converted copy.
    position_ = c.cursor >= total
                    ? frames_
                    : std::min<std::uint64_t>(
                          frames_, static_cast<std::uint64_t>(static_cast<double>(c.cursor) * rate_ / rate));
    c.at = position_;
    return count;
}

}  // namespace audio::detail
