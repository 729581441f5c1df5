// SPDX-License-Identifier: GPL-3.0-or-later
// Loudness through libebur128, fed block by block from a decoding stream.
#include "audio/loudness.h"

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <vector>

namespace audio {

std::optional<double> integratedLoudness(Handle stream) {
    const ChannelInfo info = channelInfo(stream);
    if (info.bytesPerSample != 4 || info.isMixer) return std::nullopt;
    const auto destroy = [](ebur128_state* s) { ebur128_destroy(&s); };
    std::unique_ptr<ebur128_state, decltype(destroy)> state(
        ebur128_init(static_cast<unsigned>(info.channels), static_cast<unsigned long>(info.rate), EBUR128_MODE_I),
        destroy);
    if (!state) return std::nullopt;
    std::vector<float> block(static_cast<std::size_t>(info.channels) * 8192);
    for (;;) {
        const std::int64_t got = getData(stream, block.data(), block.size() * sizeof(float));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        const auto frames = static_cast<std::size_t>(got) / (sizeof(float) * static_cast<std::size_t>(info.channels));
        if (ebur128_add_frames_float(state.get(), block.data(), frames) != EBUR128_SUCCESS) return std::nullopt;
    }
    double loudness = 0;
    if (ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS || !std::isfinite(loudness))
        return std::nullopt;
    return loudness;
}

}  // namespace audio
