// Moving a preview to another point of its source while the copies keep their times.
#pragma once

#include "engine/engine.h"

#include <cstdint>

namespace filelist {

// Moves the preview mix of `engine` so that its source reads on from `target` bytes of
// its own format. Every watermark copy is detached; one scheduled after the seek point is
// attached again from its own beginning, with the delay that brings it in where the
// source reaches its scheduled time; one at or before the seek point stays off. The
// scheduled times and the copy lists are left as they are. The mixer is held meanwhile,
// so the source and all copies move on the same sample even while it plays. Does
// nothing without an open source.
void seekPreview(engine::Engine& engine, std::uint64_t target);

}  // namespace filelist
