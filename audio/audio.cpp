// SPDX-License-Identifier: GPL-3.0-or-later
// Public entry points: library set-up, streams, positions and conversions.
#include "audio/audio.h"

#include "audio/channel_access.h"
#include "audio/playback.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace audio {

using namespace detail;

namespace {

// Rate, channels and frame size of any channel; false with badHandle when stale.
struct Format {
    double rate = 0;
    std::uint64_t frameBytes = 0;
};

bool formatOf(Handle handle, Format& format) {
    auto channel = lookupChannel(handle);
    if (!channel) return fail(ErrorCode::badHandle);
    // The cast below rests on this flag alone, as it does all through these calls. A stereo mixer
    // gets 4 bytes per frame, a stereo stream 8.
    if (channel->isMixer()) {
        const auto& m = static_cast<const Mixer&>(*channel);
        format = {static_cast<double>(m.rate()), detail::frameBytes(m)};
    } else {
        const auto& s = static_cast<const Stream&>(*channel);
        format = {static_cast<double>(s.rate()), detail::frameBytes(s)};
    }
    return true;
}

// Sets this thread's error on both outcomes, so the open calls can return its result as it is.
Handle registerOrFail(std::shared_ptr<Channel> channel) {
    const Handle handle = registerChannel(std::move(channel));
    if (handle == 0) {
        fail(ErrorCode::badArgument);  // every slot taken
        return 0;
    }
    succeed();
    return handle;
}

}  // namespace

ErrorCode lastError() { return currentError(); }

std::string lastErrorReason() { return currentErrorReason(); }

std::uint32_t version() {
    succeed();
    return headerVersion;
}

bool init(int rate) {
    if (!playbackInit(rate)) return false;
    succeed();
    return true;
}

std::string deviceFailure() { return playbackFailure(); }

void shutdown() {
    playbackShutdown();
    succeed();
}

Handle openFile(const std::filesystem::path& path) {
    try {
        ErrorCode error = ErrorCode::ok;
        std::string reason;
        // On null, the decoder's code and the system's words are handed on together, which is what
        // lets lastErrorReason() explain a failed open.
        auto decoder = openFileDecoder(path, error, reason);
        if (!decoder) {
            fail(error, std::move(reason));
            return 0;
        }
        return registerOrFail(std::make_shared<Stream>(std::move(decoder)));
    } catch (const std::bad_alloc&) {
        // Caught here so that running out of memory while building the stream becomes a 0 handle
        // and not an exception in the caller.
        fail(ErrorCode::outOfMemory);
        return 0;
    }
}

Handle openMemory(const SharedBytes& bytes) {
    try {
        ErrorCode error = ErrorCode::ok;
        auto audio = sharedAudioFor(bytes, error);
        if (!audio) {
            fail(error);
            return 0;
        }
        return registerOrFail(std::make_shared<Stream>(std::move(audio)));
    } catch (const std::bad_alloc&) {
        // The whole file is decoded at once, and a long one may not fit.
        fail(ErrorCode::outOfMemory);
        return 0;
    }
}

bool freeChannel(Handle channel) {
    // This reference keeps the object alive through the teardown below, even when another thread
    // unregisters the handle meanwhile.
    auto c = lookupChannel(channel);
    if (!c) return fail(ErrorCode::badHandle);
    if (c->isMixer()) {
        auto& m = static_cast<Mixer&>(*c);
        // Playback stops first, before the encoder is finished and the sources are detached from
        // the mixer.
        playbackStop(m);
        m.stopEncoder();
        m.detachAll();
    } else {
        auto& s = static_cast<Stream&>(*c);
        // ownerOf has released the stream's mutex again by the time detach runs. A stream without
        // an owner goes straight to unregistering.
        if (auto owner = ownerOf(s)) owner->detach(s);
    }
    if (!unregisterChannel(channel)) return fail(ErrorCode::badHandle);  // freed meanwhile
    succeed();
    return true;
}

ChannelInfo channelInfo(Handle channel) {
    auto c = lookupChannel(channel);
    if (!c) {
        fail(ErrorCode::badHandle);
        return {};
    }
    succeed();
    if (c->isMixer()) {
        const auto& m = static_cast<const Mixer&>(*c);
        // The sample sizes here and below must agree with frameBytes(), which all byte counts use;
        // findBeats also recognises a decoding stream by the 4.
        return {m.rate(), m.channels(), 2, true};
    }
    const auto& s = static_cast<const Stream&>(*c);
    return {s.rate(), s.channels(), 4, false};
}

std::uint64_t length(Handle channel) {
    auto s = streamFor(channel);
    if (!s) return invalidLength;
    succeed();
    return s->frames() * detail::frameBytes(*s);
}

std::uint64_t position(Handle channel) {
    auto c = lookupChannel(channel);
    if (!c) {
        fail(ErrorCode::badHandle);
        return invalidLength;
    }
    succeed();
    if (c->isMixer()) {
        auto& m = static_cast<Mixer&>(*c);
        return m.position() * detail::frameBytes(m);
    }
    auto& s = static_cast<Stream&>(*c);
    std::lock_guard lock(s.mutex);
    return s.position() * detail::frameBytes(s);
}

bool setPosition(Handle stream, std::uint64_t bytes) {
    auto s = streamFor(stream);
    if (!s) return false;
    // Integer division drops a partial frame: in a stereo stream of 8-byte frames, byte 20 lands
    // on frame 2.
    const std::uint64_t frame = bytes / detail::frameBytes(*s);
    bool attached;
    {
        // The owner is checked and a free stream moved under one lock, so the answer still holds
        // when the seek runs. The block ends before ownerOf, which takes the same mutex.
        std::lock_guard lock(s->mutex);
        attached = s->owner != 0;
        if (!attached) s->seek(frame);
    }
    // Attached: the mixer moves it, so its converter and end state follow at once.
    const auto owner = attached ? ownerOf(*s) : nullptr;
    // The stream is moved directly when its mixer is gone or no longer accepts the seek, so the
    // request is not lost to a concurrent detach.
    if (attached && (!owner || !owner->seekSource(*s, frame))) {
        std::lock_guard lock(s->mutex);  // detached in between
        s->seek(frame);
    }
    succeed();
    return true;
}

double bytesToSeconds(Handle channel, std::uint64_t bytes) {
    Format f;
    if (!formatOf(channel, f)) return -1.0;
    succeed();
    // The division is done in integers first, so only whole frames count: 352804 bytes of 44100 Hz
    // stereo float are 44100 frames, exactly 1.0 second.
    return static_cast<double>(bytes / f.frameBytes) / f.rate;
}

std::uint64_t secondsToBytes(Handle channel, double seconds) {
    Format f;
    if (!formatOf(channel, f)) return invalidLength;
    const double frames = seconds * f.rate;
    // Written as a negation so that NaN is refused along with negative times. The upper bound
    // keeps the byte count near 9.0e18 at most, within 64 bits, and also stops infinity before the
    // cast.
    if (!(frames >= 0.0) || frames >= 9.0e18 / static_cast<double>(f.frameBytes)) {
        fail(ErrorCode::badArgument);
        return invalidLength;
    }
    succeed();
    // A hair of tolerance so whole frames given as seconds do not round down a frame.
    return static_cast<std::uint64_t>(std::floor(frames + 1e-7)) * f.frameBytes;
}

namespace {

std::int64_t pull(Handle channel, void* buffer, std::size_t bytes) {
    auto c = lookupChannel(channel);
    if (!c) {
        fail(ErrorCode::badHandle);
        return -1;
    }
    if (c->isMixer() && static_cast<Mixer&>(*c).mode() != MixerMode::decodeOnly) {
        fail(ErrorCode::badHandle);  // the output device pulls playing mixers
        return -1;
    }
    // A null buffer is accepted with a count of 0: neither loop below runs and the result is 0.
    if (!buffer && bytes > 0) {
        fail(ErrorCode::badArgument);
        return -1;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    if (c->isMixer()) {
        auto& m = static_cast<Mixer&>(*c);
        const std::size_t fb = detail::frameBytes(m);
        std::vector<std::int16_t> block;
        constexpr std::size_t chunkFrames = 1 << 14;  // bounds the mixer's work buffers
        // Runs only while a whole frame still fits. With 4-byte frames and 10 bytes asked for, 8
        // are written and the last 2 stay untouched.
        while (done + fb <= bytes) {
            const std::size_t want = std::min(chunkFrames, (bytes - done) / fb);
            block.resize(want * m.channels());
            const std::size_t got = m.render(block.data(), want);
            // Copying bytes from a typed block means the caller's buffer needs no particular
            // alignment.
            std::memcpy(out + done, block.data(), got * fb);
            done += got * fb;
            if (got < want) break;
        }
    } else {
        auto& s = static_cast<Stream&>(*c);
        const std::size_t fb = detail::frameBytes(s);
        std::vector<float> block;
        // Held for the whole read, so a setPosition() from another thread cannot move the stream
        // between two chunks.
        std::lock_guard lock(s.mutex);
        const std::size_t want = bytes / fb;
        // Sized once for the largest chunk: 100000 frames are read as 65536 and then 34464 through
        // the same block.
        block.resize(std::min<std::size_t>(want, 1 << 16) * s.channels());
        while (done / fb < want) {
            const std::size_t n = std::min<std::size_t>(want - done / fb, 1 << 16);
            const std::size_t got = s.read(block.data(), n);
            std::memcpy(out + done, block.data(), got * fb);
            done += got * fb;
            if (got < n) break;
        }
    }
    // Reaching the end counts as success, so an ended channel gives 0 with ok, distinct from -1.
    succeed();
    return static_cast<std::int64_t>(done);
}

}  // namespace

std::int64_t getData(Handle channel, void* buffer, std::size_t bytes) {
    try {
        return pull(channel, buffer, bytes);
    } catch (const std::bad_alloc&) {
        // Chunks copied before the exception stay in the buffer but are not reported.
        fail(ErrorCode::outOfMemory);
        return -1;
    }
}

bool isActive(Handle channel) {
    auto c = lookupChannel(channel);
    if (!c) return fail(ErrorCode::badHandle);
    // A false result with ok means ended or stopped; with badHandle it means there was no such
    // channel.
    succeed();
    if (c->isMixer()) {
        auto& m = static_cast<Mixer&>(*c);
        // A playing mixer answers from its flag alone, whatever its sources do; a decode-only one
        // asks whether any source still has something to give.
        return m.mode() == MixerMode::playing ? m.playing.load() : m.hasSounding();
    }
    auto& s = static_cast<Stream&>(*c);
    std::lock_guard lock(s.mutex);
    return !s.atEnd();
}

}  // namespace audio
