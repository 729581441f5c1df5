// SPDX-License-Identifier: GPL-3.0-or-later
// Decoded audio shared by every stream opened over the same bytes in memory.
#pragma once

#include "audio/audio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace audio::detail {

// Interleaved float frames at one rate and channel count.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::uint64_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// One decoded copy of a file in memory, plus its versions converted to other formats,
// each made once on first use and shared by every reader.
class SharedAudio {
public:
    SharedAudio(SharedBytes bytes, Pcm pcm) : bytes_(std::move(bytes)), pcm_(std::move(pcm)) { }
    const Pcm& pcm() const { return pcm_; }
    // The audio converted to `rate` and `channels`, kept as long as this object lives.
    std::shared_ptr<const Pcm> convertedTo(int rate, int channels);

private:
    SharedBytes bytes_;  // keeps the cache key's address from being reused
    Pcm pcm_;
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::shared_ptr<const Pcm>> converted_;
};

// The shared decoded copy of `bytes`, decoding on first use. Null with notAudio or
// corrupt when the bytes are not decodable.
std::shared_ptr<SharedAudio> sharedAudioFor(const SharedBytes& bytes, ErrorCode& error);

// Maps `frames` frames from `inChannels` to `outChannels`: mono is duplicated, stereo
// to mono averaged; wider layouts average even channels left and odd ones right.
void mapChannels(const float* in, int inChannels, float* out, int outChannels, std::size_t frames);

}  // namespace audio::detail
