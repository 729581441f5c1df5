// SPDX-License-Identifier: GPL-3.0-or-later
// The shared state of one render, and the texts and numbers every part of it uses.
#include "engine/render_context.h"

#include <climits>
#include <cmath>
#include <new>

namespace engine {

int percentOf(double part, double whole) {
    const double value = std::nearbyint(part / whole * 100);
    // Written as a negation so that NaN, as from 0 / 0, fails the test and gives 0 along with
    // negative values.
    if (!(value >= 0)) return 0;
    // Compared as a double before the cast, which is undefined outside int: 1 second of a 1e-14
    // second source is 1e16 percent, held to INT_MAX.
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string audioErrorText(audio::ErrorCode code) {
    switch (code) {
    case audio::ErrorCode::fileNotFound:
        return "file not found or not readable";
    case audio::ErrorCode::notAudio:
        return "not audio or an unsupported format";
    case audio::ErrorCode::corrupt:
        return "damaged or truncated audio";
    case audio::ErrorCode::unwritable:
        return "the file cannot be created or written";
    case audio::ErrorCode::badArgument:
        return "the encoder rejected its settings";
    case audio::ErrorCode::outOfMemory:
        return "not enough memory";
    default:
        return "audio error " + std::to_string(static_cast<int>(code));
    }
}

std::string openFailureText() {
    std::string reason = audio::lastErrorReason();
    return reason.empty() ? audioErrorText(audio::lastError()) : reason;
}

void throwIfOutOfMemory() {
    if (audio::lastError() == audio::ErrorCode::outOfMemory) throw std::bad_alloc();
}

double lengthInSeconds(audio::Handle channel) {
    const std::uint64_t bytes = audio::length(channel);
    // Keeps the invalid marker from being converted as a byte count; -1 stays distinct from the 0
    // of an empty stream.
    if (bytes == audio::invalidLength) return -1;
    return audio::bytesToSeconds(channel, bytes);
}

void RenderContext::showLoadError() const {
    // Call it before any other audio call on this thread can replace the error code.
    feedback_.errorBox("Can't Load File!", static_cast<int>(audio::lastError()));
}

void RenderContext::beginRun() {
    // This also wipes a cancel that has just arrived, so RenderRun::renderAll tests its own flag
    // again afterwards.
    cancelled_.store(false);
    keepCutShort_.store(false);
    // Only the record is emptied; the files stay on disk.
    createdFiles_.clear();
    createdDirs_.clear();
}

}  // namespace engine
