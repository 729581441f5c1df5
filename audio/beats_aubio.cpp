// SPDX-License-Identifier: GPL-3.0-or-later
// Beat tracking through aubio, fed block by block from a decoding stream, downmixed and
// brought down to about 11 kHz: the beat lives in the lows and in the onsets, and a quarter
// of the samples takes a quarter of the tracker's time.
#include "audio/beats.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace audio {

namespace {

constexpr int analysisRate = 11025;
constexpr uint_t windowFrames = 256;
constexpr uint_t hopFrames = 128;  // about 12 ms
// A sample below this peak (-40 dBFS) is taken for the silence or the noise before the music.
constexpr float soundPeak = 0.01f;

}  // namespace

Beats findBeats(Handle stream, const std::atomic<bool>* stop) {
    Beats beats;
    const ChannelInfo info = channelInfo(stream);
    if (info.bytesPerSample != 4 || info.isMixer || info.channels < 1 || info.rate < 1) return beats;
    // Each analysed sample is the mean of `factor` frames: a plain low-pass, enough for onsets.
    const int factor = std::max(1, (info.rate + analysisRate / 2) / analysisRate);
    const auto deleteTempo = [](aubio_tempo_t* t) { del_aubio_tempo(t); };
    const auto deleteVector = [](fvec_t* v) { del_fvec(v); };
    std::unique_ptr<aubio_tempo_t, decltype(deleteTempo)> tempo(
        new_aubio_tempo("default", windowFrames, hopFrames, static_cast<uint_t>(info.rate / factor)), deleteTempo);
    std::unique_ptr<fvec_t, decltype(deleteVector)> input(new_fvec(hopFrames), deleteVector);
    std::unique_ptr<fvec_t, decltype(deleteVector)> found(new_fvec(1), deleteVector);
    if (!tempo || !input || !found) return beats;

    const auto channels = static_cast<std::size_t>(info.channels);
    const std::size_t blockFrames = hopFrames * static_cast<std::size_t>(factor);
    std::vector<float> block(channels * blockFrames);
    const float scale = 1.0f / static_cast<float>(channels * static_cast<std::size_t>(factor));
    // What the tracker reports before the music begins are its guesses, not beats.
    bool sounding = false;
    std::size_t analysed = 0;
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return {};
        const std::int64_t got = getData(stream, block.data(), block.size() * sizeof(float));
        if (got < 0) return {};
        if (got == 0) break;
        // aubio takes whole hops: a short last block is padded with silence.
        const std::size_t values = static_cast<std::size_t>(got) / sizeof(float);
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(values), block.end(), 0.0f);
        for (std::size_t i = 0; i < hopFrames; ++i) {
            const float* first = block.data() + i * channels * static_cast<std::size_t>(factor);
            float sum = 0;
            for (std::size_t k = 0; k < channels * static_cast<std::size_t>(factor); ++k)
                sum += first[k];
            if (!sounding) {
                sounding = std::any_of(first, first + channels * static_cast<std::size_t>(factor),
                                       [](float v) { return std::abs(v) > soundPeak; });
                beats.soundStart = static_cast<double>(analysed + i) * factor / info.rate;
            }
            input->data[i] = sum * scale;
        }
        analysed += hopFrames;
        aubio_tempo_do(tempo.get(), input.get(), found.get());
        if (found->data[0] != 0 && sounding)
            beats.times.push_back(static_cast<double>(aubio_tempo_get_last_s(tempo.get())));
    }
    return beats;
}

}  // namespace audio
