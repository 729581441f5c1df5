// SPDX-License-Identifier: GPL-3.0-or-later
// The encode of a mix: the encoder and its options, the blocks, the tags, the temporary
// file put in place.
#include "engine/mix_encoder.h"

#include "files/temporary_sweep.h"
#include "settings/text_helpers.h"

#include <filesystem>
#include <optional>

namespace engine {

const std::string& MixEncoder::deriveMp3Options() {
    mp3Options_ = "-b " + settings::beforeFirst(context_.settings().mp3BitrateText, " ");
    return mp3Options_;
}

const std::string& MixEncoder::deriveOggOptions() {
    oggOptions_ = "-q " + settings::beforeFirst(context_.settings().oggQualityText, " ");
    return oggOptions_;
}

std::pair<audio::EncoderFormat, std::string> MixEncoder::encoderFor(OutputFormat format) {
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

audio::TrackTags MixEncoder::sourceTags(const std::string& path) {
    if (!context_.settings().copyTags) return {};
    std::vector<std::string> notes;
    audio::TrackTags tags = audio::readTags(path, notes);
    for (const std::string& note : notes)
        context_.feedback().message(note);
    return tags;
}

RenderOutcome MixEncoder::encodeMix(audio::Handle mixer, const std::string& output, OutputFormat outputFormat,
                                    const std::function<void(double seconds)>& progress, const audio::TrackTags& tags,
                                    Placement placement, const std::function<std::string()>& shortfall) {
    RenderFeedback& feedback = context_.feedback();
    const auto [format, options] = encoderFor(outputFormat);
    std::string reason;
    // What killed runs left in an output folder goes before this run's first output there.
    files::removeStaleTemporariesOncePerRun(std::filesystem::path(output).parent_path());
    std::optional<files::TemporaryFile> temporary = files::TemporaryFile::create(output, reason, temporaryKind_);
    if (!temporary) {
        feedback.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    if (!audio::startEncoder(mixer, format, options, temporary->descriptor())) {
        feedback.outputError(output, audioErrorText(audio::lastError()));
        return RenderOutcome::outputFailed;
    }

    feedback.destination(output);
    feedback.fileProgress(0);
    bool stoppedByCancel = false;
    bool pullFailed = false;
    while (audio::isActive(mixer)) {
        const std::int64_t got = audio::getData(mixer, block_.data(), block_.size());
        feedback.processEvents();
        if (got < 0) pullFailed = true;
        if (got <= 0) break;
        if (context_.cancelled()) {
            stoppedByCancel = true;
            break;
        }
        progress(audio::bytesToSeconds(mixer, audio::position(mixer)));
    }
    const bool complete = audio::stopEncoder(mixer);
    const audio::ErrorCode code = audio::lastError();

    // The unfinished file goes with its temporary: nothing is left to clean up.
    if (stoppedByCancel) return RenderOutcome::cancelled;
    if (!complete || pullFailed) {
        feedback.outputError(output, pullFailed ? "the mix could not be read" : audioErrorText(code));
        return RenderOutcome::outputFailed;
    }
    if (const std::string why = shortfall ? shortfall() : std::string(); !why.empty()) {
        feedback.message(why);
        return RenderOutcome::outputFailed;
    }
    if (!audio::writeTags(temporary->descriptor(), format, tags, reason)
        || !temporary->putInPlace({.placement = placement}, reason)) {
        feedback.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    context_.recordCreatedFile(output);
    return RenderOutcome::rendered;
}

}  // namespace engine
