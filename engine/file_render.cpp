// SPDX-License-Identifier: GPL-3.0-or-later
// The single-file render: the source opened and checked (its real length, audio to
// render, an output its format can hold), the mix of it and its copies, and its encode.
#include "engine/file_render.h"

#include "engine/copy_envelopes.h"
#include "engine/copy_levels.h"
#include "settings/text_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace engine {

namespace {

// More than libsndfile writes before the samples of a 16-bit WAV or AIFF.
constexpr std::uint64_t pcmHeaderRoom = 4096;

// A whole number at the start of `text`, or `fallback` when there is none.
int leadingNumber(const std::string& text, int fallback) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() ? value : fallback;
}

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

std::string lengthLimitProblem(OutputFormat format, double seconds, int rate, int channels) {
    if (format != OutputFormat::wav && format != OutputFormat::aiff) return {};
    const double frames = std::ceil(seconds * rate);
    // Past what 64 bits count is past 4 GiB too.
    if (frames < 1.8e19 && !pcmTooLarge(static_cast<std::uint64_t>(std::max(frames, 0.0)), channels)) return {};
    return std::string("too long for ") + (format == OutputFormat::wav ? "WAV" : "AIFF")
        + " (over 4 GiB); use MP3 or OGG";
}

audio::Handle withRealLength(audio::Handle stream, const std::string& path) {
    if (stream == 0 || endsWhereClaimed(stream)) return stream;
    // A seek past the data can leave a decoder unable to seek at all: count on a fresh one.
    audio::freeChannel(stream);
    const audio::Handle fresh = audio::openFile(path);
    if (fresh != 0) readThrough(fresh);
    return fresh;
}

int outputChannelsOf(const RenderSettings& settings) { return settings.channelsIndex == 1 ? 1 : 2; }

int outputRateOf(const RenderSettings& settings) {
    // The list offers only valid rates; anything else would make every mixer fail.
    const int rate = leadingNumber(settings::beforeFirst(settings.sampleRateText, " "), 44100);
    return rate >= audio::minRate && rate <= audio::maxRate ? rate : 44100;
}

FileRender::FileRender(RenderSettings settings, RenderFeedback& feedback)
    : context_(std::move(settings), feedback), watermark_(context_), naming_(context_), encoder_(context_) { }

FileRender::FileRender(RenderSettings settings, RenderFeedback& feedback, std::uint32_t seed)
    : context_(std::move(settings), feedback), watermark_(context_, seed), naming_(context_), encoder_(context_) { }

FileRender::~FileRender() {
    watermark_.freeCopies();
    audio::freeChannel(sourceChannel_);
    freeMixers();
}

void FileRender::deriveOutputChannels() { outputChannels_ = outputChannelsOf(context_.settings()); }

void FileRender::deriveOutputRate() { outputRate_ = outputRateOf(context_.settings()); }

void FileRender::freeMixers() {
    audio::freeChannel(renderMixer_);
    audio::freeChannel(previewMixer_);
    renderMixer_ = 0;
    previewMixer_ = 0;
}

bool FileRender::openSource(const std::string& path) {
    const bool merge = context_.settings().merge;
    audio::freeChannel(renderMixer_);
    renderMixer_
        = audio::createMixer(merge ? 44100 : outputRate_, merge ? 2 : outputChannels_, audio::MixerMode::decodeOnly);
    if (renderMixer_ == 0) throwIfOutOfMemory();
    audio::freeChannel(sourceChannel_);
    watermark_.freeCopies();

    sourceChannel_ = audio::openFile(path);
    if (sourceChannel_ == 0) {
        throwIfOutOfMemory();
        context_.showLoadError();
        return false;
    }
    sourceLength_ = lengthInSeconds(sourceChannel_);
    if (sourceLength_ == 0) sourceLength_ = 1e-14;
    return true;
}

RenderOutcome FileRender::previewFile(const std::string& path) {
    try {
        if (!openSource(path)) return RenderOutcome::sourceFailed;
        audio::addSource(previewMixer_, sourceChannel_, false);
        watermark_.scheduleWatermarks(previewMixer_, sourceLength_, ScheduleTarget::preview, path);
        applyLevels(previewMixer_, path);
        return RenderOutcome::previewed;
    } catch (const std::bad_alloc&) {
        // The preview mixer plays on, silent.
        watermark_.freeCopies();
        audio::freeChannel(sourceChannel_);
        sourceChannel_ = 0;
        context_.feedback().message("not enough memory to preview " + path);
        return RenderOutcome::sourceFailed;
    }
}

// The preview and the render take the same copy gain, fades, ducking and limiter.
void FileRender::applyLevels(audio::Handle mixer, const std::string& path) {
    const RenderSettings& settings = context_.settings();
    if (const auto level = settings.tagLevel) {
        const std::vector<std::uint64_t> windows = settings.tagLevelPerCopy
            ? loudnessWindowEnds(mixer, sourceChannel_, watermark_.copies(), watermark_.copyOffsets())
            : std::vector<std::uint64_t>();
        const double range
            = validPerCopyRange(settings.perCopyRangeDb) ? settings.perCopyRangeDb : RenderSettings {}.perCopyRangeDb;
        watermark_.setCopyLevelRelativeTo(path, *level, windows, range);
    }
    shapeCopies(settings, mixer, sourceChannel_, watermark_.copies(), watermark_.copyOffsets());
    if (const auto ceiling = settings.limitCeiling; ceiling && !audio::setLimiter(mixer, *ceiling))
        throwIfOutOfMemory();
}

bool FileRender::seekPreview(double fraction) {
    const std::uint64_t total = audio::secondsToBytes(sourceChannel_, sourceLength_);
    if (total == audio::invalidLength) return false;
    const double rounded = std::nearbyint(fraction * static_cast<double>(total));
    const std::uint64_t target = rounded > 0 ? static_cast<std::uint64_t>(rounded) : 0;
    const double seconds = audio::bytesToSeconds(sourceChannel_, target);

    const audio::MixerHold hold(previewMixer_);
    audio::setPosition(sourceChannel_, target);
    watermark_.followSeek(previewMixer_, seconds);
    return true;
}

bool FileRender::prepareRender(const std::string& path) {
    if (!openSource(path)) return false;
    // Copies go only where the source really sounds: a header may claim more than it holds.
    sourceChannel_ = withRealLength(sourceChannel_, path);
    if (sourceChannel_ == 0) {
        throwIfOutOfMemory();
        context_.showLoadError();
        return false;
    }
    sourceLength_ = std::max(lengthInSeconds(sourceChannel_), 1e-14);
    plannedSourceBytes_ = audio::length(sourceChannel_);
    // Kept open once it ends, so that where its reading stopped can be checked.
    audio::addSource(renderMixer_, sourceChannel_, false);
    watermark_.scheduleWatermarks(renderMixer_, sourceLength_, ScheduleTarget::render, path);
    applyLevels(renderMixer_, path);
    return true;
}

// Running out of memory fails the one file, never the run.
RenderOutcome FileRender::renderFile(const std::string& path) {
    ranOutOfMemory_ = false;
    try {
        if (!prepareRender(path)) return RenderOutcome::sourceFailed;
        if (!outputPossible(path)) return RenderOutcome::outputFailed;
        const std::string output = naming_.outputFile(path, naming_.outputExtension());
        if (output.empty()) return RenderOutcome::outputFailed;
        return renderedTo(path, output, Placement::replace);
    } catch (const std::bad_alloc&) {
        return outOfMemory(naming_.outputName(path, naming_.outputExtension()));
    }
}

RenderOutcome FileRender::renderFileTo(const std::string& path, const std::string& output) {
    ranOutOfMemory_ = false;
    try {
        if (!prepareRender(path)) return RenderOutcome::sourceFailed;
        if (!outputPossible(path)) return RenderOutcome::outputFailed;
        // Named for the merge to read back: it never replaces a file.
        return renderedTo(path, output, Placement::createNew);
    } catch (const std::bad_alloc&) {
        return outOfMemory(output);
    }
}

RenderOutcome FileRender::outOfMemory(const std::string& output) {
    watermark_.freeCopies();
    audio::freeChannel(sourceChannel_);
    sourceChannel_ = 0;
    audio::freeChannel(renderMixer_);
    renderMixer_ = 0;
    ranOutOfMemory_ = true;
    context_.feedback().outputError(output, audioErrorText(audio::ErrorCode::outOfMemory));
    return RenderOutcome::outputFailed;
}

double FileRender::mixSeconds() const {
    const auto& offsets = watermark_.copyOffsets();
    if (offsets.empty()) return sourceLength_;
    // Copies start in order; the last one ends last.
    return std::max(sourceLength_, audio::bytesToSeconds(renderMixer_, offsets.back()) + watermark_.watermarkLength());
}

bool FileRender::outputPossible(const std::string& path) {
    // Nothing would sound: such a file is of no use, and some formats cannot even hold it.
    if (audio::length(sourceChannel_) == 0 && watermark_.copies().empty()) {
        context_.feedback().message(path + ": no audio");
        return false;
    }
    // A merge's intermediates have no such limit; the merged file is checked when it is made.
    if (context_.settings().merge) return true;
    const audio::ChannelInfo mix = audio::channelInfo(renderMixer_);
    const std::string problem = lengthLimitProblem(naming_.renderFormat(), mixSeconds(), mix.rate, mix.channels);
    if (problem.empty()) return true;
    context_.feedback().message(path + ": " + problem);
    return false;
}

std::string FileRender::noCopyNote(const std::string& path) const {
    if (!watermark_.noCopyFitted()) return {};
    char text[96];
    std::snprintf(text, sizeof text, ": no watermark copy fits (%.1f s, first copy at %g s)", sourceLength_,
                  watermark_.firstCopyAt());
    return path + text;
}

std::string FileRender::sourceShortfall(const std::string& path) const {
    const std::uint64_t reached = audio::position(sourceChannel_);
    if (reached == audio::invalidLength || reached >= plannedSourceBytes_) return {};
    char text[96];
    std::snprintf(text, sizeof text, ": ended at %.1f s of %.1f s while it was read (changed or cut short meanwhile)",
                  audio::bytesToSeconds(sourceChannel_, reached), sourceLength_);
    return path + text;
}

RenderOutcome FileRender::renderedTo(const std::string& path, const std::string& output, Placement placement) {
    const auto progress = [this](double seconds) {
        context_.feedback().fileProgress(percentOf(seconds, sourceLength_));
        context_.feedback().filePosition(seconds, sourceLength_);
    };
    const auto shortfall = [this, &path] { return sourceShortfall(path); };
    // Merge mode renders intermediates: 44100 Hz stereo (see openSource) in RF64, whatever
    // their length, and without tags: the merged file takes its tags from the first source.
    if (context_.settings().merge)
        return encoder_.encodeIntermediate(renderMixer_, output, progress, placement, shortfall);
    return encoder_.encodeMix(renderMixer_, output, naming_.renderFormat(), progress, encoder_.sourceTags(path),
                              placement, shortfall);
}

}  // namespace engine
