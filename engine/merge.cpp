// The merge: files laid end to end with gaps of silence, encoded as one output.
#include "engine/engine.h"

#include "files/rename_without_replacing.h"
#include "settings/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fcntl.h>
#include <filesystem>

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

MergeOutcome Engine::mergeFiles(const std::vector<std::string>& files, const std::vector<std::string>& names,
                                bool justMerge) {
    if (files.empty() || names.size() != files.size()) return {};
    audio::freeChannel(sourceChannel_);
    sourceChannel_ = 0;
    freeCopies();
    feedback_.mergeBegun();
    deriveOutputChannels();
    deriveOutputRate();
    audio::freeChannel(renderMixer_);
    renderMixer_ = audio::createMixer(outputRate_, outputChannels_, audio::MixerMode::decodeOnly);

    std::vector<audio::Handle> streams;
    double start = 0;
    double total = 0;
    for (const std::string& file : files) {
        // Laid out by the real length: a header that claims more would leave a silent gap.
        const audio::Handle stream = withRealLength(audio::openFile(file), file);
        if (stream == 0) {
            // No audio and no length: the next file follows after one gap.
            showLoadError();
            start += settings_.mergeGap;
            continue;
        }
        streams.push_back(stream);
        audio::addSource(renderMixer_, stream, true, audio::secondsToBytes(renderMixer_, start));
        const double length = std::max(0.0, lengthInSeconds(stream));
        start += length + settings_.mergeGap;
        total += length;
    }

    MergeOutcome result;
    if (!streams.empty()) {
        // The closing silence: the last file once more, silent, cut at 3 s.
        if (const audio::Handle silence = audio::openFile(files.back())) {
            streams.push_back(silence);
            const double lastEnd = start - settings_.mergeGap;
            audio::setVolume(silence, 0);
            audio::addSource(renderMixer_, silence, true, audio::secondsToBytes(renderMixer_, lastEnd),
                             audio::secondsToBytes(renderMixer_, closingSilenceSeconds));
        }

        const OutputFormat format = settings_.outputFormat;
        const std::string name = replaceInFileName(names.front(), settings_.suffix, mergedMark, false);
        result.output = outputFile(name, extensionOf(format));
        const int count = static_cast<int>(files.size());
        const double step = std::nearbyint(100.0 / count);
        int shownFile = -1;
        // The merged file is one album's worth: the first source's album-level tags, read
        // from the first file (a source, or an intermediate that carries them).
        const audio::TrackTags tags = audio::albumTags(sourceTags(files.front()));
        result.outcome = encodeMix(
            result.output, format,
            [&](double seconds) {
                const int bar = std::clamp(percentOf(seconds, total), 0, 100);
                feedback_.fileProgress(bar);
                // Which file is being written, guessed as if all were equally long.
                for (int i = 0; i < count; ++i) {
                    if (i * step <= bar && bar < (i + 1) * step) {
                        if (i != shownFile) feedback_.mergeEstimate(i, count, names[i], result.output);
                        shownFile = i;
                        break;
                    }
                }
            },
            tags);
    }

    // Every stream is let go before its file is deleted.
    for (const audio::Handle stream : streams)
        audio::freeChannel(stream);
    if (!justMerge) {
        std::error_code ec;
        for (const std::string& file : files)
            fs::remove(file, ec);
    }
    if (streams.empty()) return result;
    if (result.outcome != RenderOutcome::rendered) {
        result.output.clear();
        return result;
    }
    if (justMerge) {
        const std::string merged = replaceInFileName(result.output, settings_.suffix, mergedMark, true);
        if (merged != result.output && files::renameWithoutReplacing(AT_FDCWD, result.output, AT_FDCWD, merged)) result.output = merged;
        // Both names are recorded, so a clean-up finds the file under either.
        createdFiles_.push_back(merged);
    }
    return result;
}

}  // namespace engine
