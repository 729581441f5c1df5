// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of one render share: its settings, the user's feedback, the cancel flag
// and the record of the files and folders it made; and the words and numbers they all use.
#pragma once

#include "audio/audio.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// How one preview, render or merge ended.
enum class RenderOutcome {
    previewed,     // preview mode: source and copies are on the preview mixer
    rendered,      // the output is complete under its final name
    sourceFailed,  // the source could not be opened; nothing written or recorded
    outputFailed,  // the output could not be written; reported, nothing recorded
    cancelled,     // stopped at a block; nothing of the output left
    cutShort,      // stopped at a block and kept, as asked: a complete, shorter file in place, recorded
};

// part / whole as a percentage, rounded halves to even; 0 for NaN, held inside int
// because a near-zero whole makes it astronomically large.
int percentOf(double part, double whole);

// What went wrong in the audio library, in words: "not audio or an unsupported format",
// "the file cannot be created or written", ...
std::string audioErrorText(audio::ErrorCode code);

// Why the audio library's last call on this thread could not open a file: the system's
// reason when it gave one ("Permission denied"), else audioErrorText of its error code.
std::string openFailureText();

// Throws std::bad_alloc when the audio library's last call on this thread failed for
// lack of memory, so that such a failure ends the work it was part of as any allocation
// that fails does, and is told as that, not as a damaged file.
void throwIfOutOfMemory();

// The whole length of a stream in seconds; a negative value for a bad handle.
double lengthInSeconds(audio::Handle channel);

// One per worker: the file render, the copies, the naming and the encoder of that worker
// all read and record through it. Everything but setCancelled() is called from the
// worker's own thread.
class RenderContext {
public:
    RenderContext(RenderSettings settings, RenderFeedback& feedback)
        : settings_(std::move(settings)), feedback_(feedback) { }
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The settings every later call of the render reads, until replaced.
    const RenderSettings& settings() const { return settings_; }
    void setSettings(RenderSettings settings) { settings_ = std::move(settings); }
    RenderFeedback& feedback() const { return feedback_; }
    // The error box of a file the audio library could not open or decode, with its error code.
    void showLoadError() const;

    // Clears cancelled and keepCutShort and empties createdFiles and createdDirs (a run's start).
    void beginRun();
    bool cancelled() const { return cancelled_.load(); }
    // Safe from any thread: the render stops after its current block.
    void setCancelled(bool value) { cancelled_.store(value); }
    // The flag itself, for long work that checks it on its own (finding a source's beat).
    const std::atomic<bool>& cancelFlag() const { return cancelled_; }
    // Whether an output stopped by cancel is finished and kept as far as it got, rather
    // than dropped. Safe from any thread; set it before setCancelled(true).
    bool keepCutShort() const { return keepCutShort_.load(); }
    void setKeepCutShort(bool value) { keepCutShort_.store(value); }
    // What the render made, in the order made, for a clean-up.
    const std::vector<std::string>& createdFiles() const { return createdFiles_; }
    const std::vector<std::string>& createdDirs() const { return createdDirs_; }
    void recordCreatedFile(const std::string& path) { createdFiles_.push_back(path); }
    void recordCreatedDir(const std::string& path) { createdDirs_.push_back(path); }

private:
    RenderSettings settings_;
    RenderFeedback& feedback_;
    std::atomic<bool> cancelled_ {false};
    std::atomic<bool> keepCutShort_ {false};
    std::vector<std::string> createdFiles_;
    std::vector<std::string> createdDirs_;
};

}  // namespace engine
