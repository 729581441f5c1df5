// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding streams over a decoder or over shared decoded audio.
#include "audio/stream.h"

#include "audio/source_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio::detail {

struct Stream::Extra {
    std::unique_ptr<Decoder> decoder;  // file streams
    std::unique_ptr<StreamingConversion> streaming;
    // Cursor in a shared converted copy, which the shared audio keeps for its lifetime;
    // `at` is the stream position it matches.
    const Pcm* pcm = nullptr;
    std::uint64_t cursor = 0;
    std::uint64_t at = ~std::uint64_t {0};
};

Stream::Stream(std::unique_ptr<Decoder> decoder) : Channel(false), extra_(std::make_unique<Extra>()) {
    extra_->decoder = std::move(decoder);
}

Stream::Stream(std::shared_ptr<SharedAudio> audio) : Channel(false), shared_(std::move(audio)) { }

Stream::~Stream() = default;

Stream::Extra& Stream::extra() {
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
}

int Stream::rate() const { return shared_ ? shared_->pcm().rate : extra_->decoder->rate(); }

int Stream::channels() const { return shared_ ? shared_->pcm().channels : extra_->decoder->channels(); }

std::uint64_t Stream::frames() const { return shared_ ? shared_->pcm().frames() : extra_->decoder->frames(); }

std::unique_ptr<StreamingConversion>& Stream::streamingConversion() { return extra().streaming; }

std::size_t Stream::read(float* out, std::size_t count) {
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, frames() - position_));
    if (count == 0) return 0;
    if (shared_) {
        const Pcm& pcm = shared_->pcm();
        const float* src = pcm.samples.data() + position_ * pcm.channels;
        std::memcpy(out, src, count * pcm.channels * sizeof(float));
    } else {
        count = extra_->decoder->read(out, count);
    }
    position_ += count;
    return count;
}

void Stream::seek(std::uint64_t frame) {
    if (!shared_) extra_->decoder->seek(frame);
    position_ = std::min(frame, frames());  // a decoder may find its data ends sooner
}

void Stream::prepareConversion(int rate, int channels) const {
    if (shared_ && rate != shared_->pcm().rate) shared_->convertedTo(rate, channels);
}

std::size_t Stream::readConverted(int rate, int channels, float* out, std::size_t count) {
    if (!shared_) return 0;
    Extra& c = extra();
    if (!c.pcm || c.pcm->rate != rate || c.pcm->channels != channels) {
        c.pcm = shared_->convertedTo(rate, channels).get();
        c.at = ~std::uint64_t {0};
    }
    const int ownRate = shared_->pcm().rate;
    const std::uint64_t ownFrames = shared_->pcm().frames();
    const std::uint64_t total = c.pcm->frames();
    if (position_ != c.at) {
        // Moved since the last converted read: start at the matching converted frame.
        const double scaled = static_cast<double>(position_) * rate / ownRate;
        c.cursor = std::min<std::uint64_t>(total, static_cast<std::uint64_t>(std::llround(scaled)));
    }
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, total - c.cursor));
    std::memcpy(out, c.pcm->samples.data() + c.cursor * channels, count * channels * sizeof(float));
    c.cursor += count;
    // The stream's own position follows, and reaches its end with the converted copy.
    position_ = c.cursor >= total
        ? ownFrames
        : std::min<std::uint64_t>(ownFrames,
                                  static_cast<std::uint64_t>(static_cast<double>(c.cursor) * ownRate / rate));
    c.at = position_;
    return count;
}

}  // namespace audio::detail
