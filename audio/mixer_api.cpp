// SPDX-License-Identifier: GPL-3.0-or-later
// Public entry points: mixers, sources, attributes, playback and encoders.
#include "audio/audio.h"

#include "audio/channel_access.h"
#include "audio/encoder.h"
#include "audio/gain_envelope.h"
#include "audio/playback.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace audio {

using namespace detail;

Handle createMixer(int rate, int channels, MixerMode mode) {
    // The mode is checked as well, because a cast can give an enum a value outside its named ones.
    if (rate < minRate || rate > maxRate || channels < 1 || channels > 2
        || (mode != MixerMode::decodeOnly && mode != MixerMode::playing)) {
        fail(ErrorCode::badArgument);
        return 0;
    }
    Handle handle = 0;
    // Running out of memory becomes an error code and handle 0 instead of an exception reaching
    // the caller.
    try {
        handle = registerChannel(std::make_shared<Mixer>(rate, channels, mode));
    } catch (const std::bad_alloc&) {
        fail(ErrorCode::outOfMemory);
        return 0;
    }
    if (handle == 0) {
        fail(ErrorCode::badArgument);
        return 0;
    }
    succeed();
    return handle;
}

bool addSource(Handle mixer, Handle source, bool freeAtEnd, std::uint64_t startBytes, std::uint64_t lengthBytes) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    auto s = streamFor(source);
    if (!s) return false;
    // Offsets and lengths arrive in bytes of the mixer's own frames and are rounded down to whole
    // frames: with 4-byte frames, 10 bytes is frame 2.
    const std::uint64_t fb = detail::frameBytes(*m);
    try {
        // Converted here rather than in the middle of the mix, where running out of room
        // could only end the mix (or the playback) without a word.
        s->prepareConversion(m->rate(), m->channels());
        // attach() has already set its own error, so it is passed on as it is.
        if (!m->attach(s, freeAtEnd, startBytes / fb, lengthBytes / fb)) return false;
    } catch (const std::bad_alloc&) {
        return fail(ErrorCode::outOfMemory);
    }
    succeed();
    return true;
}

bool removeSource(Handle source) {
    auto s = streamFor(source);
    if (!s) return false;
    // Ownership may change between this lookup and the detach, so detach() searches again under
    // its locks and its false is handled like having no owner. `s` keeps the stream alive
    // throughout, as detach() requires.
    const auto owner = ownerOf(*s);
    if (!owner || !owner->detach(*s)) return fail(ErrorCode::badHandle);  // not attached
    succeed();
    return true;
}

bool setVolume(Handle channel, float volume) {
    // Refused up front, as clamping cannot bring a NaN into range.
    if (std::isnan(volume)) return fail(ErrorCode::badArgument);
    auto c = lookupChannel(channel);
    if (!c) return fail(ErrorCode::badHandle);
    // Out-of-range volumes are limited, not refused: 7 becomes 5 and -1 becomes 0.
    volume = std::clamp(volume, 0.0f, 5.0f);
    // isMixer() tells which of the two classes the channel is, which is what makes the static_cast
    // valid. The value is stored without taking the mixer's lock, and the mix picks it up when it
    // next reads it.
    if (c->isMixer())
        static_cast<Mixer&>(*c).volume.store(volume);
    else
        static_cast<Stream&>(*c).volume.store(volume);
    succeed();
    return true;
}

bool setPan(Handle channel, float pan) {
    if (std::isnan(pan)) return fail(ErrorCode::badArgument);
    auto c = lookupChannel(channel);
    if (!c) return fail(ErrorCode::badHandle);
    // Limited in the same way as the volume, so 1.5 becomes 1, fully right. A mixer with one
    // channel does not use it.
    pan = std::clamp(pan, -1.0f, 1.0f);
    if (c->isMixer())
        static_cast<Mixer&>(*c).pan.store(pan);
    else
        static_cast<Stream&>(*c).pan.store(pan);
    succeed();
    return true;
}

float volumeOf(Handle channel) {
    auto c = lookupChannel(channel);
    if (!c) {
        fail(ErrorCode::badHandle);
        // NaN marks the failure because setVolume() refuses it, while 0 is a valid volume.
        return std::nanf("");
    }
    succeed();
    return c->isMixer() ? static_cast<Mixer&>(*c).volume.load() : static_cast<Stream&>(*c).volume.load();
}

// Replaces the source's envelope; a null or empty one removes it.
bool setEnvelope(Handle source, GainEnvelope envelope) {
    auto s = streamFor(source);
    if (!s) return false;
    // Checked before the lock is taken, as the check walks through every point and the mix would
    // have to wait for it.
    if (envelope && !validEnvelope(*envelope)) return fail(ErrorCode::badArgument);
    // An empty envelope is stored as none, so mixBlock() skips the scaling altogether.
    if (envelope && envelope->empty()) envelope.reset();
    {
        // The mix holds this same lock while it pulls and scales a source, so each block uses
        // either the old envelope or the new one, never a mixture.
        std::lock_guard lock(s->mutex);
        s->envelope.swap(envelope);
    }
    succeed();  // the old envelope goes here, outside the lock
    return true;
}

bool setEnvelope(Handle source, std::vector<GainPoint> points) {
    // Removing an envelope needs no allocation, so it cannot fail for lack of memory.
    if (points.empty()) return setEnvelope(source, GainEnvelope());
    try {
        return setEnvelope(source, std::make_shared<const std::vector<GainPoint>>(std::move(points)));
    } catch (const std::bad_alloc&) {
        return fail(ErrorCode::outOfMemory);
    }
}

bool play(Handle mixer, bool restart) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    // Only a mixer created for playback can be played; a decode-only one is read by its caller.
    if (m->mode() != MixerMode::playing) return fail(ErrorCode::badHandle);
    try {
        if (!playbackStart(m, restart)) return false;
    } catch (const std::bad_alloc&) {
        return fail(ErrorCode::outOfMemory);
    }
    succeed();
    return true;
}

bool setLimiter(Handle mixer, double ceilingDb) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    // Written as a negation so that NaN is refused along with 0 and above. A ceiling of -1 dB, for
    // example, limits peaks to about 0.891 of full scale.
    if (!(ceilingDb < 0)) return fail(ErrorCode::badArgument);
    try {
        m->setLimiter(ceilingDb);
    } catch (const std::bad_alloc&) {
        return fail(ErrorCode::outOfMemory);
    }
    succeed();
    return true;
}

bool stop(Handle mixer) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    if (m->mode() != MixerMode::playing) return fail(ErrorCode::badHandle);
    playbackStop(*m);  // stopping a stopped mixer is fine
    succeed();
    return true;
}

// The hold keeps a reference to the mixer, so the mutex outlives it even if the handle is freed
// meanwhile. With a bad handle it holds nothing. Attaching and detaching lock only `mutex` and go
// on working under a hold, but the holding thread must not render this mixer, since render() waits
// for the same lock.
MixerHold::MixerHold(Handle mixer) : mixer_(mixerFor(mixer)) {
    if (mixer_) mixer_->hold.lock();
}

MixerHold::~MixerHold() {
    // A std::mutex must be unlocked by the thread that locked it, so a hold has to end on the
    // thread where it began.
    if (mixer_) mixer_->hold.unlock();
}

bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, std::unique_ptr<Sink> sink) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    if (m->mode() != MixerMode::decodeOnly) return fail(ErrorCode::badHandle);
    if (!sink) return fail(ErrorCode::badArgument);
    ErrorCode error = ErrorCode::ok;
    try {
        // Created before the mixer is touched: if this fails, an encoder already running carries
        // on, and it is finished only when the new one is installed.
        auto encoder = createEncoder(format, options, m->rate(), m->channels(), std::move(sink), error);
        // An encoder that fails without giving a reason is reported as a bad argument, so that
        // false never comes with ErrorCode::ok.
        if (!encoder) return fail(error == ErrorCode::ok ? ErrorCode::badArgument : error);
        m->startEncoder(std::move(encoder));
    } catch (const std::bad_alloc&) {
        return fail(ErrorCode::outOfMemory);
    }
    succeed();
    return true;
}

bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, const std::filesystem::path& path) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    if (m->mode() != MixerMode::decodeOnly) return fail(ErrorCode::badHandle);
    // Refuse bad settings before the file is created, so an earlier file is not truncated.
    if (!validEncoderSettings(format, options, m->rate(), m->channels())) return fail(ErrorCode::badArgument);
    ErrorCode error = ErrorCode::ok;
    auto sink = openFileSink(path, error);
    if (!sink) return fail(error == ErrorCode::ok ? ErrorCode::unwritable : error);
    if (startEncoder(mixer, format, options, std::move(sink))) return true;
    // Kept from the failed start so that the caller sees why the encoder was refused, whatever
    // becomes of the file.
    const ErrorCode failure = lastError();
    // The overload taking an error code does not throw when the removal fails.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // the encoder never wrote a usable file there
    return fail(failure);
}

bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, int descriptor) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    if (m->mode() != MixerMode::decodeOnly) return fail(ErrorCode::badHandle);
    if (!validEncoderSettings(format, options, m->rate(), m->channels())) return fail(ErrorCode::badArgument);
    ErrorCode error = ErrorCode::ok;
    auto sink = openFileSink(descriptor, error);
    if (!sink) return fail(error == ErrorCode::ok ? ErrorCode::unwritable : error);
    // There is no path to remove here, so the result and its error go straight to the caller.
    return startEncoder(mixer, format, options, std::move(sink));
}

bool stopEncoder(Handle mixer) {
    auto m = mixerFor(mixer);
    if (!m) return false;
    // Mixer::stopEncoder() returns false both when there is no encoder and when writing failed;
    // asking first gives the two cases different errors.
    if (!m->hasEncoder()) return fail(ErrorCode::badHandle);
    // The encoder is gone even when this fails, so a second call reports a bad handle.
    if (!m->stopEncoder()) return fail(ErrorCode::unwritable);
    succeed();
    return true;
}

}  // namespace audio
