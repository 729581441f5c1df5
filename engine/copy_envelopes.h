// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes the copies give the mix: each copy faded in and out, and the music lowered
// under the copies. The copies' places are known before the mix, so both are exact gain
// envelopes on the mixer's sources rather than anything that listens to the mix.
#pragma once

#include "audio/audio.h"
#include "engine/render_settings.h"

#include <cstdint>
#include <vector>

namespace engine {

// Where something sounds, in frames: from `start` for `frames`.
struct FrameSpan {
    std::uint64_t start = 0;
    std::uint64_t frames = 0;
    bool operator==(const FrameSpan&) const = default;
};

// The spans on `mixer`, in its frames, of `copies` started at `offsets` (the mixer's bytes):
// each as long as its copy's own audio at the mixer's rate.
std::vector<FrameSpan> copySpans(audio::Handle mixer, const std::vector<audio::Handle>& copies,
                                 const std::vector<std::uint64_t>& offsets);

// A copy of `frames` frames (of `frameBytes` bytes) rising from silence at its first frame
// to unity over `fadeFrames`, and falling back to silence at its last frame over as many;
// the fades shortened to meet where the copy is too short for both. None for no fade.
std::vector<audio::GainPoint> fadeEnvelope(std::uint64_t frames, std::uint64_t fadeFrames, std::uint64_t frameBytes);

// The music's gain under copies at `spans` (in the music's frames of `frameBytes` bytes):
// unity away from them, `floor` while any sounds, down over `attackFrames` ending where a copy
// starts and back up over `releaseFrames` from where it ends. Copies whose ramps would meet
// share one dip, so the gain never goes under `floor` nor bounces up between close copies.
std::vector<audio::GainPoint> duckEnvelope(std::vector<FrameSpan> spans, float floor, std::uint64_t attackFrames,
                                           std::uint64_t releaseFrames, std::uint64_t frameBytes);

// Fades `copies` (started at `offsets` on `mixer`) and ducks `source`, attached to `mixer`
// at its start, under them, as `settings` ask; sets nothing when neither is on. Throws
// std::bad_alloc when memory runs out.
void shapeCopies(const RenderSettings& settings, audio::Handle mixer, audio::Handle source,
                 const std::vector<audio::Handle>& copies, const std::vector<std::uint64_t>& offsets);

}  // namespace engine
