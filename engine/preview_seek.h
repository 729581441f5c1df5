// Moving a playing preview to another point of its source while the copies keep their times.
#pragma once

#include "engine/engine.h"

namespace engine {

// Moves the preview mix of `engine` so that its source reads on from `fraction` of its
// length (0 is the start, 1 the end; below 0 counts as 0). Every watermark copy is
// detached; one scheduled after the new point is attached again from its own beginning,
// with the delay that brings it in where the source reaches its scheduled time; one at
// or before it stays off. The scheduled times and the copy lists are left as they are.
// The mixer is held meanwhile, so the source and all copies move on the same sample even
// while it plays. False, with nothing moved, when no source is open.
bool seekPreview(Engine& engine, double fraction);

}  // namespace engine
