// SPDX-License-Identifier: GPL-3.0-or-later
// Beat tracking through aubio, fed block by block from a decoding stream, downmixed.
#include "audio/beats.h"

#include <aubio/aubio.h>

#include <cmath>
#include <memory>

namespace audio {

namespace {

constexpr uint_t windowFrames = 1024;
constexpr uint_t hopFrames = 512;
// A sample below this peak (-40 dBFS) is taken for the silence or the noise before the music.
constexpr float soundPeak = 0.01f;

}  // namespace

std::vector<double> beatTimes(Handle stream, const std::atomic<bool>* stop) {
    std::vector<double> beats;
    const ChannelInfo info = channelInfo(stream);
    if (info.bytesPerSample != 4 || info.isMixer || info.channels < 1) return beats;
    const auto deleteTempo = [](aubio_tempo_t* t) { del_aubio_tempo(t); };
    const auto deleteVector = [](fvec_t* v) { del_fvec(v); };
    std::unique_ptr<aubio_tempo_t, decltype(deleteTempo)> tempo(
        new_aubio_tempo("default", windowFrames, hopFrames, static_cast<uint_t>(info.rate)), deleteTempo);
    std::unique_ptr<fvec_t, decltype(deleteVector)> input(new_fvec(hopFrames), deleteVector);
    std::unique_ptr<fvec_t, decltype(deleteVector)> found(new_fvec(1), deleteVector);
    if (!tempo || !input || !found) return beats;

    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> block(channels * hopFrames);
    // What the tracker reports before the music begins are its guesses, not beats.
    bool sounding = false;
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return {};
        const std::int64_t got = getData(stream, block.data(), block.size() * sizeof(float));
        if (got < 0) return {};
        if (got == 0) break;
        // aubio takes whole hops: a short last block is padded with silence.
        const std::size_t frames = static_cast<std::size_t>(got) / (sizeof(float) * channels);
        for (std::size_t i = 0; i < hopFrames; ++i) {
            float sum = 0;
            for (std::size_t c = 0; i < frames && c < channels; ++c)
                sum += block[i * channels + c];
            input->data[i] = sum / static_cast<float>(channels);
            sounding = sounding || std::abs(input->data[i]) > soundPeak;
        }
        aubio_tempo_do(tempo.get(), input.get(), found.get());
        if (found->data[0] != 0 && sounding) beats.push_back(static_cast<double>(aubio_tempo_get_last_s(tempo.get())));
    }
    return beats;
}

}  // namespace audio
