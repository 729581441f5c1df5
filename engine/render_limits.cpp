// What a render checks once its source is open and before anything is written: the real
// length of the source, audio to render, and an output its format can hold.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

namespace {

// More than libsndfile writes before the samples of a 16-bit WAV or AIFF.
constexpr std::uint64_t pcmHeaderRoom = 4096;

// Whether `stream` holds the frames its header claims. Leaves it at its start, unless
// the answer is no.
bool endsWhereClaimed(audio::Handle stream) {
    const std::uint64_t claimed = audio::length(stream);
    const audio::ChannelInfo info = audio::channelInfo(stream);
    const auto frameBytes = static_cast<std::uint64_t>(info.channels) * info.bytesPerSample;
    if (claimed == audio::invalidLength || frameBytes == 0 || claimed < frameBytes) return true;
    // The last frame the header promises is there, so is all before it.
    std::vector<char> frame(frameBytes);
    const bool whole = audio::setPosition(stream, claimed - frameBytes)
        && audio::getData(stream, frame.data(), frameBytes) == static_cast<std::int64_t>(frameBytes);
    audio::setPosition(stream, 0);
    return whole;
}

// Decodes `stream` to its end, so that its length is where its data ends, and puts it
// back at its start.
void readThrough(audio::Handle stream) {
    std::vector<char> block(1 << 16);
    while (audio::getData(stream, block.data(), block.size()) > 0) { }
    audio::setPosition(stream, 0);
}

}  // namespace

bool pcmTooLarge(std::uint64_t frames, int channels) {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    const auto frameBytes = static_cast<std::uint64_t>(std::max(channels, 1)) * 2;
    return frames > (limit - pcmHeaderRoom) / frameBytes;
}

audio::Handle withRealLength(audio::Handle stream, const std::string& path) {
    if (stream == 0 || endsWhereClaimed(stream)) return stream;
    // A seek past the data can leave a decoder unable to seek at all: count on a fresh one.
    audio::freeChannel(stream);
    const audio::Handle fresh = audio::openFile(path);
    if (fresh != 0) readThrough(fresh);
    return fresh;
}

double Engine::mixSeconds() const {
    if (copyOffsets_.empty()) return sourceLength_;
    // Copies start in order; the last one ends last.
    return std::max(sourceLength_, audio::bytesToSeconds(renderMixer_, copyOffsets_.back()) + watermarkLength_);
}

bool Engine::outputPossible(const std::string& path) {
    // Nothing would sound: such a file is of no use, and some formats cannot even hold it.
    if (audio::length(sourceChannel_) == 0 && copies_.empty()) {
        feedback_.message(path + ": no audio");
        return false;
    }
    const OutputFormat format = renderFormat();
    if (format != OutputFormat::wav && format != OutputFormat::aiff) return true;
    const audio::ChannelInfo mix = audio::channelInfo(renderMixer_);
    const auto frames = static_cast<std::uint64_t>(std::ceil(mixSeconds() * mix.rate));
    if (!pcmTooLarge(frames, mix.channels)) return true;
    const char* name = format == OutputFormat::wav ? "WAV" : "AIFF";
    feedback_.message(path + ": too long for " + name + " (over 4 GiB); use MP3 or OGG");
    return false;
}

}  // namespace engine
