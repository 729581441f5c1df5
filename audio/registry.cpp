// SPDX-License-Identifier: GPL-3.0-or-later
// Handle registry: 12-bit generation over a 20-bit slot, so a reused slot never
// answers to an old handle; free slots are reused oldest first to stretch the cycle.
#include "audio/registry.h"

#include <deque>

namespace audio::detail {
namespace {

constexpr unsigned slotBits = 20;
constexpr std::uint32_t slotMask = (1u << slotBits) - 1;
constexpr std::uint32_t generationLimit = 1u << (32 - slotBits);

// A live slot's generation is the one in its channel's handle; a free slot's is kept
// in the free list, so a slot costs one pointer and thousands of copies stay cheap.
struct FreeSlot {
    std::uint32_t index;
    std::uint32_t generation;  // the next handle's; never 0, so no handle is 0
};

struct Registry {
    std::mutex mutex;
    std::deque<std::shared_ptr<Channel>> slots;  // grows without copying, so no peak
    std::deque<FreeSlot> freeSlots;
};

Registry& registry() {
    static Registry* instance = new Registry;  // outlives static destructors of callers
    return *instance;
}

thread_local ErrorCode lastErrorCode = ErrorCode::ok;
thread_local std::string lastErrorText;

}  // namespace

bool fail(ErrorCode code) {
    lastErrorCode = code;
    lastErrorText.clear();
    return false;
}

bool fail(ErrorCode code, std::string reason) {
    lastErrorCode = code;
    lastErrorText = std::move(reason);
    return false;
}

void succeed() {
    lastErrorCode = ErrorCode::ok;
    lastErrorText.clear();
}

ErrorCode currentError() { return lastErrorCode; }

const std::string& currentErrorReason() { return lastErrorText; }

Handle registerChannel(std::shared_ptr<Channel> channel) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    FreeSlot slot {0, 1};
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.front();
        r.freeSlots.pop_front();
    } else {
        if (r.slots.size() > slotMask) return 0;
        slot.index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    const Handle handle = (slot.generation << slotBits) | slot.index;
    channel->handle = handle;
    r.slots[slot.index] = std::move(channel);
    return handle;
}

std::shared_ptr<Channel> lookupChannel(Handle handle) {
    if (handle == 0) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uint32_t index = handle & slotMask;
    if (index >= r.slots.size()) return nullptr;
    const auto& channel = r.slots[index];
    if (!channel || channel->handle != handle) return nullptr;
    return channel;
}

bool unregisterChannel(Handle handle) {
    std::shared_ptr<Channel> released;  // destroyed outside the lock
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const std::uint32_t index = handle & slotMask;
        if (handle == 0 || index >= r.slots.size()) return false;
        auto& channel = r.slots[index];
        if (!channel || channel->handle != handle) return false;
        released = std::move(channel);
        const std::uint32_t generation = handle >> slotBits;
        r.freeSlots.push_back({index, generation + 1 == generationLimit ? 1 : generation + 1});
    }
    return true;
}

}  // namespace audio::detail
