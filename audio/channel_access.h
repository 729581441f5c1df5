// SPDX-License-Identifier: GPL-3.0-or-later
// Typed handle lookups shared by the public entry points.
#pragma once

#include "audio/mixer.h"
#include "audio/registry.h"
#include "audio/stream.h"

#include <memory>

namespace audio::detail {

// The stream behind `handle`, or null with badHandle (also for mixers).
inline std::shared_ptr<Stream> streamFor(Handle handle) {
    auto channel = lookupChannel(handle);
    if (!channel || channel->isMixer()) {
        fail(ErrorCode::badHandle);
        return nullptr;
    }
    return std::static_pointer_cast<Stream>(channel);
}

// The mixer behind `handle`, or null with badHandle (also for streams).
inline std::shared_ptr<Mixer> mixerFor(Handle handle) {
    auto channel = lookupChannel(handle);
    if (!channel || !channel->isMixer()) {
        fail(ErrorCode::badHandle);
        return nullptr;
    }
    return std::static_pointer_cast<Mixer>(channel);
}

// The mixer `stream` is attached to, or null.
inline std::shared_ptr<Mixer> ownerOf(Stream& stream) {
    Handle owner;
    {
        std::lock_guard lock(stream.mutex);
        owner = stream.owner;
    }
    auto channel = owner ? lookupChannel(owner) : nullptr;
    if (!channel || !channel->isMixer()) return nullptr;
    return std::static_pointer_cast<Mixer>(channel);
}

// Bytes per frame in the channel's own format: float streams, 16-bit mixers.
inline std::uint64_t frameBytes(const Stream& s) { return static_cast<std::uint64_t>(s.channels()) * 4; }
inline std::uint64_t frameBytes(const Mixer& m) { return static_cast<std::uint64_t>(m.channels()) * 2; }

}  // namespace audio::detail
