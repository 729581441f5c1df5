// The render engine: the render state of one render context and the operations on it
// (watermark schedule, single-file render, output naming). No widgets: the engine holds
// a copy of the render settings, which its owner replaces before each use; the user is
// reached through RenderFeedback.
//
// One Engine per render context; different Engines may run on different threads at
// once. Everything but setCancelled() is called from the Engine's own thread.
#pragma once

#include "audio/audio.h"
#include "audio/tags.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"
#include "files/temporary_file.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using files::Placement;
using files::TemporaryKind;

// The mixer a schedule goes onto: the one being rendered to a file, or the one playing.
enum class ScheduleTarget { render = 0, preview = 1 };

// How one previewFile() or renderFile() call ended.
enum class RenderOutcome {
    previewed,     // preview mode: source and copies are on previewMixer
    rendered,      // the output is complete under its final name
    sourceFailed,  // the source could not be opened; nothing written or recorded
    outputFailed,  // the output could not be written; reported, nothing recorded
    cancelled,     // stopped at a block; the partial file is closed and recorded
};

inline constexpr std::size_t renderBlockBytes = 10000;

// The name that replaces the suffix in a merged file's name.
inline constexpr const char* mergedMark = "_MERGED";

// How a merge ended and the file it made.
struct MergeOutcome {
    RenderOutcome outcome = RenderOutcome::sourceFailed;  // sourceFailed: nothing to merge
    std::string output;                                   // the merged file's final path; empty when none
};

// part / whole as a percentage, rounded halves to even; 0 for NaN, held inside int
// because a near-zero whole makes it astronomically large.
int percentOf(double part, double whole);

// What went wrong in the audio library, in words: "not audio or an unsupported format",
// "the file cannot be created or written", ...
std::string audioErrorText(audio::ErrorCode code);

// The file extension of an output format, without the dot: "wav", "mp3", "ogg", "aiff".
std::string extensionOf(OutputFormat format);

// Whether 16-bit PCM of `frames` frames of `channels` channels, with room for its header,
// passes the 4 GiB that the 32-bit size fields of WAV and AIFF can count.
bool pcmTooLarge(std::uint64_t frames, int channels);

// `stream`, opened from `path`, when it holds the frames its header claims; else it is
// freed for a fresh stream of `path` whose length is where its data really ends (0 when
// that cannot be opened). A header may claim far more than the file holds. The stream
// returned is at its start.
audio::Handle withRealLength(audio::Handle stream, const std::string& path);

// The whole watermark file, to decode from memory; null after the "cannot read" message
// to `feedback` when it cannot be read.
audio::SharedBytes readWatermarkBytes(const std::string& path, RenderFeedback& feedback);

class Engine {
public:
    // Seeds the random pan generator from the clock.
    Engine(RenderSettings settings, RenderFeedback& feedback);
    // Seeds it with `seed`, so tests and repeatable runs get the same pans.
    Engine(RenderSettings settings, RenderFeedback& feedback, std::uint32_t seed);
    // Frees every handle the engine still holds.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Settings ---
    // The settings every later call reads, until replaced.
    const RenderSettings& settings() const { return settings_; }
    void setSettings(RenderSettings settings) { settings_ = std::move(settings); }

    // --- Derived settings ---
    // outputChannels := 1 for the channel list's "mono" item, else 2.
    void deriveOutputChannels();
    // outputRate := the number before the first blank of the rate text (44100 when
    // that is no rate a mixer can take).
    void deriveOutputRate();
    // mp3Options := "-b " + the bit-rate text before its first blank; returns it.
    const std::string& deriveMp3Options();
    // oggOptions := "-q " + the quality text before its first blank; returns it.
    const std::string& deriveOggOptions();

    // --- Watermark ---
    // The two checks of a load: "Please choose a watermark file" for an empty name,
    // "Can't find watermark file: <name>" for a missing file; false after the message.
    bool checkWatermarkFile(const std::string& path);
    // Reads the whole file into watermarkData. False (watermarkData empty) with a
    // "cannot read" message when it cannot be read.
    bool readWatermarkFile(const std::string& path);
    // checkWatermarkFile, then readWatermarkFile.
    bool loadWatermarkFile(const std::string& path);
    // Takes watermark bytes already read: a run reads them once for all its workers,
    // whose copies then share one decoded copy of the audio.
    void setWatermarkData(audio::SharedBytes data) { watermarkData_ = std::move(data); }
    // Why watermarkData gives no audio ("no audio", or why it cannot be opened); empty
    // when at least one frame decodes.
    std::string watermarkDecodeProblem() const;
    // The schedule: attaches watermark copies to the target mixer as the settings place
    // them, then sets their volume and pan. An undecodable watermark shows the error box
    // "Can't Load File!" and schedules nothing.
    void scheduleWatermarks(ScheduleTarget target);
    // Every copy's volume := volume / 100.
    void setCopyVolume(double volume);
    // Every copy's volume := volume / 100 times the gain that puts the watermark's
    // integrated loudness `relativeLu` from source `path`'s. Without a measurable
    // loudness of either, a message and the volume setting alone.
    void setCopyLevelRelativeTo(const std::string& path, double relativeLu);
    // The source's loudness (LUFS) and the gain (dB) the last call found, if any.
    std::optional<double> sourceLoudness() const { return sourceLoudness_; }
    std::optional<double> copyGainDb() const { return copyGainDb_; }
    // Every copy's pan := pan / 10, or a fresh random table value / 10 per copy when
    // random pan is on.
    void setCopyPan(double pan);
    // Frees every copy and empties copies, copyOffsets and copyPans.
    void freeCopies();
    // The whole length of a stream in seconds; a negative value for a bad handle.
    double lengthInSeconds(audio::Handle channel) const;

    // --- Single file ---
    // Puts `path` and its copies on the preview mixer (see setPreviewMixer): previewed,
    // or sourceFailed after the error box when the source cannot be opened.
    RenderOutcome previewFile(const std::string& path);
    // Mixes `path` with its copies and encodes the mix into its output file, under a
    // temporary file that is put in place once complete. rendered, sourceFailed
    // (error box), outputFailed (reported) or cancelled.
    RenderOutcome renderFile(const std::string& path);
    // The same mix of `path` written to `output` (a merge's intermediate file, 44100 Hz
    // stereo WAV in merge mode), without naming or folder-per-source work. `output` must
    // not exist yet: nothing there is written over, nor a link there followed.
    RenderOutcome renderFileTo(const std::string& path, const std::string& output);

    // --- Merge ---
    // Lays `files` end to end on one mixer at the output rate and channels, the settings'
    // mergeGap seconds apart, with up to 3 s of silence after the last, and encodes them in the
    // output format. `names[i]` is the name file i goes by (shown while it is merged;
    // names[0] gives the output name: "_MERGED" in place of the suffix's first
    // occurrence, matching case). `justMerge`: the sources themselves are merged, and
    // the output is then renamed with "_MERGED" in place of the suffix, ignoring case,
    // never replacing a file (both names are recorded). Otherwise the files are
    // intermediates and are deleted after the merge. A file that cannot be opened is
    // reported and counts as no audio of no length.
    MergeOutcome mergeFiles(const std::vector<std::string>& files, const std::vector<std::string>& names,
                            bool justMerge);
    // The output path for source `path` with extension `ext`; in the folder-per-source
    // layout also makes the folder and the source copy and records them.
    std::string outputFile(const std::string& path, const std::string& ext);
    // The same path without touching the disk or the records.
    std::string outputName(const std::string& path, const std::string& ext) const;
    // The extension of the current output format ("wav" in merge mode).
    std::string outputExtension() const;
    // The format a render writes: the output format, or WAV for a merge's intermediates.
    OutputFormat renderFormat() const;

    // --- Run state ---
    // Clears cancelled and empties createdFiles and createdDirs (a run's start).
    void beginRun();
    bool cancelled() const { return cancelled_.load(); }
    // Safe from any thread; the render stops after its current block.
    void setCancelled(bool value) { cancelled_.store(value); }
    const std::vector<std::string>& createdFiles() const { return createdFiles_; }
    const std::vector<std::string>& createdDirs() const { return createdDirs_; }
    void recordCreatedFile(const std::string& path) { createdFiles_.push_back(path); }
    // Where outputs are written until complete; tests force the named fallback.
    void setTemporaryKind(TemporaryKind kind) { temporaryKind_ = kind; }

    // --- Mixers and render state ---
    audio::Handle renderMixer() const { return renderMixer_; }
    audio::Handle previewMixer() const { return previewMixer_; }
    // The preview player makes the playing mixer and hands it over before previewFile.
    void setPreviewMixer(audio::Handle mixer) { previewMixer_ = mixer; }
    // Frees the render mixer and then the preview mixer (0 afterwards).
    void freeMixers();
    audio::Handle sourceChannel() const { return sourceChannel_; }
    const audio::SharedBytes& watermarkData() const { return watermarkData_; }
    const std::vector<audio::Handle>& copies() const { return copies_; }
    const std::vector<std::uint64_t>& copyOffsets() const { return copyOffsets_; }
    // The pan each copy was last given, parallel to copies.
    const std::vector<float>& copyPans() const { return copyPans_; }
    double sourceLength() const { return sourceLength_; }
    // For callers that lay out their own mix (the merge) before scheduling onto it.
    void setSourceLength(double seconds) { sourceLength_ = seconds; }
    double watermarkLength() const { return watermarkLength_; }
    double watermarkEnd() const { return watermarkEnd_; }
    int outputRate() const { return outputRate_; }
    int outputChannels() const { return outputChannels_; }
    const std::string& mp3Options() const { return mp3Options_; }
    const std::string& oggOptions() const { return oggOptions_; }

private:
    // The error box of a file the audio library could not open or decode, with its error code.
    void showLoadError();
    // The start both share: a fresh render mixer, the previous source and copies freed,
    // `path` opened and its length taken. False after the error box when it cannot be opened.
    bool openSource(const std::string& path);
    // Source opened, attached and its copies scheduled on the render mixer.
    bool prepareRender(const std::string& path);
    // Whether the prepared mix can give a useful output: the source has audio, and the
    // output format can hold the mix's length. False after saying why.
    bool outputPossible(const std::string& path);
    // The seconds the prepared mix runs: the source's, or longer by a copy's tail.
    double mixSeconds() const;
    // Memory ran out while rendering into `output`: the file's handles are freed and the
    // output reported as failed.
    RenderOutcome outOfMemory(const std::string& output);
    // The prepared mix encoded into `output` in the run's format, with file progress, and
    // put in place there as `placement` says.
    RenderOutcome renderedTo(const std::string& path, const std::string& output, Placement placement);
    // The encoder of `format` with its options derived from the settings.
    std::pair<audio::EncoderFormat, std::string> encoderFor(OutputFormat format);
    // The render mixer's encoding into `output`, block by block, then put in place.
    // `progress` gets the mixer's position in seconds after every block.
    // `tags` go into the finished file before it is put in place.
    RenderOutcome encodeMix(const std::string& output, OutputFormat format,
                            const std::function<void(double seconds)>& progress, const audio::TrackTags& tags,
                            Placement placement = Placement::replace);
    // The tags of source `path` when the settings carry them (else none); damaged
    // tags become messages.
    audio::TrackTags sourceTags(const std::string& path);

    RenderSettings settings_;
    RenderFeedback& feedback_;
    std::mt19937 random_;

    audio::Handle sourceChannel_ = 0;
    audio::Handle renderMixer_ = 0;
    audio::Handle previewMixer_ = 0;
    audio::SharedBytes watermarkData_;
    // Held open over watermarkData_ so its decoded audio (and its version at the output
    // format) outlives each file's copies instead of being decoded again per file.
    audio::Handle watermarkProbe_ = 0;
    audio::SharedBytes probedWatermark_;
    std::vector<audio::Handle> copies_;
    std::vector<std::uint64_t> copyOffsets_;
    std::vector<float> copyPans_;
    double sourceLength_ = 0;
    const void* measuredWatermark_ = nullptr;  // the watermark data watermarkLoudness_ is of
    std::optional<double> watermarkLoudness_;
    std::optional<double> sourceLoudness_;
    std::optional<double> copyGainDb_;
    double watermarkLength_ = 0;
    double watermarkEnd_ = 0;
    int outputRate_ = 44100;
    int outputChannels_ = 2;
    std::string mp3Options_;
    std::string oggOptions_;
    std::vector<char> renderBuffer_ = std::vector<char>(renderBlockBytes);
    std::atomic<bool> cancelled_ {false};
    std::vector<std::string> createdFiles_;
    std::vector<std::string> createdDirs_;
    TemporaryKind temporaryKind_ = TemporaryKind::unnamed;
};

}  // namespace engine
