// Decoding streams: a file decoded as it is read, or a cursor over shared decoded audio.
#pragma once

#include "audio/decoder.h"
#include "audio/registry.h"
#include "audio/shared_audio.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace audio::detail {

// State is guarded by `mutex` (see Channel) except the attributes, which are atomic
// so they act at once without waiting for a mixer block.
class Stream final : public Channel {
public:
    explicit Stream(std::unique_ptr<Decoder> decoder);
    explicit Stream(std::shared_ptr<SharedAudio> audio);
    bool isMixer() const override { return false; }

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t position() const { return position_; }
    bool atEnd() const { return position_ >= frames_; }

    // Reads up to `count` frames in the stream's own format; 0 at the end.
    std::size_t read(float* out, std::size_t count);
    // Moves to `frame`, clamped to the end.
    void seek(std::uint64_t frame);

    // True when the stream can hand out shared converted audio (memory streams).
    bool sharesConversions() const { return shared_ != nullptr; }
    // Reads up to `count` frames converted to `rate`/`channels` from the shared converted
    // copy, advancing the stream's own position in step. Memory streams only.
    std::size_t readConverted(int rate, int channels, float* out, std::size_t count);

    std::atomic<float> volume{1.0f};
    std::atomic<float> pan{0.0f};
    std::weak_ptr<Mixer> owner;  // the mixer this stream is attached to, if any

private:
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<SharedAudio> shared_;
    int rate_ = 0;
    int channels_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t position_ = 0;

    // Cursor in a converted copy; `at` is the stream position it matches. Allocated
    // only when used, since thousands of copies may exist at once.
    struct ConvertedCursor {
        std::shared_ptr<const Pcm> pcm;
        std::uint64_t cursor = 0;
        std::uint64_t at = ~std::uint64_t{0};
    };
    std::unique_ptr<ConvertedCursor> converted_;
};

}  // namespace audio::detail
