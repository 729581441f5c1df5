// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding streams: a file decoded as it is read, or a cursor over shared decoded audio.
#pragma once

#include "audio/decoder.h"
#include "audio/registry.h"
#include "audio/shared_audio.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace audio::detail {

struct StreamingConversion;

// State is guarded by `mutex` (see Channel) except the attributes, which are atomic
// so they act at once without waiting for a mixer block. Thousands of copies of one
// watermark may exist at once, so a memory stream keeps only its cursor and a pointer to
// its envelope (shared by copies alike) inline; its format is read from the shared audio,
// and anything rarer lives in `extra_`.
class Stream final : public Channel {
public:
    explicit Stream(std::unique_ptr<Decoder> decoder);
    explicit Stream(std::shared_ptr<SharedAudio> audio);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int rate() const;
    int channels() const;
    std::uint64_t frames() const;
    std::uint64_t position() const { return position_; }
    bool atEnd() const { return position_ >= frames(); }

    // Reads up to `count` frames in the stream's own format; 0 at the end.
    std::size_t read(float* out, std::size_t count);
    // Moves to `frame`, clamped to the end.
    void seek(std::uint64_t frame);

    // True when the stream can hand out shared converted audio (memory streams).
    bool sharesConversions() const { return shared_ != nullptr; }
    // Makes the shared converted copy that readConverted(rate, channels, ...) reads, where
    // the stream reads one (a memory stream at another rate). Throws std::bad_alloc when
    // it does not fit. Needs no lock: the shared audio guards itself.
    void prepareConversion(int rate, int channels) const;
    // Reads up to `count` frames converted to `rate`/`channels` from the shared converted
    // copy, advancing the stream's own position in step. Memory streams only.
    std::size_t readConverted(int rate, int channels, float* out, std::size_t count);

    // The streaming converter of a file stream read at another rate (see source_reader.h);
    // null until first used. Belongs to the mixer the stream is attached to.
    std::unique_ptr<StreamingConversion>& streamingConversion();

    std::atomic<float> volume {1.0f};
    std::atomic<float> pan {0.0f};
    Handle owner = 0;       // the mixer this stream is attached to, 0 when none
    GainEnvelope envelope;  // see setEnvelope; guarded by `mutex`

private:
    struct Extra;
    Extra& extra();

    std::shared_ptr<SharedAudio> shared_;  // memory streams
    std::uint64_t position_ = 0;
    std::unique_ptr<Extra> extra_;  // file streams always; memory streams once converted
};

}  // namespace audio::detail
