// The single-file render: the mix of one source and its copies, encoded block by block
// into a temporary file that is put in place once complete.
#include "engine/engine.h"

#include "audio/tags.h"
#include "files/temporary_sweep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>

namespace engine {

bool Engine::openSource(const std::string& path) {
    const bool merge = settings_.merge;
    audio::freeChannel(renderMixer_);
    renderMixer_
        = audio::createMixer(merge ? 44100 : outputRate_, merge ? 2 : outputChannels_, audio::MixerMode::decodeOnly);
    audio::freeChannel(sourceChannel_);
    freeCopies();

    sourceChannel_ = audio::openFile(path);
    if (sourceChannel_ == 0) {
        showLoadError();
        return false;
    }
    sourceLength_ = lengthInSeconds(sourceChannel_);
    if (sourceLength_ == 0) sourceLength_ = 1e-14;
    return true;
}

RenderOutcome Engine::previewFile(const std::string& path) {
    if (!openSource(path)) return RenderOutcome::sourceFailed;
    audio::addSource(previewMixer_, sourceChannel_, false);
    scheduleWatermarks(ScheduleTarget::preview);
    return RenderOutcome::previewed;
}

bool Engine::prepareRender(const std::string& path) {
    if (!openSource(path)) return false;
    // Copies go only where the source really sounds: a header may claim more than it holds.
    sourceChannel_ = withRealLength(sourceChannel_, path);
    if (sourceChannel_ == 0) {
        showLoadError();
        return false;
    }
    sourceLength_ = std::max(lengthInSeconds(sourceChannel_), 1e-14);
    audio::addSource(renderMixer_, sourceChannel_, true);
    scheduleWatermarks(ScheduleTarget::render);
    if (const auto level = settings_.tagLevel) setCopyLevelRelativeTo(path, *level);
    if (const auto ceiling = settings_.limitCeiling) audio::setLimiter(renderMixer_, *ceiling);
    return true;
}

// Running out of memory fails the one file, never the run.
RenderOutcome Engine::renderFile(const std::string& path) {
    try {
        if (!prepareRender(path)) return RenderOutcome::sourceFailed;
        if (!outputPossible(path)) return RenderOutcome::outputFailed;
        return renderedTo(path, outputFile(path, outputExtension()), Placement::replace);
    } catch (const std::bad_alloc&) {
        return outOfMemory(outputName(path, outputExtension()));
    }
}

RenderOutcome Engine::renderFileTo(const std::string& path, const std::string& output) {
    try {
        if (!prepareRender(path)) return RenderOutcome::sourceFailed;
        if (!outputPossible(path)) return RenderOutcome::outputFailed;
        // Named for the merge to read back: it never replaces a file.
        return renderedTo(path, output, Placement::createNew);
    } catch (const std::bad_alloc&) {
        return outOfMemory(output);
    }
}

RenderOutcome Engine::outOfMemory(const std::string& output) {
    freeCopies();
    audio::freeChannel(sourceChannel_);
    sourceChannel_ = 0;
    audio::freeChannel(renderMixer_);
    renderMixer_ = 0;
    feedback_.outputError(output, "out of memory");
    return RenderOutcome::outputFailed;
}

int percentOf(double part, double whole) {
    const double value = std::nearbyint(part / whole * 100);
    if (!(value >= 0)) return 0;
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

RenderOutcome Engine::renderedTo(const std::string& path, const std::string& output, Placement placement) {
    // Merge mode renders intermediates: always 44100 Hz stereo WAV (see openSource).
    const OutputFormat format = renderFormat();
    // An intermediate of a merge carries its source's album-level tags, the only tags the
    // merge can find: it is given the intermediates and the outputs' names, not the sources.
    return encodeMix(
        output, format, [this](double seconds) { feedback_.fileProgress(percentOf(seconds, sourceLength_)); },
        settings_.merge ? audio::albumTags(sourceTags(path)) : sourceTags(path), placement);
}

std::pair<audio::EncoderFormat, std::string> Engine::encoderFor(OutputFormat format) {
    switch (format) {
    case OutputFormat::mp3:
        return {audio::EncoderFormat::mp3, deriveMp3Options()};
    case OutputFormat::ogg:
        return {audio::EncoderFormat::ogg, deriveOggOptions()};
    case OutputFormat::aiff:
        return {audio::EncoderFormat::aiff, {}};
    case OutputFormat::wav:
        break;
    }
    return {audio::EncoderFormat::wav, {}};
}

audio::TrackTags Engine::sourceTags(const std::string& path) {
    if (!settings_.copyTags) return {};
    std::vector<std::string> notes;
    audio::TrackTags tags = audio::readTags(path, notes);
    for (const std::string& note : notes)
        feedback_.message(note);
    return tags;
}

RenderOutcome Engine::encodeMix(const std::string& output, OutputFormat outputFormat,
                                const std::function<void(double seconds)>& progress, const audio::TrackTags& tags,
                                Placement placement) {
    const auto [format, options] = encoderFor(outputFormat);
    std::string reason;
    // What killed runs left in an output folder goes before this run's first output there.
    files::removeStaleTemporariesOncePerRun(std::filesystem::path(output).parent_path());
    std::optional<files::TemporaryFile> temporary = files::TemporaryFile::create(output, reason, temporaryKind_);
    if (!temporary) {
        feedback_.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    if (!audio::startEncoder(renderMixer_, format, options, temporary->descriptor())) {
        feedback_.outputError(output, audioErrorText(audio::lastError()));
        return RenderOutcome::outputFailed;
    }

    feedback_.destination(output);
    feedback_.fileProgress(0);
    bool stoppedByCancel = false;
    bool pullFailed = false;
    while (audio::isActive(renderMixer_)) {
        const std::int64_t got = audio::getData(renderMixer_, renderBuffer_.data(), renderBuffer_.size());
        feedback_.processEvents();
        if (got < 0) pullFailed = true;
        if (got <= 0) break;
        if (cancelled()) {
            stoppedByCancel = true;
            break;
        }
        progress(audio::bytesToSeconds(renderMixer_, audio::position(renderMixer_)));
    }
    const bool complete = audio::stopEncoder(renderMixer_);
    const audio::ErrorCode code = audio::lastError();

    // The unfinished file goes with its temporary: nothing is left to clean up.
    if (stoppedByCancel) return RenderOutcome::cancelled;
    if (!complete || pullFailed) {
        feedback_.outputError(output, pullFailed ? "the mix could not be read" : audioErrorText(code));
        return RenderOutcome::outputFailed;
    }
    if (!audio::writeTags(temporary->path(), format, tags, reason) || !temporary->putInPlace({.placement = placement}, reason)) {
        feedback_.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    createdFiles_.push_back(output);
    return RenderOutcome::rendered;
}

}  // namespace engine
