// SPDX-License-Identifier: GPL-3.0-or-later
// One source previewed or rendered: the source opened and checked, its mix prepared with
// the watermark's copies, then played on the preview mixer or encoded into its output.
//
// One FileRender per worker; different ones may run on different threads at once.
// Everything but context().setCancelled() is called from the FileRender's own thread.
#pragma once

#include "audio/audio.h"
#include "engine/mix_encoder.h"
#include "engine/output_naming.h"
#include "engine/render_context.h"
#include "engine/watermark_copies.h"

#include <cstdint>
#include <string>

namespace engine {

// Whether 16-bit PCM of `frames` frames of `channels` channels, with room for its header,
// passes the 4 GiB that the 32-bit size fields of WAV and AIFF can count.
bool pcmTooLarge(std::uint64_t frames, int channels);
// Why `format` cannot hold `seconds` of 16-bit audio at `rate` Hz and `channels`: "too long
// for WAV (over 4 GiB); use MP3 or OGG" for a WAV or AIFF past pcmTooLarge; else empty.
std::string lengthLimitProblem(OutputFormat format, double seconds, int rate, int channels);

// `stream`, opened from `path`, when it holds the frames its header claims; else it is
// freed for a fresh stream of `path` whose length is where its data really ends (0 when
// that cannot be opened). A header may claim far more than the file holds. The stream
// returned is at its start.
audio::Handle withRealLength(audio::Handle stream, const std::string& path);

// The output channels the settings ask for: 1 for the channel list's "mono" item, else 2.
int outputChannelsOf(const RenderSettings& settings);
// The output rate the settings ask for: the number before the first blank of the rate
// text, 44100 when that is no rate a mixer can take.
int outputRateOf(const RenderSettings& settings);

class FileRender {
public:
    // Seeds the random pan generator from the clock.
    FileRender(RenderSettings settings, RenderFeedback& feedback);
    // Seeds it with `seed`, so tests and repeatable runs get the same pans.
    FileRender(RenderSettings settings, RenderFeedback& feedback, std::uint32_t seed);
    // Frees every handle it still holds.
    ~FileRender();
    FileRender(const FileRender&) = delete;
    FileRender& operator=(const FileRender&) = delete;

    // The parts: the shared state, the watermark and its copies, the output names, the encoder.
    RenderContext& context() { return context_; }
    const RenderContext& context() const { return context_; }
    WatermarkCopies& watermark() { return watermark_; }
    const WatermarkCopies& watermark() const { return watermark_; }
    OutputNaming& naming() { return naming_; }
    const OutputNaming& naming() const { return naming_; }
    MixEncoder& encoder() { return encoder_; }

    // The settings every later call reads, until replaced (those of its context).
    const RenderSettings& settings() const { return context_.settings(); }
    void setSettings(RenderSettings settings) { context_.setSettings(std::move(settings)); }

    // outputChannels := outputChannelsOf(the settings).
    void deriveOutputChannels();
    // outputRate := outputRateOf(the settings).
    void deriveOutputRate();
    int outputRate() const { return outputRate_; }
    int outputChannels() const { return outputChannels_; }

    // Puts `path` and its copies on the preview mixer (see setPreviewMixer) at the level
    // and under the limiter a render gives them: previewed, or sourceFailed after the
    // error box when the source cannot be opened, or after the message "not enough memory
    // to preview <path>" (the mixer then plays silence).
    RenderOutcome previewFile(const std::string& path);
    // Mixes `path` with its copies and encodes the mix into its output file, under a
    // temporary file that is put in place once complete. rendered, sourceFailed
    // (error box), outputFailed (reported; also when memory ran out, see ranOutOfMemory)
    // or cancelled.
    RenderOutcome renderFile(const std::string& path);
    // The same mix of `path` written to `output` (a merge's intermediate file, 44100 Hz
    // stereo RF64 without tags in merge mode), without naming or folder-per-source work.
    // `output` must not exist yet: nothing there is written over, nor a link there followed.
    RenderOutcome renderFileTo(const std::string& path, const std::string& output);

    // "<path>: no watermark copy fits (<length> s, first copy at <time> s)" when the last
    // render of `path` placed no copy though one was asked for; else empty.
    std::string noCopyNote(const std::string& path) const;
    // Whether the last renderFile or renderFileTo failed because memory ran out.
    bool ranOutOfMemory() const { return ranOutOfMemory_; }

    audio::Handle renderMixer() const { return renderMixer_; }
    audio::Handle previewMixer() const { return previewMixer_; }
    // The preview player makes the playing mixer and hands it over before previewFile.
    void setPreviewMixer(audio::Handle mixer) { previewMixer_ = mixer; }
    // Frees the render mixer and then the preview mixer (0 afterwards).
    void freeMixers();
    // Moves the preview so that its source reads on from `fraction` of its length (0 is
    // the start, 1 the end; below 0 counts as 0), and its copies with it (see
    // WatermarkCopies::followSeek), the mixer held meanwhile so that everything moves on
    // the same sample even while it plays. False, with nothing moved, when no source is open.
    bool seekPreview(double fraction);
    audio::Handle sourceChannel() const { return sourceChannel_; }
    // The open source's length in seconds (never 0: an empty one counts as 1e-14).
    double sourceLength() const { return sourceLength_; }

private:
    // The start both share: a fresh render mixer, the previous source and copies freed,
    // `path` opened and its length taken. False after the error box when it cannot be opened.
    bool openSource(const std::string& path);
    // Source opened, attached and its copies scheduled on the render mixer.
    bool prepareRender(const std::string& path);
    // The copies of `path` at the settings' tag level, faded, the source ducked under them,
    // and `mixer` under their limiter.
    void applyLevels(audio::Handle mixer, const std::string& path);
    // Whether the prepared mix can give a useful output: the source has audio, and the
    // output format can hold the mix's length. False after saying why.
    bool outputPossible(const std::string& path);
    // The seconds the prepared mix runs: the source's, or longer by a copy's tail.
    double mixSeconds() const;
    // Memory ran out while rendering into `output`: the file's handles are freed and the
    // output reported as failed.
    RenderOutcome outOfMemory(const std::string& output);
    // Why the source's part of the mix ended before the length planned for it (it shrank
    // while it was read), or empty when it was read whole.
    std::string sourceShortfall(const std::string& path) const;
    // The prepared mix encoded into `output` in the run's format, with file progress, and
    // put in place there as `placement` says.
    RenderOutcome renderedTo(const std::string& path, const std::string& output, Placement placement);

    RenderContext context_;
    WatermarkCopies watermark_;
    OutputNaming naming_;
    MixEncoder encoder_;
    audio::Handle sourceChannel_ = 0;
    audio::Handle renderMixer_ = 0;
    audio::Handle previewMixer_ = 0;
    double sourceLength_ = 0;
    std::uint64_t plannedSourceBytes_ = 0;  // the source's length when the render was planned
    int outputRate_ = 44100;
    int outputChannels_ = 2;
    bool ranOutOfMemory_ = false;
};

}  // namespace engine
