// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer: sorted sources, float mixing, 16-bit output with clipping.
#include "audio/mixer.h"

#include "audio/gain_envelope.h"
#include "audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace audio::detail {

namespace {

// The mixer frame, along a source's own audio, of its `frame` at `sourceRate`.
std::uint64_t mixerFrameOf(std::uint64_t frame, int sourceRate, int mixerRate) {
    // Equal rates skip the trip through double, which would round frames above 2^53.
    if (sourceRate == mixerRate) return frame;
    // The same moment counted in the mixer's rate: frame 22050 of a 44100 Hz source is frame 24000
    // of a 48000 Hz mixer.
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(frame) * mixerRate / sourceRate));
}

}  // namespace

void panGains(float volume, float pan, float& left, float& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    left = volume * std::min(1.0f, 1.0f - pan);
    right = volume * std::min(1.0f, 1.0f + pan);
}

Mixer::Mixer(int rate, int channels, MixerMode mode) : Channel(true), rate_(rate), channels_(channels), mode_(mode) { }

Mixer::~Mixer() {
    std::lock_guard lock(mutex);
    finishEncoderLocked();
    for (auto& e : entries_) {
        std::lock_guard streamLock(e.stream->mutex);
        // A source that names another owner is left as it is.
        if (e.stream->owner == handle) e.stream->owner = 0;
    }
}

// Compares addresses, in time linear in the attached sources. Callers hold `mutex` and compare the
// index with `active_` to tell a sounding entry from an ended one.
std::size_t Mixer::find(const Stream& stream) const {
    const auto it
        = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.stream.get() == &stream; });
    return static_cast<std::size_t>(it - entries_.begin());
}

// Keeps the first `active_` entries sorted. Only that part is searched, as the ended entries
// behind it are in no order, and an equal start goes after those already there. The insert pushes
// the ended ones back by one, which the new count matches; if it throws, the count is untouched.
void Mixer::insertActive(Entry entry) {
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(active_);
    const auto at = std::upper_bound(entries_.begin(), end, entry.start,
                                     [](std::uint64_t s, const Entry& e) { return s < e.start; });
    entries_.insert(at, std::move(entry));
    ++active_;
}

// `start` counts from the current position and is stored as an absolute mixer frame; length 0
// becomes `unlimited`, and a longer one is cut to fit the 63-bit field. `played` begins at the
// stream's own position, so a stream attached halfway through its audio meets its envelope halfway
// too.
bool Mixer::attach(const std::shared_ptr<Stream>& stream, bool freeAtEnd, std::uint64_t start, std::uint64_t length) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream->mutex);
    if (stream->owner != 0) return fail(ErrorCode::alreadyAttached);
    // A converter left from an earlier mixer may be at another rate.
    if (!stream->sharesConversions()) stream->streamingConversion().reset();
    // Owned only once it is in: a failed insert leaves it free.
    insertActive(Entry {stream, position_ + start, length == 0 ? unlimited : std::min(length, unlimited), freeAtEnd,
                        mixerFrameOf(stream->position(), stream->rate(), rate_)});
    stream->owner = handle;
    return true;
}

// The caller must keep the stream alive: erasing the entry drops the mixer's reference while the
// stream's mutex is still locked.
bool Mixer::detach(Stream& stream) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream.mutex);
    const std::size_t i = find(stream);
    if (i == entries_.size()) return false;
    stream.owner = 0;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // The boundary moves only when the erased entry lay before it.
    if (i < active_) --active_;
    return true;
}

void Mixer::detachAll() {
    std::lock_guard lock(mutex);
    for (auto& e : entries_) {
        std::lock_guard streamLock(e.stream->mutex);
        e.stream->owner = 0;
    }
    // Cleared only after the loop has let go of each stream's lock, since this may drop the last
    // reference to a stream and its mutex with it.
    entries_.clear();
    entries_.shrink_to_fit();
    active_ = 0;
}

// Both locks are held throughout, so no block can be mixed between the seek and the reset of the
// conversion.
bool Mixer::seekSource(Stream& stream, std::uint64_t frame) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream.mutex);
    const std::size_t i = find(stream);
    if (i == entries_.size()) return false;
    stream.seek(frame);
    resetConversion(stream);
    // Read back from the stream rather than taken from `frame`, so the envelope follows where the
    // seek really landed.
    entries_[i].played = mixerFrameOf(stream.position(), stream.rate(), rate_);
    // A sounding entry keeps its start, so it is still in order.
    if (i < active_) return true;
    if (entries_[i].remaining == 0) return true;  // its share of the mix is used up: stays ended
    // An ended source returns with its old start and what is left of its length: one given 1000
    // frames that ran out after 400 may sound for 600 more. It is moved out first because the
    // erase overwrites its slot, and the erase leaves the room that the insert needs.
    Entry moved = std::move(entries_[i]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    insertActive(std::move(moved));
    return true;
}

// The caller holds `mutex`. `silent` is set only past the first check, and when it is true `mix_`
// keeps old contents that must not be read.
std::size_t Mixer::mixBlock(std::size_t frames, bool endless, bool& silent, std::vector<Handle>& toFree) {
    if (frames == 0 || (active_ == 0 && !endless)) return 0;
    const std::size_t samples = frames * channels_;
    const std::uint64_t blockStart = position_;
    const std::uint64_t blockEnd = blockStart + frames;
    // The front entry has the earliest start, so it alone tells whether anything sounds in this
    // block.
    silent = active_ == 0 || entries_.front().start >= blockEnd;
    if (!silent) {
        mix_.assign(samples, 0.0f);
        block_.resize(samples);
    }
    // The furthest frame reached by a source; it decides the length of the last block.
    std::uint64_t soundEnd = blockStart;
    // Sounding entries move up in order as the pass goes; those that end gather
    // behind them, at [kept, active_).
    std::size_t kept = 0;
    std::size_t at = 0;
    for (; at < active_; ++at) {
        Entry& e = entries_[at];
        if (e.start >= blockEnd) break;  // sorted: nothing later sounds in this block
        // A source starting inside the block is mixed in from its own frame: with the block at
        // 1000 and a start of 1300, the offset is 300, and at most 724 of 1024 frames are wanted.
        const std::size_t offset = e.start > blockStart ? static_cast<std::size_t>(e.start - blockStart) : 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(frames - offset, e.remaining));
        Stream& s = *e.stream;
        std::size_t got;
        float left, right;
        {
            // Held over the pull and the envelope, so setEnvelope() cannot swap the points while
            // they are being walked.
            std::lock_guard streamLock(s.mutex);
            got = pullSource(s, rate_, channels_, block_.data(), want, scratch_);
            panGains(s.volume.load(), s.pan.load(), left, right);
            if (s.envelope) {
                // Source frames per mixer frame: 0.91875 for 44100 Hz in a 48000 Hz mixer, so
                // `played` 48000 reads the envelope at source frame 44100.
                const double step = static_cast<double>(s.rate()) / rate_;
                applyEnvelope(*s.envelope, static_cast<std::uint64_t>(s.channels()) * 4,
                              static_cast<double>(e.played) * step, step, block_.data(), got, channels_);
            }
        }
        e.played += got;
        float* dst = mix_.data() + offset * channels_;
        if (channels_ == 2) {
            for (std::size_t k = 0; k < got; ++k) {
                dst[2 * k] += block_[2 * k] * left;
                dst[2 * k + 1] += block_[2 * k + 1] * right;
            }
        } else {
            // One channel has no sides to balance, so the pan is left out.
            const float gain = s.volume.load();
            for (std::size_t k = 0; k < got; ++k)
                dst[k] += block_[k] * gain;
        }
        // `unlimited` is a marker and must not be counted down, or it would no longer compare
        // equal.
        if (e.remaining != unlimited) e.remaining -= got;
        // A short read means the source ran out; zero remaining means its length is used up.
        // Either way `kept` stays behind, which leaves the entry among the ended ones.
        if (got < want || e.remaining == 0) {
            soundEnd = std::max<std::uint64_t>(soundEnd, blockStart + offset + got);
            continue;
        }
        soundEnd = blockEnd;
        // Everything in [kept, at) has ended, so the swap closes the gap without changing the
        // order of the sounding entries.
        if (kept != at) std::swap(entries_[kept], entries_[at]);
        ++kept;
    }
    if (kept != at) {
        // Entries the pass never reached start later and still count as active; they move up
        // behind the kept ones in the same order.
        for (; at < active_; ++at)
            std::swap(entries_[kept++], entries_[at]);
        const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(kept);
        const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(active_);
        for (auto it = first; it != last; ++it) {
            if (!it->freeAtEnd) continue;
            std::lock_guard streamLock(it->stream->mutex);
            it->stream->owner = 0;
            toFree.push_back(it->stream->handle);
        }
        // Sources not to be freed stay attached behind the new boundary, where seekSource() can
        // revive them.
        entries_.erase(std::remove_if(first, last, [](const Entry& e) { return e.freeAtEnd != 0; }), last);
        active_ = kept;
    }
    // Without `endless`, the block in which the last source ends is cut there: 700 frames of 1024
    // if the longest stops at 700. A delayed source still waiting keeps the block full.
    const std::size_t produced = (active_ == 0 && !endless) ? static_cast<std::size_t>(soundEnd - blockStart) : frames;
    position_ += produced;
    return produced;
}

std::size_t Mixer::render(std::int16_t* out, std::size_t frames, bool endless) {
    std::vector<Handle> toFree;
    std::size_t produced = 0;
    {
        std::lock_guard held(hold);
        std::lock_guard lock(mutex);
        float left, right;
        panGains(volume.load(), pan.load(), left, right);
        if (channels_ == 1) left = right = std::max(0.0f, volume.load());
        // Stereo samples alternate, left on even indices and right on odd ones.
        const auto gainOf = [&](std::size_t i) { return (channels_ == 2 && (i & 1)) ? right : left; };
        // Round to nearest at full scale 32768, so 16-bit input passes unchanged.
        const auto to16 = [](float v) {
            // Clamped before rounding: 1.0 scales to 32768, one more than 16 bits hold, and
            // becomes 32767.
            return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
        };
        bool silent = true;
        if (!limiter_) {
            produced = mixBlock(frames, endless, silent, toFree);
            if (silent) std::fill(out, out + produced * channels_, std::int16_t {0});
            for (std::size_t i = 0; !silent && i < produced * channels_; ++i)
                out[i] = to16(mix_[i] * gainOf(i));
        } else {
            // Mixed ahead of what is yielded by the limiter's look-ahead. Playback mixes
            // silence on and never ends, so its block is always full.
            while (limiter_->ready() < frames && !limiterFinished_) {
                const std::size_t mixed = mixBlock(frames, endless, silent, toFree);
                // Nothing is left to mix, so the limiter is told to give up the frames it held
                // back for its look-ahead.
                if (mixed == 0) {
                    limiter_->finish();
                    limiterFinished_ = true;
                    break;
                }
                // Silence has to pass through the limiter as real zeros, as it pushes out the
                // earlier frames still waiting there.
                if (silent) mix_.assign(mixed * channels_, 0.0f);
                // The mixer's own volume and pan come before the limiter, so the ceiling holds for
                // the level that is yielded.
                for (std::size_t i = 0; i < mixed * channels_; ++i)
                    mix_[i] = mix_[i] * gainOf(i);
                limiter_->push(mix_.data(), mixed);
            }
            produced = std::min(frames, limiter_->ready());
            limited_.resize(produced * channels_);
            limiter_->pull(limited_.data(), produced);
            for (std::size_t i = 0; i < produced * channels_; ++i)
                out[i] = to16(limited_[i]);
        }
        // After one failed write no more are tried; the flag stays set for finishEncoderLocked()
        // to report.
        if (encoder_ && !encoderFailed_ && produced > 0) encoderFailed_ = !encoder_->write(out, produced);
    }
    // Freed once both locks are released; mixBlock() has already cleared the owners and dropped
    // the entries.
    for (Handle h : toFree)
        unregisterChannel(h);
    return produced;
}

void Mixer::setLimiter(double ceilingDb) {
    std::lock_guard lock(mutex);
    // Built before it replaces the old one, so a failed allocation leaves the mixer as it was.
    limiter_ = std::make_unique<PeakLimiter>(channels_, rate_, ceilingDb);
    limiterFinished_ = false;
}

std::uint64_t Mixer::position() {
    std::lock_guard lock(mutex);
    return position_;
}

void Mixer::resetPosition() {
    std::lock_guard lock(mutex);
    position_ = 0;
}

bool Mixer::hasSounding() {
    std::lock_guard lock(mutex);
    // With a limiter, mixed frames may still be waiting after the last source has ended.
    return active_ != 0 || (limiter_ && limiter_->pending() > 0);
}

void Mixer::startEncoder(std::unique_ptr<Encoder> encoder) {
    std::lock_guard lock(mutex);
    // Must come before the flag is cleared, as it reads the flag for the old encoder.
    finishEncoderLocked();
    encoder_ = std::move(encoder);
    encoderFailed_ = false;
}

bool Mixer::stopEncoder() {
    std::lock_guard lock(mutex);
    return finishEncoderLocked();
}

bool Mixer::hasEncoder() {
    std::lock_guard lock(mutex);
    return encoder_ != nullptr;
}

// The caller holds `mutex`. The encoder is finished and destroyed even after a failed write, and
// the result is true only if both the writes and the finish succeeded.
bool Mixer::finishEncoderLocked() {
    if (!encoder_) return false;
    const bool finished = encoder_->finish();
    encoder_.reset();
    return finished && !encoderFailed_;
}

}  // namespace audio::detail
