// Handle registry: 12-bit generation over a 20-bit slot, so a reused slot never
// answers to an old handle; free slots are reused oldest first to stretch the cycle.
#include "audio/registry.h"

#include <deque>

namespace audio::detail {
namespace {

constexpr unsigned slotBits = 20;
constexpr std::uint32_t slotMask = (1u << slotBits) - 1;
constexpr std::uint32_t generationLimit = 1u << (32 - slotBits);

struct Slot {
    std::uint32_t generation = 1;  // never 0, so no handle is 0
    std::shared_ptr<Channel> channel;
};

struct Registry {
    std::mutex mutex;
    std::deque<Slot> slots;  // grows without copying, so thousands of handles cost no peak
    std::deque<std::uint32_t> freeSlots;
};

Registry& registry() {
    static Registry* instance = new Registry;  // outlives static destructors of callers
    return *instance;
}

thread_local ErrorCode lastErrorCode = ErrorCode::ok;

}  // namespace

bool fail(ErrorCode code) {
    lastErrorCode = code;
    return false;
}

void succeed() { lastErrorCode = ErrorCode::ok; }

ErrorCode currentError() { return lastErrorCode; }

Handle registerChannel(std::shared_ptr<Channel> channel) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.front();
        r.freeSlots.pop_front();
    } else {
        if (r.slots.size() > slotMask) return 0;
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    Slot& slot = r.slots[index];
    const Handle handle = (slot.generation << slotBits) | index;
    channel->handle = handle;
    slot.channel = std::move(channel);
    return handle;
}

std::shared_ptr<Channel> lookupChannel(Handle handle) {
    if (handle == 0) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uint32_t index = handle & slotMask;
    if (index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[index];
    if (slot.generation != handle >> slotBits) return nullptr;
    return slot.channel;
}

bool unregisterChannel(Handle handle) {
    std::shared_ptr<Channel> released;  // destroyed outside the lock
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const std::uint32_t index = handle & slotMask;
        if (handle == 0 || index >= r.slots.size()) return false;
        Slot& slot = r.slots[index];
        if (slot.generation != handle >> slotBits || !slot.channel) return false;
        released = std::move(slot.channel);
        slot.generation = slot.generation + 1 == generationLimit ? 1 : slot.generation + 1;
        r.freeSlots.push_back(index);
    }
    return true;
}

}  // namespace audio::detail
