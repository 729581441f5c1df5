// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo copies on the beat follow over a source: typed, tagged, or detected once per
// file and remembered, so the render, the preview and the waveform strip share one finding.
#pragma once

#include "engine/copy_schedule.h"
#include "engine/render_settings.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// The tempo for copies on the beat over the source at `path`: the typed BPM, else the
// source's tempo tag, else the beats detected in its audio (the first beat found is beat 1
// of bar 1). A typed or tagged tempo puts beat 1 at 0 s and decodes nothing. Nothing when
// onBeat is off, or no tempo can be found (no tag, no beats: silence, or audio that
// cannot be decoded), or once `stop` is set during a detection. Safe from any thread.
// Throws std::bad_alloc when memory runs out.
std::optional<Tempo> sourceTempo(const RenderSettings& settings, const std::string& path,
                                 const std::atomic<bool>* stop = nullptr);

// Whether sourceTempo would answer for `path` without decoding it: off the beat, with a
// typed tempo or a tempo tag, or when a detection of this version of the file is
// remembered. Reads the tag, nothing more.
bool tempoAtHand(const RenderSettings& settings, const std::string& path);

// The typed tempo, when copies go on the beat and a valid one is typed (beat 1 at 0 s).
std::optional<Tempo> typedTempo(const RenderSettings& settings);

// How a tempo is shown: "128.0 BPM, detected".
std::string tempoText(const Tempo& tempo);

// The beats detected in the source at `path`, fitted to a grid. Each file (by path, size
// and modification time) is decoded once per process, its finding (none included)
// remembered for every later call from any thread; a call while another thread decodes the
// same file waits for that finding (or its own `stop`).
std::optional<Tempo> detectedTempo(const std::string& path, const std::atomic<bool>* stop = nullptr);
// How many files this process has begun to decode for their beat.
std::size_t tempoDetections();

// The note a source gets when copies on the beat found no tempo and fell back to seconds:
// "<path>: no tempo found; copies every N s from M s".
std::string noTempoNote(const RenderSettings& settings, const std::string& path);

}  // namespace engine
