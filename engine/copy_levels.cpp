// SPDX-License-Identifier: GPL-3.0-or-later
// The windows around the copies, and the gains their loudness gives each copy.
#include "engine/copy_levels.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Levels each copy by the music around it in two steps: the first function places the windows to
// measure in the source, and the second turns loudness values into gains. The measuring itself
// lies between them, with the caller.
std::vector<std::uint64_t> loudnessWindowEnds(audio::Handle mixer, audio::Handle source,
                                              const std::vector<audio::Handle>& copies,
                                              const std::vector<std::uint64_t>& offsets) {
    const audio::ChannelInfo music = audio::channelInfo(source);
    const audio::ChannelInfo mix = audio::channelInfo(mixer);
    const std::uint64_t bytes = audio::length(source);
    if (music.bytesPerSample == 0 || mix.bytesPerSample == 0 || bytes == audio::invalidLength) return {};
    const std::uint64_t sourceFrames = bytes / (static_cast<std::uint64_t>(music.channels) * 4);
    const auto window = static_cast<std::uint64_t>(std::llround(loudnessWindowSeconds * music.rate));
    // Also keeps the clamp below valid, as its lower bound must not exceed its upper.
    if (sourceFrames < window) return {};
    std::vector<std::uint64_t> ends;
    for (const FrameSpan& span : copySpans(mixer, copies, offsets)) {
        // The copy's middle in the music's frames: the music sounds from the mixer's start.
        const double middle
            = (static_cast<double>(span.start) + static_cast<double>(span.frames) / 2) * music.rate / mix.rate;
        // At 44100 Hz a window is 132300 frames: a middle at 44100 gives 110250, raised to 132300
        // so the window starts at frame 0.
        const auto end = static_cast<std::uint64_t>(std::llround(middle + static_cast<double>(window) / 2));
        ends.push_back(std::clamp(end, window, sourceFrames));
    }
    return ends;
}

// Needs a `rangeDb` of 0 or more for the clamp. With a whole-track gain of -6, integrated loudness
// -14, surroundings at -20 and a range of 4, the difference of -6 is held to -4, giving -10 dB.
std::vector<double> perCopyGainsDb(double wholeTrackGainDb, double integratedLufs,
                                   const std::vector<std::optional<double>>& around, double rangeDb) {
    std::vector<double> gains;
    gains.reserve(around.size());
    for (const std::optional<double>& loudness : around)
        gains.push_back(loudness ? wholeTrackGainDb + std::clamp(*loudness - integratedLufs, -rangeDb, rangeDb)
                                 : wholeTrackGainDb);
    return gains;
}

}  // namespace engine
