// SPDX-License-Identifier: GPL-3.0-or-later
// Mixers: sources laid out at start offsets, mixed in float, yielded as 16-bit frames.
#pragma once

#include "audio/encoder.h"
#include "audio/registry.h"
#include "audio/source_reader.h"
#include "audio/stream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio::detail {

class PeakLimiter;

// Every method locks the mixer itself, then the sources it touches (never the reverse).
// Positions, offsets and lengths here are in mixer frames.
class Mixer final : public Channel {
public:
    Mixer(int rate, int channels, MixerMode mode);
    ~Mixer();

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    MixerMode mode() const { return mode_; }

    // Attaches `stream` to sound from `start` frames after the current position for
    // `length` frames (0: to its end). False with alreadyAttached when it has a mixer.
    bool attach(const std::shared_ptr<Stream>& stream, bool freeAtEnd, std::uint64_t start, std::uint64_t length);
    // Detaches `stream` if it is attached here; it keeps its position.
    bool detach(Stream& stream);
    // Detaches every source (when the mixer is freed).
    void detachAll();
    // Moves an attached source; it reads on from there in the next block, even if it
    // had ended.
    bool seekSource(Stream& stream, std::uint64_t frame);

    // Mixes up to `frames` frames into `out`. Decode-only mixers return fewer only at
    // the end and 0 once every source has ended; with `endless` (playback) the block is
    // always full, silent where nothing sounds. Feeds the encoder.
    std::size_t render(std::int16_t* out, std::size_t frames, bool endless = false);

    std::uint64_t position();
    // Back to position 0 (a restart); sources keep their own positions.
    void resetPosition();
    // True while any attached source, delayed ones included, has not ended.
    bool hasSounding();

    // From now on the mix passes a look-ahead peak limiter with this ceiling (dBTP) before
    // its 16-bit conversion: what render() yields trails the mix by its look-ahead.
    void setLimiter(double ceilingDb);

    // Installs an encoder fed by render(); a running one is finished first.
    void startEncoder(std::unique_ptr<Encoder> encoder);
    // Finishes the encoder. False when there was none or any write failed.
    bool stopEncoder();
    bool hasEncoder();

    std::atomic<float> volume {1.0f};
    std::atomic<float> pan {0.0f};
    std::atomic<bool> playing {false};
    // Held while a caller makes changes that must act on the same sample (MixerHold);
    // render() waits for it. Always taken before `mutex`.
    std::mutex hold;

private:
    // Held inline: thousands of watermark copies may be attached at once.
    struct Entry {
        std::shared_ptr<Stream> stream;
        std::uint64_t start;
        // Frames it may still sound, `unlimited`: to its end. A length in bytes over
        // frames of two or more bytes always fits in 63 bits.
        std::uint64_t remaining : 63;
        std::uint64_t freeAtEnd : 1;
        // Where the source is along its own audio, in mixer frames: its envelope's clock.
        std::uint64_t played;
    };
    static constexpr std::uint64_t unlimited = (std::uint64_t {1} << 63) - 1;
    // Index of the entry of `stream`, or entries_.size().
    std::size_t find(const Stream& stream) const;
    void insertActive(Entry entry);
    bool finishEncoderLocked();
    // Mixes up to `frames` frames at position_ into mix_ (unless `silent`), moves position_
    // on and returns how many; sources that end are dropped, those to free go to `toFree`.
    std::size_t mixBlock(std::size_t frames, bool endless, bool& silent, std::vector<Handle>& toFree);

    const int rate_;
    const int channels_;
    const MixerMode mode_;
    std::uint64_t position_ = 0;
    // The first `active_` entries have not ended and are sorted by start; the rest have
    // ended and stay attached. One array for both, so entries never need a second copy.
    std::vector<Entry> entries_;
    std::size_t active_ = 0;
    std::vector<float> mix_;
    std::vector<float> block_;
    ReaderScratch scratch_;
    std::unique_ptr<Encoder> encoder_;
    std::unique_ptr<PeakLimiter> limiter_;
    bool limiterFinished_ = false;
    std::vector<float> limited_;
    bool encoderFailed_ = false;
};

// Left and right gains of the balance pan law: centre is unity on both sides, +1
// silences the left, -1 the right; `pan` is clamped to -1..1.
void panGains(float volume, float pan, float& left, float& right);

}  // namespace audio::detail
