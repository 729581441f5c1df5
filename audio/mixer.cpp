// The mixer: sorted sources, float mixing, 16-bit output with clipping.
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace audio::detail {

void panGains(float volume, float pan, float& left, float& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    left = volume * std::min(1.0f, 1.0f - pan);
    right = volume * std::min(1.0f, 1.0f + pan);
}

Mixer::Mixer(int rate, int channels, MixerMode mode)
    : rate_(rate), channels_(channels), mode_(mode) {}

Mixer::~Mixer() {
    std::lock_guard lock(mutex);
    finishEncoderLocked();
}

void Mixer::insertActive(std::unique_ptr<Entry> entry) {
    const auto at = std::upper_bound(active_.begin(), active_.end(), entry->start,
                                     [](std::uint64_t s, const auto& e) { return s < e->start; });
    active_.insert(at, std::move(entry));
}

bool Mixer::attach(const std::shared_ptr<Stream>& stream, bool freeAtEnd, std::uint64_t start,
                   std::uint64_t length) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream->mutex);
    if (!stream->owner.expired()) return fail(ErrorCode::alreadyAttached);
    stream->owner = weak_from_this();
    auto entry = std::unique_ptr<Entry>(
        new Entry{stream, position_ + start, length, 0, freeAtEnd, false, SourceReader(rate_, channels_)});
    insertActive(std::move(entry));
    return true;
}

bool Mixer::detach(Stream& stream) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream.mutex);
    for (auto* list : {&active_, &idle_}) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [&](const auto& e) { return e->stream.get() == &stream; });
        if (it != list->end()) {
            stream.owner.reset();
            list->erase(it);
            return true;
        }
    }
    return false;
}

void Mixer::detachAll() {
    std::lock_guard lock(mutex);
    for (auto* list : {&active_, &idle_}) {
        for (auto& e : *list) {
            std::lock_guard streamLock(e->stream->mutex);
            e->stream->owner.reset();
        }
        list->clear();
    }
}

bool Mixer::seekSource(Stream& stream, std::uint64_t frame) {
    std::lock_guard lock(mutex);
    std::lock_guard streamLock(stream.mutex);
    auto match = [&](const auto& e) { return e->stream.get() == &stream; };
    if (auto it = std::find_if(active_.begin(), active_.end(), match); it != active_.end()) {
        stream.seek(frame);
        (*it)->reader.reset();
        return true;
    }
    if (auto it = std::find_if(idle_.begin(), idle_.end(), match); it != idle_.end()) {
        stream.seek(frame);
        auto entry = std::move(*it);
        idle_.erase(it);
        entry->reader.reset();
        entry->ended = false;
        if (entry->limit != 0 && entry->played >= entry->limit)
            idle_.push_back(std::move(entry));  // its share of the mix is used up
        else
            insertActive(std::move(entry));
        return true;
    }
    return false;
}

std::size_t Mixer::render(std::int16_t* out, std::size_t frames, bool endless) {
    std::vector<Handle> toFree;
    std::size_t produced;
    {
        std::lock_guard lock(mutex);
        if (frames == 0 || (active_.empty() && !endless)) return 0;
        const std::size_t samples = frames * channels_;
        const std::uint64_t blockStart = position_;
        const std::uint64_t blockEnd = blockStart + frames;
        const bool silent = active_.empty() || active_.front()->start >= blockEnd;
        if (!silent) {
            mix_.assign(samples, 0.0f);
            block_.resize(samples);
        }
        std::uint64_t soundEnd = blockStart;
        bool anyEnded = false;
        for (auto& e : active_) {
            if (e->start >= blockEnd) break;  // sorted: nothing later sounds in this block
            const std::size_t offset =
                e->start > blockStart ? static_cast<std::size_t>(e->start - blockStart) : 0;
            std::size_t want = frames - offset;
            if (e->limit != 0) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, e->limit - e->played));
            Stream& s = *e->stream;
            std::size_t got;
            float left, right;
            {
                std::lock_guard streamLock(s.mutex);
                got = e->reader.pull(s, block_.data(), want, scratch_);
                panGains(s.volume.load(), s.pan.load(), left, right);
            }
            float* dst = mix_.data() + offset * channels_;
            if (channels_ == 2) {
                for (std::size_t i = 0; i < got; ++i) {
                    dst[2 * i] += block_[2 * i] * left;
                    dst[2 * i + 1] += block_[2 * i + 1] * right;
                }
            } else {
                const float gain = s.volume.load();
                for (std::size_t i = 0; i < got; ++i) dst[i] += block_[i] * gain;
            }
            e->played += got;
            if (got < want || (e->limit != 0 && e->played >= e->limit)) {
                e->ended = true;
                anyEnded = true;
                soundEnd = std::max<std::uint64_t>(soundEnd, blockStart + offset + got);
            } else {
                soundEnd = blockEnd;
            }
        }
        if (anyEnded) {
            for (auto& e : active_) {
                if (!e || !e->ended) continue;
                if (e->freeAtEnd) {
                    std::lock_guard streamLock(e->stream->mutex);
                    e->stream->owner.reset();
                    toFree.push_back(e->stream->handle);
                    e.reset();
                } else {
                    idle_.push_back(std::move(e));
                }
            }
            std::erase(active_, nullptr);
        }
        produced = (active_.empty() && !endless) ? static_cast<std::size_t>(soundEnd - blockStart) : frames;

        float left, right;
        panGains(volume.load(), pan.load(), left, right);
        if (channels_ == 1) left = right = std::max(0.0f, volume.load());
        if (silent) std::fill(out, out + produced * channels_, std::int16_t{0});
        for (std::size_t i = 0; !silent && i < produced * channels_; ++i) {
            const float gain = (channels_ == 2 && (i & 1)) ? right : left;
            // Round to nearest at full scale 32768, so 16-bit input passes unchanged.
            const float v = std::clamp(mix_[i] * gain * 32768.0f, -32768.0f, 32767.0f);
            out[i] = static_cast<std::int16_t>(std::lrint(v));
        }
        position_ += produced;
        if (encoder_ && !encoderFailed_ && produced > 0)
            encoderFailed_ = !encoder_->write(out, produced);
    }
    for (Handle h : toFree) unregisterChannel(h);
    return produced;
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
    return !active_.empty();
}

void Mixer::startEncoder(std::unique_ptr<Encoder> encoder) {
    std::lock_guard lock(mutex);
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

bool Mixer::finishEncoderLocked() {
    if (!encoder_) return false;
    const bool finished = encoder_->finish();
    encoder_.reset();
    return finished && !encoderFailed_;
}

}  // namespace audio::detail
