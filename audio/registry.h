// Handle registry: maps 32-bit generation-checked handles to live channels.
#pragma once

#include "audio/audio.h"

#include <memory>
#include <mutex>

namespace audio::detail {

class Mixer;

// A stream or mixer behind a handle. Its mutex guards its state; when a mixer and one
// of its sources are both locked, the mixer is always locked first.
class Channel {
public:
    virtual ~Channel() = default;
    virtual bool isMixer() const = 0;
    Handle handle = 0;
    std::mutex mutex;
};

// Records `code` as this thread's last error; returns false for `return fail(...)`.
bool fail(ErrorCode code);
// Records ok as this thread's last error.
void succeed();
ErrorCode currentError();

// Registers `channel` and returns its new handle; 0 when every slot is taken.
Handle registerChannel(std::shared_ptr<Channel> channel);
// The channel behind `handle`, or null for 0, freed and stale handles.
std::shared_ptr<Channel> lookupChannel(Handle handle);
// Drops the registry's reference; later lookups of `handle` fail. False when stale.
bool unregisterChannel(Handle handle);

}  // namespace audio::detail
