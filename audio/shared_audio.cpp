// SPDX-License-Identifier: GPL-3.0-or-later
// Decode-once cache of in-memory files and their converted versions.
#include "audio/shared_audio.h"

#include "audio/decoder.h"
#include "audio/resampler.h"

#include <algorithm>

namespace audio::detail {
namespace {

struct CacheEntry {
    std::mutex mutex;  // held while decoding, so concurrent openers decode once
    std::weak_ptr<SharedAudio> audio;
};

struct Cache {
    std::mutex mutex;
    std::map<const void*, std::shared_ptr<CacheEntry>> entries;
};

Cache& cache() {
    static Cache* instance = new Cache;
    return *instance;
}

std::shared_ptr<SharedAudio> decodeAll(const SharedBytes& bytes, ErrorCode& error) {
    auto decoder = openMemoryDecoder(bytes, error);
    if (!decoder) return nullptr;
    Pcm pcm;
    pcm.rate = decoder->rate();
    pcm.channels = decoder->channels();
    const auto channels = static_cast<std::size_t>(pcm.channels);
    // The buffer grows with what really decodes: a header may promise far more than
    // the bytes hold, and its promise is only a hint for the first reserve.
    constexpr std::size_t blockFrames = 1 << 16;
    const std::uint64_t claimed = decoder->frames() * channels;
    const std::uint64_t plausible = std::max<std::uint64_t>(bytes->size(), 1) * 64;
    // Room for the last, partly filled block too: growing past the reserve would copy it
    // all into a buffer twice its size.
    pcm.samples.reserve(static_cast<std::size_t>(std::min(claimed, plausible)) + blockFrames * channels);
    for (;;) {
        const std::size_t done = pcm.samples.size();
        pcm.samples.resize(done + blockFrames * channels);
        const std::size_t n = decoder->read(pcm.samples.data() + done, blockFrames);
        pcm.samples.resize(done + n * channels);
        if (n < blockFrames) break;
    }
    // Shrinking copies it all once more: worth it only where a header promised far more.
    if (pcm.samples.capacity() - pcm.samples.size() > 2 * blockFrames * channels) pcm.samples.shrink_to_fit();
    error = ErrorCode::ok;
    return std::make_shared<SharedAudio>(bytes, std::move(pcm));
}

}  // namespace

std::shared_ptr<SharedAudio> sharedAudioFor(const SharedBytes& bytes, ErrorCode& error) {
    if (!bytes || bytes->empty()) {
        error = ErrorCode::notAudio;
        return nullptr;
    }
    std::shared_ptr<CacheEntry> entry;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        // Drop entries whose audio is gone and that nobody is decoding.
        std::erase_if(c.entries,
                      [](const auto& kv) { return kv.second.use_count() == 1 && kv.second->audio.expired(); });
        auto& slot = c.entries[bytes.get()];
        if (!slot) slot = std::make_shared<CacheEntry>();
        entry = slot;
    }
    std::lock_guard lock(entry->mutex);
    if (auto audio = entry->audio.lock()) {
        error = ErrorCode::ok;
        return audio;
    }
    auto audio = decodeAll(bytes, error);
    if (audio) entry->audio = audio;
    return audio;
}

std::shared_ptr<const Pcm> SharedAudio::convertedTo(int rate, int channels) {
    std::lock_guard lock(mutex_);
    auto& slot = converted_[{rate, channels}];
    if (slot) return slot;
    if (rate == pcm_.rate && channels == pcm_.channels) {
        // Already in that format: the audio itself, not a second copy of it. It lives as
        // long as this object, like every converted version.
        slot = std::shared_ptr<const Pcm>(std::shared_ptr<const Pcm> {}, &pcm_);
        return slot;
    }
    auto out = std::make_shared<Pcm>();
    out->rate = rate;
    out->channels = channels;
    // Fewer channels first (less to resample), more channels last.
    const int mid = std::min(pcm_.channels, channels);
    const std::size_t frames = static_cast<std::size_t>(pcm_.frames());
    std::vector<float> mapped;
    const float* in = pcm_.samples.data();
    if (mid != pcm_.channels) {
        mapped.resize(frames * mid);
        mapChannels(in, pcm_.channels, mapped.data(), mid, frames);
        in = mapped.data();
    }
    std::vector<float> resampled;
    if (rate != pcm_.rate) {
        resampled = resampleAll(in, frames, mid, pcm_.rate, rate);
    } else {
        resampled.assign(in, in + frames * mid);
    }
    mapped.clear();
    mapped.shrink_to_fit();
    if (mid != channels) {
        const std::size_t outFrames = resampled.size() / mid;
        out->samples.resize(outFrames * channels);
        mapChannels(resampled.data(), mid, out->samples.data(), channels, outFrames);
    } else {
        out->samples = std::move(resampled);
    }
    slot = out;
    return slot;
}

void mapChannels(const float* in, int inChannels, float* out, int outChannels, std::size_t frames) {
    if (inChannels == outChannels) {
        std::copy(in, in + frames * inChannels, out);
        return;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const float* src = in + f * inChannels;
        float* dst = out + f * outChannels;
        if (inChannels == 1) {
            std::fill(dst, dst + outChannels, src[0]);
        } else if (outChannels == 1) {
            float sum = 0.0f;
            for (int c = 0; c < inChannels; ++c)
                sum += src[c];
            dst[0] = sum / static_cast<float>(inChannels);
        } else {
            // Even channels to the left, odd ones to the right, each side averaged.
            for (int o = 0; o < outChannels; ++o) {
                float sum = 0.0f;
                int count = 0;
                for (int c = o % 2; c < inChannels; c += 2) {
                    sum += src[c];
                    ++count;
                }
                dst[o] = count ? sum / static_cast<float>(count) : 0.0f;
            }
        }
    }
}

}  // namespace audio::detail
