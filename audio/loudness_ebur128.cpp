// SPDX-License-Identifier: GPL-3.0-or-later
// Loudness through libebur128, fed block by block from a decoding stream.
#include "audio/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace audio {

namespace {

// The gate under which a short-term window counts as silence, as the integrated loudness's.
constexpr double absoluteGate = -70;

}  // namespace

std::optional<double> integratedLoudness(Handle stream) { return loudnessProfile(stream, {}).integrated; }

LoudnessProfile loudnessProfile(Handle stream, const std::vector<std::uint64_t>& windowEnds) {
    LoudnessProfile profile;
    profile.shortTerm.resize(windowEnds.size());
    const ChannelInfo info = channelInfo(stream);
    if (info.bytesPerSample != 4 || info.isMixer) return profile;
    const auto destroy = [](ebur128_state* s) { ebur128_destroy(&s); };
    // The short-term window only when one is asked for: the integrated figure alone costs as before.
    const int mode = windowEnds.empty() ? EBUR128_MODE_I : EBUR128_MODE_I | EBUR128_MODE_S;
    std::unique_ptr<ebur128_state, decltype(destroy)> state(
        ebur128_init(static_cast<unsigned>(info.channels), static_cast<unsigned long>(info.rate), mode), destroy);
    if (!state) return profile;

    // The windows in the order the read reaches them.
    std::vector<std::size_t> order(windowEnds.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return windowEnds[a] < windowEnds[b]; });
    std::vector<std::optional<double>> shortTerm(windowEnds.size());
    std::size_t next = 0;
    const auto takeWindowsEndingBy = [&](std::uint64_t frame) {
        for (; next < order.size() && windowEnds[order[next]] <= frame; ++next) {
            double loudness = 0;
            if (ebur128_loudness_shortterm(state.get(), &loudness) == EBUR128_SUCCESS && std::isfinite(loudness)
                && loudness >= absoluteGate)
                shortTerm[order[next]] = loudness;
        }
    };

    const auto channels = static_cast<std::size_t>(info.channels);
    constexpr std::size_t blockFrames = 8192;
    std::vector<float> block(channels * blockFrames);
    std::uint64_t read = 0;
    for (;;) {
        takeWindowsEndingBy(read);
        // A block stops at the next window's end, so each window ends on its own frame.
        std::size_t want = blockFrames;
        if (next < order.size())
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, windowEnds[order[next]] - read));
        const std::int64_t got = getData(stream, block.data(), want * channels * sizeof(float));
        if (got < 0) return profile;
        if (got == 0) break;
        const auto frames = static_cast<std::size_t>(got) / (sizeof(float) * channels);
        if (ebur128_add_frames_float(state.get(), block.data(), frames) != EBUR128_SUCCESS) return profile;
        read += frames;
    }
    takeWindowsEndingBy(~std::uint64_t {0});
    profile.shortTerm = std::move(shortTerm);
    double loudness = 0;
    if (ebur128_loudness_global(state.get(), &loudness) == EBUR128_SUCCESS && std::isfinite(loudness))
        profile.integrated = loudness;
    return profile;
}

}  // namespace audio
