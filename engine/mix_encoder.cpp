// SPDX-License-Identifier: GPL-3.0-or-later
// The encode of a mix: the encoder and its options, the blocks, the tags, the temporary
// file put in place.
#include "engine/mix_encoder.h"

#include "files/temporary_sweep.h"
#include "settings/text_helpers.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

namespace engine {

// The returned reference is to a member that the next call overwrites; encoderFor copies the text
// into its result.
const std::string& MixEncoder::deriveMp3Options() {
    mp3Options_ = "-b " + settings::beforeFirst(context_.settings().mp3BitrateText, " ");
    return mp3Options_;
}

const std::string& MixEncoder::deriveOggOptions() {
    oggOptions_ = "-q " + settings::beforeFirst(context_.settings().oggQualityText, " ");
    return oggOptions_;
}

// WAV leaves the switch and shares the final return, which also catches a value outside the
// enumeration. Only MP3 and OGG carry options.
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

// With copyTags off the file isn't read at all and the tags are empty. Notes from the reading go
// to the user as messages and don't stop the encode.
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
    const auto [format, options] = encoderFor(outputFormat);
    return encodeWith(mixer, output, format, options, progress, tags, placement, shortfall);
}

RenderOutcome MixEncoder::encodeIntermediate(audio::Handle mixer, const std::string& output,
                                             const std::function<void(double seconds)>& progress, Placement placement,
                                             const std::function<std::string()>& shortfall) {
    // RF64 takes neither options nor tags here, whatever output format the settings name.
    return encodeWith(mixer, output, audio::EncoderFormat::rf64, {}, progress, {}, placement, shortfall);
}

// The mix is encoded into a temporary, tagged there and only then given its final name, so a
// return before putInPlace leaves whatever stands at `output` as it was. Running out of memory
// leaves as an exception, which the caller has to catch, as Merger::mergeFiles does.
RenderOutcome MixEncoder::encodeWith(audio::Handle mixer, const std::string& output, audio::EncoderFormat format,
                                     const std::string& options, const std::function<void(double seconds)>& progress,
                                     const audio::TrackTags& tags, Placement placement,
                                     const std::function<std::string()>& shortfall) {
    RenderFeedback& feedback = context_.feedback();
    // Cleared first, so that a note from an earlier encode can't be taken for this one's.
    cutShortNote_.clear();
    std::string reason;
    // What killed runs left in an output folder goes before this run's first output there.
    files::removeStaleTemporariesOncePerRun(std::filesystem::path(output).parent_path());
    std::optional<files::TemporaryFile> temporary = files::TemporaryFile::create(output, reason, temporaryKind_);
    if (!temporary) {
        feedback.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    if (!audio::startEncoder(mixer, format, options, temporary->descriptor())) {
        // Comes before the report, so that memory running out reaches the caller as an exception
        // and not as an ordinary output error.
        throwIfOutOfMemory();
        feedback.outputError(output, audioErrorText(audio::lastError()));
        return RenderOutcome::outputFailed;
    }

    feedback.destination(output);
    feedback.fileProgress(0);
    bool stoppedByCancel = false;
    bool pullFailed = false;
    while (audio::isActive(mixer)) {
        // Pulling the mix is what feeds the encoder attached to the mixer; the samples left in
        // block_ aren't used here.
        const std::int64_t got = audio::getData(mixer, block_.data(), block_.size());
        if (got < 0 && audio::lastError() == audio::ErrorCode::outOfMemory) {
            audio::stopEncoder(mixer);  // the unfinished file goes with its temporary
            throw std::bad_alloc();
        }
        // Runs before the cancel test, so a Cancel handled among these events stops the loop at
        // this block and not one later.
        feedback.processEvents();
        // A negative count is a failed read, while 0 is simply the end of the mix. Both leave the
        // loop, but only the first makes the output fail.
        if (got < 0) pullFailed = true;
        if (got <= 0) break;
        if (context_.cancelled()) {
            stoppedByCancel = true;
            break;
        }
        progress(audio::bytesToSeconds(mixer, audio::position(mixer)));
    }
    // Stopping the encoder flushes it and completes the headers, however far the mix got.
    const bool complete = audio::stopEncoder(mixer);
    // Read straight after stopEncoder, before another audio call can replace the code.
    const audio::ErrorCode code = audio::lastError();

    // Unless the user keeps what was made, the unfinished file goes with its temporary.
    if (stoppedByCancel && !context_.keepCutShort()) return RenderOutcome::cancelled;
    // A cancelled mix that is to be kept passes this test too, so a file the encoder couldn't
    // complete isn't kept.
    if (!complete || pullFailed) {
        feedback.outputError(output, pullFailed ? "the mix could not be read" : audioErrorText(code));
        return RenderOutcome::outputFailed;
    }
    if (stoppedByCancel)
        return keepCutShort(*temporary, output, format, tags, audio::bytesToSeconds(mixer, audio::position(mixer)));
    // Asked only when the mix ran to its end; an empty function means there is nothing to check. A
    // reason given here discards the file, although the encoder completed it.
    if (const std::string why = shortfall ? shortfall() : std::string(); !why.empty()) {
        feedback.message(why);
        return RenderOutcome::outputFailed;
    }
    // The order matters: a failed tag write skips putInPlace, and `reason` then tells which of the
    // two steps failed.
    if (!audio::writeTags(temporary->descriptor(), format, tags, reason)
        || !temporary->putInPlace({.placement = placement}, reason)) {
        feedback.outputError(output, reason);
        return RenderOutcome::outputFailed;
    }
    context_.recordCreatedFile(output);
    return RenderOutcome::rendered;
}

// Gives cutShort when the file got its name, else cancelled, since the run had been stopped by the
// user anyway.
RenderOutcome MixEncoder::keepCutShort(files::TemporaryFile& temporary, const std::string& output,
                                       audio::EncoderFormat format, const audio::TrackTags& tags, double seconds) {
    std::string reason;
    // A shorter file never takes the place of one already there, such as a complete
    // output of an earlier run.
    if (!audio::writeTags(temporary.descriptor(), format, tags, reason)
        || !temporary.putInPlace({.placement = Placement::createNew}, reason)) {
        context_.feedback().outputError(output, "cut short by Cancel and not kept: " + reason);
        return RenderOutcome::cancelled;
    }
    context_.recordCreatedFile(output);
    char at[48];
    // With `seconds` 12.34 and the output "a.mp3" the note reads "a.mp3: cut short at 12.3 s". The
    // size argument keeps even a huge number within the buffer.
    std::snprintf(at, sizeof at, ": cut short at %.1f s", seconds);
    cutShortNote_ = output + at;
    return RenderOutcome::cutShort;
}

}  // namespace engine
