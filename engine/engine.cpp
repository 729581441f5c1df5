// The Engine's life, its derived settings and its run bookkeeping.
#include "engine/engine.h"

#include "settings/text_helpers.h"

#include <charconv>
#include <chrono>

namespace engine {

namespace {

// Keeps only the low 32 bits of the tick count, enough for a seed that differs between runs; it is
// no time of day.
std::uint32_t clockSeed() {
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A whole number at the start of `text`, or `fallback` when there is none.
int leadingNumber(const std::string& text, int fallback) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too big for int sets `ec`, so it gives the fallback too, as does text that starts
    // with a blank or a plus sign.
    return ec == std::errc() && end != text.data() ? value : fallback;
}

}  // namespace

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
    default:
        return "audio error " + std::to_string(static_cast<int>(code));
    }
}

// Reads the audio library's last error, so call it straight after the failed call, before another
// one can change that code.
void Engine::showLoadError() { feedback_.errorBox("Can't Load File!", static_cast<int>(audio::lastError())); }

Engine::Engine(RenderSettings settings, RenderFeedback& feedback)
    : Engine(std::move(settings), feedback, clockSeed()) { }

// `feedback` is kept by reference and must outlive the Engine.
Engine::Engine(RenderSettings settings, RenderFeedback& feedback, std::uint32_t seed)
    : settings_(std::move(settings)), feedback_(feedback), random_(seed) { }

Engine::~Engine() {
    freeCopies();
    audio::freeChannel(sourceChannel_);
    audio::freeChannel(watermarkProbe_);
    freeMixers();
}

// Any index but 1, even one outside the list, gives stereo.
void Engine::deriveOutputChannels() { outputChannels_ = settings_.channelsIndex == 1 ? 1 : 2; }

void Engine::deriveOutputRate() {
    // The list offers only valid rates; anything else would make every mixer fail.
    const int rate = leadingNumber(settings::beforeFirst(settings_.sampleRateText, " "), 44100);
    // "48000 Hz" gives 48000 if within the mixer's limits.
    outputRate_ = rate >= audio::minRate && rate <= audio::maxRate ? rate : 44100;
}

// "192 kbps" gives "-b 192". The reference is to the member, so the next call changes what it
// shows.
const std::string& Engine::deriveMp3Options() {
    mp3Options_ = "-b " + settings::beforeFirst(settings_.mp3BitrateText, " ");
    return mp3Options_;
}

const std::string& Engine::deriveOggOptions() {
    oggOptions_ = "-q " + settings::beforeFirst(settings_.oggQualityText, " ");
    return oggOptions_;
}

// A cancel set before this call is lost. Only the records are emptied; the files and folders stay
// on disk.
void Engine::beginRun() {
    cancelled_.store(false);
    createdFiles_.clear();
    createdDirs_.clear();
}

// Also frees a mixer handed over through setPreviewMixer. Zeroing both handles keeps a later call,
// or the destructor, from freeing a stale one.
void Engine::freeMixers() {
    audio::freeChannel(renderMixer_);
    audio::freeChannel(previewMixer_);
    renderMixer_ = 0;
    previewMixer_ = 0;
}

}  // namespace engine
