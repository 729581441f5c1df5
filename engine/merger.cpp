// SPDX-License-Identifier: GPL-3.0-or-later
// The merge: files laid end to end with gaps of silence, encoded as one output.
#include "engine/merger.h"

#include "engine/file_render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <new>

namespace engine {

namespace {

namespace fs = std::filesystem;

// The closing silence after the last file, at most this long.
constexpr double closingSilenceSeconds = 3.0;

// `path` with the first occurrence of `from` in its file name replaced by `to`; the
// folders are left alone, so a folder that happens to hold the text keeps its name.
std::string replaceInFileName(const std::string& path, const std::string& from, const std::string& to,
                              bool ignoreCase) {
    if (from.empty()) return path;
    const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const auto same = [ignoreCase](char a, char b) {
        if (!ignoreCase) return a == b;
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto at = std::search(path.begin() + static_cast<std::ptrdiff_t>(nameStart), path.end(), from.begin(),
                                from.end(), same);
    if (at == path.end()) return path;
    std::string result = path;
    result.replace(static_cast<std::size_t>(at - path.begin()), from.size(), to);
    return result;
}

}  // namespace

Merger::Merger(RenderSettings settings, RenderFeedback& feedback)
    : context_(std::move(settings), feedback), encoder_(context_) { }

Merger::~Merger() { audio::freeChannel(mixer_); }

MergeOutcome Merger::mergeFiles(const std::vector<std::string>& files, const std::vector<std::string>& names,
                                bool justMerge, const std::vector<std::string>& sources) {
    if (files.empty() || names.size() != files.size() || (!sources.empty() && sources.size() != files.size()))
        return {};
    context_.feedback().mergeBegun();
    MergeOutcome result;
    std::vector<audio::Handle> streams;
    try {
        layOutAndEncode(files, names, justMerge, sources, streams, result);
    } catch (const std::bad_alloc&) {
        // The unfinished file went with its temporary; the intermediates go below.
        audio::freeChannel(mixer_);
        mixer_ = 0;
        result.outcome = RenderOutcome::outputFailed;
        result.outOfMemory = true;
    }

    // Every stream is let go before its file is deleted.
    for (const audio::Handle stream : streams)
        audio::freeChannel(stream);
    if (!justMerge) {
        std::error_code ec;
        for (const std::string& file : files)
            fs::remove(file, ec);
    }
    if (result.outcome != RenderOutcome::rendered && result.outcome != RenderOutcome::cutShort) result.output.clear();
    // Said once nothing is left to clean up, in case saying it needs memory too.
    if (result.outOfMemory)
        context_.feedback().outputError(outputPath(names.front(), justMerge),
                                        audioErrorText(audio::ErrorCode::outOfMemory));
    return result;
}

void Merger::layOutAndEncode(const std::vector<std::string>& files, const std::vector<std::string>& names,
                             bool justMerge, const std::vector<std::string>& sources,
                             std::vector<audio::Handle>& streams, MergeOutcome& result) {
    const RenderSettings& settings = context_.settings();
    RenderFeedback& feedback = context_.feedback();
    const auto sourceOf = [&](std::size_t i) -> const std::string& { return sources.empty() ? files[i] : sources[i]; };
    audio::freeChannel(mixer_);
    const int rate = outputRateOf(settings);
    const int channels = outputChannelsOf(settings);
    mixer_ = audio::createMixer(rate, channels, audio::MixerMode::decodeOnly);
    if (mixer_ == 0) throwIfOutOfMemory();

    double start = 0;
    double total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Laid out by the real length: a header that claims more would leave a silent gap.
        const audio::Handle stream = withRealLength(audio::openFile(files[i]), files[i]);
        if (stream == 0) {
            throwIfOutOfMemory();
            // No audio and no length: the next file follows after one gap.
            result.leftOut.emplace_back(sourceOf(i), openFailureText());
            context_.showLoadError();
            start += settings.mergeGap;
            continue;
        }
        streams.push_back(stream);
        if (!audio::addSource(mixer_, stream, true, audio::secondsToBytes(mixer_, start))) throwIfOutOfMemory();
        const double length = std::max(0.0, lengthInSeconds(stream));
        start += length + settings.mergeGap;
        total += length;
    }
    if (streams.empty()) return;

    // The closing silence: the last file once more, silent, cut at 3 s.
    const double lastEnd = start - settings.mergeGap;
    double closing = 0;
    if (const audio::Handle silence = audio::openFile(files.back())) {
        streams.push_back(silence);
        audio::setVolume(silence, 0);
        if (!audio::addSource(mixer_, silence, true, audio::secondsToBytes(mixer_, lastEnd),
                              audio::secondsToBytes(mixer_, closingSilenceSeconds)))
            throwIfOutOfMemory();
        closing = std::clamp(lengthInSeconds(silence), 0.0, closingSilenceSeconds);
    } else {
        throwIfOutOfMemory();
    }

    const OutputFormat format = settings.outputFormat;
    result.output = outputPath(names.front(), justMerge);
    // Only the merged file the user asked for has a format's limit; the intermediates have none.
    if (const std::string problem = lengthLimitProblem(format, lastEnd + closing, rate, channels); !problem.empty()) {
        feedback.outputError(result.output, problem);
        result.outcome = RenderOutcome::outputFailed;
        return;
    }
    const int count = static_cast<int>(files.size());
    const double step = std::nearbyint(100.0 / count);
    int shownFile = -1;
    // The merged file is one album's worth: the first source's album-level tags.
    const audio::TrackTags tags = audio::albumTags(encoder_.sourceTags(sourceOf(0)));
    result.outcome = encoder_.encodeMix(
        mixer_, result.output, format,
        [&](double seconds) {
            const int bar = std::clamp(percentOf(seconds, total), 0, 100);
            feedback.fileProgress(bar);
            // Which file is being written, guessed as if all were equally long.
            for (int i = 0; i < count; ++i) {
                if (i * step <= bar && bar < (i + 1) * step) {
                    if (i != shownFile) feedback.mergeEstimate(i, count, names[i], result.output);
                    shownFile = i;
                    break;
                }
            }
        },
        tags, justMerge ? Placement::createNew : Placement::replace);
}

std::string Merger::outputPath(const std::string& firstName, bool justMerge) const {
    const RenderSettings& settings = context_.settings();
    const std::string named = replaceInFileName(firstName, settings.suffix, mergedMark, false);
    const std::string output = outputPathOf(settings, named, extensionOf(settings.outputFormat));
    // The sources' own merge takes "_MERGED" in place of the suffix, whatever its case.
    return justMerge ? replaceInFileName(output, settings.suffix, mergedMark, true) : output;
}

}  // namespace engine
