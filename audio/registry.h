// SPDX-License-Identifier: GPL-3.0-or-later
// Handle registry: maps 32-bit generation-checked handles to live channels.
#pragma once

#include "audio/audio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace audio::detail {

class Mixer;

// A mutex in four bytes (std::mutex takes forty), since thousands of watermark copies
// each carry one. Uncontended lock and unlock are one atomic exchange; waiters sleep.
class SmallMutex {
public:
    void lock() {
        if (state_.exchange(1, std::memory_order_acquire) == 0) return;
        while (state_.exchange(2, std::memory_order_acquire) != 0)
            state_.wait(2);
    }
    void unlock() {
        if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
    }

private:
    std::atomic<std::uint32_t> state_ {0};  // 0 free, 1 held, 2 held with waiters
};

// A stream or mixer behind a handle. Its mutex guards its state; when a mixer and one
// of its sources are both locked, the mixer is always locked first. No virtual table:
// channels are only ever owned through shared_ptrs made for the concrete type, which
// destroy them correctly, and every copy saves the pointer.
class Channel {
public:
    bool isMixer() const { return mixer_; }
    Handle handle = 0;  // set once when registered
    SmallMutex mutex;

protected:
    explicit Channel(bool mixer) : mixer_(mixer) { }
    ~Channel() = default;

private:
    const bool mixer_;
};

// Records `code` as this thread's last error, with no reason; returns false for
// `return fail(...)`.
bool fail(ErrorCode code);
// The same with the system's `reason` for it.
bool fail(ErrorCode code, std::string reason);
// Records ok as this thread's last error.
void succeed();
ErrorCode currentError();
const std::string& currentErrorReason();

// Registers `channel` and returns its new handle; 0 when every slot is taken.
Handle registerChannel(std::shared_ptr<Channel> channel);
// The channel behind `handle`, or null for 0, freed and stale handles.
std::shared_ptr<Channel> lookupChannel(Handle handle);
// Drops the registry's reference; later lookups of `handle` fail. False when stale.
bool unregisterChannel(Handle handle);

}  // namespace audio::detail
