// SPDX-License-Identifier: GPL-3.0-or-later
// The output device on SDL2 audio: a callback draining rings that a feeder fills.
#include "audio/playback.h"

#include "audio/resampler.h"
#include "audio/shared_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <new>
#include <thread>
#include <vector>

namespace audio::detail {
namespace {

constexpr int deviceChannels = 2;
constexpr int ringMilliseconds = 100;  // within the 200 ms budget; keeps changes prompt
constexpr int feedMilliseconds = 10;

// Single-producer single-consumer ring of float samples.
class Ring {
public:
    explicit Ring(std::size_t capacity) : data_(capacity) { }
    std::size_t freeSpace() const { return data_.size() - (write_.load() - read_.load()); }
    void push(const float* in, std::size_t n) {
        std::size_t w = write_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i)
            data_[(w + i) % data_.size()] = in[i];
        write_.store(w + n, std::memory_order_release);
    }
    // Adds up to `n` samples into `out`; returns how many were there.
    std::size_t popAdd(float* out, std::size_t n) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t avail = write_.load(std::memory_order_acquire) - r;
        n = std::min(n, avail);
        for (std::size_t i = 0; i < n; ++i)
            out[i] += data_[(r + i) % data_.size()];
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<float> data_;
    std::atomic<std::size_t> read_ {0};
    std::atomic<std::size_t> write_ {0};
};

struct Voice {
    std::shared_ptr<Mixer> mixer;
    Ring ring;
    std::unique_ptr<Resampler> resampler;
    std::vector<std::int16_t> pcm;
    std::vector<float> mixed;
    std::vector<float> converted;
    std::atomic<bool> primed {false};  // underflows count only once the ring was filled
    std::mutex feeding;                // held while the feeder pulls this mixer
    bool alive = true;                 // under `feeding`: false once stopped
    Voice(std::shared_ptr<Mixer> m, std::size_t capacity) : mixer(std::move(m)), ring(capacity) { }
};

struct Device {
    std::mutex mutex;  // guards everything but what the callback reads
    SDL_AudioDeviceID id = 0;
    int rate = 0;
    std::vector<std::shared_ptr<Voice>> voices;  // owned here, copied for the feeder
    std::vector<Voice*> callbackVoices;          // read by the callback; changed while locked out
    std::atomic<std::uint64_t> underflows {0};
    std::thread feeder;
    std::condition_variable wake;
    bool running = false;
};

Device& device() {
    static Device* instance = new Device;
    return *instance;
}

void callback(void* user, Uint8* stream, int len) {
    auto* dev = static_cast<Device*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t samples = static_cast<std::size_t>(len) / sizeof(float);
    std::fill(out, out + samples, 0.0f);
    for (Voice* v : dev->callbackVoices) {
        const std::size_t got = v->ring.popAdd(out, samples);
        if (got < samples && v->primed.load()) dev->underflows.fetch_add(1);
    }
}

// Pulls one slice of the mixer into the voice's ring, converted to the device format.
bool feedOnce(Voice& v, int deviceRate) {
    Mixer& m = *v.mixer;
    const std::size_t frames = static_cast<std::size_t>(m.rate()) * feedMilliseconds / 1000;
    // Room for the slice after conversion (with slack for the converter's rounding).
    const std::size_t outFrames = frames * deviceRate / m.rate() + 64;
    if (v.ring.freeSpace() < outFrames * deviceChannels) return false;
    v.pcm.resize(frames * m.channels());
    try {
        m.render(v.pcm.data(), frames, true);
    } catch (const std::bad_alloc&) {
        // The mix found no room for this slice: it plays as silence rather than ending the program.
        std::fill(v.pcm.begin(), v.pcm.end(), std::int16_t {0});
    }
    v.mixed.resize(frames * deviceChannels);
    std::vector<float>& in = v.converted;  // reused as the float staging buffer
    in.resize(frames * m.channels());
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = v.pcm[i] / 32768.0f;
    mapChannels(in.data(), m.channels(), v.mixed.data(), deviceChannels, frames);
    if (!v.resampler) {
        v.ring.push(v.mixed.data(), frames * deviceChannels);
    } else {
        in.resize(outFrames * deviceChannels);
        const auto r = v.resampler->process(v.mixed.data(), frames, in.data(), outFrames);
        v.ring.push(in.data(), r.produced * deviceChannels);
    }
    return true;
}

void feederLoop(Device* dev) {
    std::unique_lock lock(dev->mutex);
    while (dev->running) {
        const auto voices = dev->voices;
        const int rate = dev->rate;
        lock.unlock();
        for (const auto& v : voices) {
            std::lock_guard feeding(v->feeding);
            if (!v->alive) continue;  // stopped meanwhile: the mixer is no longer ours to pull
            while (feedOnce(*v, rate)) { }
        }
        lock.lock();
        dev->wake.wait_for(lock, std::chrono::milliseconds(feedMilliseconds / 2));
    }
}

void removeVoice(Device& dev, Mixer& mixer) {
    // Caller holds dev.mutex.
    SDL_LockAudioDevice(dev.id);
    std::erase_if(dev.callbackVoices, [&](Voice* v) { return v->mixer.get() == &mixer; });
    SDL_UnlockAudioDevice(dev.id);
    for (const auto& v : dev.voices) {
        if (v->mixer.get() != &mixer) continue;
        std::lock_guard feeding(v->feeding);  // waits out a pull in progress
        v->alive = false;
    }
    std::erase_if(dev.voices, [&](const auto& v) { return v->mixer.get() == &mixer; });
    mixer.playing.store(false);
}

// The reason the last start failed; starts happen on the user-interface thread only.
std::string& failure() {
    static std::string reason;
    return reason;
}

}  // namespace

std::string playbackFailure() { return failure(); }

bool playbackInit(int rate) {
    playbackShutdown();
    failure().clear();
    if (rate < 1 || rate > 384000) return fail(ErrorCode::badArgument);
    // SDL would catch SIGINT and SIGTERM for an event loop nobody runs, and the program
    // would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure() = SDL_GetError();
        return fail(ErrorCode::noDevice);
    }
    Device& dev = device();
    SDL_AudioSpec want {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = deviceChannels;
    want.samples = 1024;
    want.callback = callback;
    want.userdata = &dev;
    SDL_AudioSpec have {};
    // No allowed changes: SDL converts to the hardware format itself.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        failure() = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(ErrorCode::noDevice);
    }
    std::lock_guard lock(dev.mutex);
    dev.id = id;
    dev.rate = rate;
    dev.underflows.store(0);
    dev.running = true;
    dev.feeder = std::thread(feederLoop, &dev);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void playbackShutdown() {
    Device& dev = device();
    std::thread feeder;
    {
        std::lock_guard lock(dev.mutex);
        if (dev.id == 0) return;
        while (!dev.voices.empty())
            removeVoice(dev, *dev.voices.front()->mixer);
        dev.running = false;
        feeder = std::move(dev.feeder);
    }
    dev.wake.notify_all();
    if (feeder.joinable()) feeder.join();
    std::lock_guard lock(dev.mutex);
    SDL_CloseAudioDevice(dev.id);
    dev.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool playbackStart(const std::shared_ptr<Mixer>& mixer, bool restart) {
    Device& dev = device();
    std::lock_guard lock(dev.mutex);
    if (dev.id == 0) return fail(ErrorCode::notInitialized);
    const bool isPlaying
        = std::any_of(dev.voices.begin(), dev.voices.end(), [&](const auto& v) { return v->mixer == mixer; });
    if (isPlaying && !restart) return true;
    if (isPlaying) removeVoice(dev, *mixer);
    if (restart) mixer->resetPosition();
    const std::size_t capacity = static_cast<std::size_t>(dev.rate) * ringMilliseconds / 1000 * deviceChannels;
    auto voice = std::make_shared<Voice>(mixer, capacity);
    if (mixer->rate() != dev.rate)
        voice->resampler = std::make_unique<Resampler>(mixer->rate(), dev.rate, deviceChannels);
    // Fill the ring before the callback sees it, so playback starts without a gap.
    while (feedOnce(*voice, dev.rate)) { }
    voice->primed.store(true);
    dev.voices.push_back(voice);
    // The callback may be walking the list: the longer one is made outside its lock and
    // swapped in under it, so the callback never reads a buffer being reallocated.
    std::vector<Voice*> next;
    next.reserve(dev.callbackVoices.size() + 1);
    next = dev.callbackVoices;
    next.push_back(voice.get());
    SDL_LockAudioDevice(dev.id);
    dev.callbackVoices.swap(next);
    SDL_UnlockAudioDevice(dev.id);
    mixer->playing.store(true);
    dev.wake.notify_all();
    return true;
}

bool playbackStop(Mixer& mixer) {
    Device& dev = device();
    std::lock_guard lock(dev.mutex);
    if (!mixer.playing.load() || dev.id == 0) return false;
    removeVoice(dev, mixer);
    return true;
}

std::uint64_t playbackUnderflows() { return device().underflows.load(); }

}  // namespace audio::detail
