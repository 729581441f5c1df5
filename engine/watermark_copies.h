// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark and its copies: the watermark's bytes and their decoded copy, the
// schedule of copies onto a mixer as the settings place them, and the copies' volume,
// pan and level relative to each source.
#pragma once

#include "audio/audio.h"
#include "engine/copy_schedule.h"
#include "engine/render_context.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {

// The mixer a schedule goes onto: the one being rendered to a file, or the one playing.
// A render's schedule stops at a cancel; a preview's, which Cancel does not end, does not.
enum class ScheduleTarget { render = 0, preview = 1 };

// The whole watermark file, to decode from memory; null after the message "cannot read
// watermark file <path>: <reason>" to `feedback` when it cannot be read or is no regular
// file. Throws std::bad_alloc when it does not fit in memory.
audio::SharedBytes readWatermarkBytes(const std::string& path, RenderFeedback& feedback);

class WatermarkCopies {
public:
    // Seeds the random pan generator from the clock.
    explicit WatermarkCopies(RenderContext& context);
    // Seeds it with `seed`, so tests and repeatable runs get the same pans.
    WatermarkCopies(RenderContext& context, std::uint32_t seed);
    // Frees every copy and the decoded watermark.
    ~WatermarkCopies();
    WatermarkCopies(const WatermarkCopies&) = delete;
    WatermarkCopies& operator=(const WatermarkCopies&) = delete;

    // --- The watermark ---
    // The two checks of a load: "Please choose a watermark file" for an empty name,
    // "Can't find watermark file: <name>" for a missing file; false after the message.
    bool checkWatermarkFile(const std::string& path);
    // Reads the whole file into watermarkData. False (watermarkData empty) with a
    // "cannot read" message when it cannot be read; std::bad_alloc when it does not fit.
    bool readWatermarkFile(const std::string& path);
    // checkWatermarkFile, then readWatermarkFile.
    bool loadWatermarkFile(const std::string& path);
    // Takes watermark bytes already read: a run reads them once for all its workers,
    // whose copies then share one decoded copy of the audio.
    void setWatermarkData(audio::SharedBytes data) { watermarkData_ = std::move(data); }
    const audio::SharedBytes& watermarkData() const { return watermarkData_; }
    // The further watermark files' bytes, in the order of the settings' moreWatermarks; a
    // run reads them once for all its workers too.
    void setMoreWatermarkData(std::vector<audio::SharedBytes> data) { moreData_ = std::move(data); }
    const std::vector<audio::SharedBytes>& moreWatermarkData() const { return moreData_; }
    // Checks and reads every further watermark file of the settings, as loadWatermarkFile
    // does the first; false after the message of the first that fails.
    bool loadMoreWatermarkFiles();
    // Why watermarkData gives no audio ("no audio", or why it cannot be opened); empty
    // when at least one frame decodes. Throws std::bad_alloc when it does not fit in memory
    // decoded.
    std::string watermarkDecodeProblem() const;
    // The same of the further watermark file `index` (0 the first of moreWatermarks).
    std::string moreWatermarkDecodeProblem(std::size_t index) const;
    // The watermark's length in seconds, and where the copy after the last would end,
    // as the last schedule found them.
    double watermarkLength() const { return watermarkLength_; }
    double watermarkEnd() const { return watermarkEnd_; }

    // --- The copies ---
    // Attaches copies to `mixer` over a source of `sourceLength` seconds as the settings
    // place them (on the beat: over the tempo of the source at `sourcePath`, else in whole
    // seconds after a note that no tempo was found), then sets their volume and pan. An
    // undecodable watermark shows the error box "Can't Load File!" and schedules nothing.
    // Throws std::bad_alloc when the watermark, or its conversion to the mixer's format,
    // does not fit in memory.
    void scheduleWatermarks(audio::Handle mixer, double sourceLength, ScheduleTarget target,
                            const std::string& sourcePath = {});
    // The tempo the last schedule placed copies on; none when it placed them in seconds.
    const std::optional<Tempo>& tempo() const { return tempo_; }
    // Every copy's volume := volume / 100 times its watermark file's own gain.
    void setCopyVolume(double volume);
    // Every copy's volume := volume / 100 times the gain that puts its watermark file's
    // integrated loudness `relativeLu` from source `path`'s, and that file's own gain. With `windowEnds`, one per copy
    // (see loudnessWindowEnds), each copy's gain instead follows the music's short-term
    // loudness there, within `rangeDb` of the whole track's (see perCopyGainsDb); one read
    // of the source gives both. Without a measurable loudness of either, a message and the
    // volume setting alone. Throws std::bad_alloc when memory runs out.
    void setCopyLevelRelativeTo(const std::string& path, double relativeLu,
                                const std::vector<std::uint64_t>& windowEnds = {}, double rangeDb = 0);
    // Every copy's volume := volume / 100 times the gain to the tag level that the last
    // setCopyLevelRelativeTo found for it (none: the volume alone), held at 5x: the volume
    // slider moved while a preview plays keeps the tag level.
    void setCopyVolumeAtLevel(double volume);
    // The source's loudness (LUFS) and the whole track's gain (dB) the last call found for the
    // first watermark file's copies, if any.
    std::optional<double> sourceLoudness() const { return sourceLoudness_; }
    std::optional<double> copyGainDb() const { return copyGainDb_; }
    // The gain (dB) the last call gave each copy, parallel to copies; empty when none.
    const std::vector<double>& copyGainsDb() const { return copyGainsDb_; }
    // Every copy's pan := pan / 10, or a fresh random table value / 10 per copy when
    // random pan is on.
    void setCopyPan(double pan);
    // The copies after their source on `mixer` has moved to `seconds`: every copy is
    // detached; one scheduled after that point is attached again from its own beginning,
    // with the delay that brings it in where the source reaches its scheduled time; one at
    // or before it stays off. The scheduled times and the copy lists are left as they are.
    // Called with the mixer held, so the source and every copy move on the same sample.
    void followSeek(audio::Handle mixer, double seconds);
    // Frees every copy and empties copies, copyOffsets and copyPans (and the gain to the tag level).
    void freeCopies();
    // Whether the last schedule decoded the watermark and ran to its end, yet no copy
    // fitted the source (shorter than the first insertion, or no copy within keep-length).
    bool noCopyFitted() const { return noCopyFitted_; }
    // Where the last schedule put its first copy, in seconds.
    double firstCopyAt() const { return firstCopyAt_; }
    const std::vector<audio::Handle>& copies() const { return copies_; }
    // Where each copy starts on its mixer, in the mixer's bytes; parallel to copies.
    const std::vector<std::uint64_t>& copyOffsets() const { return copyOffsets_; }
    // The pan each copy was last given, parallel to copies.
    const std::vector<float>& copyPans() const { return copyPans_; }
    // Which watermark file each copy plays (0 the first, i the i-th of moreWatermarks),
    // parallel to copies.
    const std::vector<std::size_t>& copyWatermarks() const { return copyWatermarks_; }

private:
    // The gain in dB the settings give watermark file `watermark` of its own.
    double watermarkGainDb(std::size_t watermark) const;
    const audio::SharedBytes& dataOf(std::size_t watermark) const;
    // Every copy's volume := volume / 100 times its file's own gain and its entry of
    // `gainsDb` (none when empty), held at 5x.
    void setCopyVolumeWithGains(double volume, const std::vector<double>& gainsDb);

    RenderContext& context_;
    std::mt19937 random_;
    audio::SharedBytes watermarkData_;
    // Held open over watermarkData_ so its decoded audio (and its version at the output
    // format) outlives each file's copies instead of being decoded again per file.
    audio::Handle watermarkProbe_ = 0;
    audio::SharedBytes probedWatermark_;
    // The same for the further watermark files.
    std::vector<audio::SharedBytes> moreData_;
    std::vector<audio::Handle> moreProbes_;
    std::vector<audio::SharedBytes> moreProbed_;
    std::vector<audio::Handle> copies_;
    std::vector<std::uint64_t> copyOffsets_;
    std::vector<float> copyPans_;
    std::vector<std::size_t> copyWatermarks_;
    // The length of each watermark file, first and further, as the last schedule found them.
    std::vector<double> watermarkLengths_;
    // Each watermark file's integrated loudness, and the data it was measured of.
    std::vector<const void*> measuredWatermarks_;
    std::vector<std::optional<double>> watermarkLoudness_;
    // Each copy's gain to the tag level before the 5x hold; empty once the copies go.
    std::vector<double> levelGainsDb_;
    std::optional<double> sourceLoudness_;
    std::optional<double> copyGainDb_;
    std::vector<double> copyGainsDb_;
    double watermarkLength_ = 0;
    double watermarkEnd_ = 0;
    double firstCopyAt_ = 0;
    bool noCopyFitted_ = false;
    std::optional<Tempo> tempo_;
};

}  // namespace engine
