// The render engine: the render state of one render context and the operations on it
// (watermark schedule, single-file render, output naming). No widgets: settings are
// read through RenderSettings when needed, the user is reached through RenderFeedback.
//
// One Engine per render context; different Engines may run on different threads at
// once. Everything but setcancelled() is called from the Engine's own thread.
#pragma once

#include "audio/audio.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

// The mixer a schedule goes onto (the invisible "add watermarks" button's Tag).
enum class ScheduleTarget { render = 0, preview = 1 };

// How one makepreview() call ended.
enum class RenderOutcome {
    previewed,     // preview mode: source and copies are on previewmixer
    rendered,      // the output is complete under its final name
    sourceFailed,  // the source could not be opened; nothing written or recorded
    outputFailed,  // the output could not be written; reported, nothing recorded
    cancelled,     // stopped at a block; the partial file is closed and recorded
};

inline constexpr std::size_t renderBlockBytes = 10000;
inline constexpr const char* defaultSuffix = "_WATERMARKED";

class Engine {
public:
    // Seeds the random pan generator from the clock.
    Engine(RenderSettings& settings, RenderFeedback& feedback);
    // Seeds it with `seed`, so tests and repeatable runs get the same pans.
    Engine(RenderSettings& settings, RenderFeedback& feedback, std::uint32_t seed);
    // Frees every handle the engine still holds.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Derived settings ---
    // outputchannels := 1 for the channel list's "mono" item, else 2.
    void deriveOutputChannels();
    // outputrate := the number before the first blank of the rate text (44100 when
    // that is no rate a mixer can take).
    void deriveOutputRate();
    // mp3options := "-b " + the bit-rate text before its first blank; returns it.
    const std::string& deriveMp3Options();
    // oggoptions := "-q " + the quality text before its first blank; returns it.
    const std::string& deriveOggOptions();

    // --- Watermark ---
    // The two checks of a load: "Please choose a watermark file" for an empty name,
    // "Can't find watermark file: <name>" for a missing file; false after the message.
    bool checkwatermarkfile(const std::string& fajl);
    // Reads the whole file into watermarkdata. False (watermarkdata empty) with a
    // "cannot read" message when it cannot be read.
    bool readwatermarkfile(const std::string& fajl);
    // checkwatermarkfile, then readwatermarkfile.
    bool loadwatermarkfile(const std::string& fajl);
    // The schedule: attaches watermark copies to the target mixer as the settings place
    // them, then sets their volume and pan. An undecodable watermark shows the error box
    // "Can't Load File!" and schedules nothing.
    void addwatermarks(ScheduleTarget target);
    // Every copy's volume := vol / 100.
    void setwatermarkvolume(double vol);
    // Every copy's pan := pan / 10, or a fresh random table value / 10 per copy when
    // random pan is on.
    void setwatermarkpan(double pan);
    // Frees every copy and empties watermarkchannels and watermarkoffsets.
    void destroychannels();
    // The whole length of a stream in seconds; a negative value for a bad handle.
    double channellength(audio::Handle chan) const;

    // --- Single file ---
    // Builds the mix of `audiofile` and its copies: on previewmixer (preview true), or on
    // a fresh render mixer that is encoded and pumped dry (preview false). The output is
    // written under a temporary name and renamed into place once complete.
    RenderOutcome makepreview(const std::string& audiofile, bool preview);
    // The output path for source `fajl` with extension `ext`; in the folder-per-source
    // layout also makes the folder and the source copy and records them.
    std::string outputfile(const std::string& fajl, const std::string& ext);
    // The same path without touching the disk or the records.
    std::string outputname(const std::string& fajl, const std::string& ext) const;
    // The extension of the current output format ("wav" in merge mode).
    std::string outputextension() const;

    // --- Run state ---
    // Clears cancelled and empties createdfiles and createddirs (a run's start).
    void beginrun();
    bool cancelled() const { return cancelled_.load(); }
    // Safe from any thread; the render stops after its current block.
    void setcancelled(bool value) { cancelled_.store(value); }
    const std::vector<std::string>& createdfiles() const { return createdfiles_; }
    const std::vector<std::string>& createddirs() const { return createddirs_; }
    void recordcreatedfile(const std::string& path) { createdfiles_.push_back(path); }

    // --- Mixers and render state ---
    audio::Handle rendermixer() const { return rendermixer_; }
    audio::Handle previewmixer() const { return previewmixer_; }
    // The preview player makes the playing mixer and hands it over before makepreview.
    void setpreviewmixer(audio::Handle mixer) { previewmixer_ = mixer; }
    // Frees the render mixer and then the preview mixer (0 afterwards).
    void freemixers();
    audio::Handle sourcechannel() const { return sourcechannel_; }
    audio::Handle watermarkchannel() const { return watermarkchannel_; }
    const audio::SharedBytes& watermarkdata() const { return watermarkdata_; }
    const std::vector<audio::Handle>& watermarkchannels() const { return watermarkchannels_; }
    const std::vector<std::uint64_t>& watermarkoffsets() const { return watermarkoffsets_; }
    // The pan each copy was last given, parallel to watermarkchannels.
    const std::vector<float>& watermarkpans() const { return watermarkpans_; }
    double sourcelength() const { return sourcelength_; }
    // For callers that lay out their own mix (the merge) before scheduling onto it.
    void setsourcelength(double seconds) { sourcelength_ = seconds; }
    double watermarklength() const { return watermarklength_; }
    double watermarkend() const { return watermarkend_; }
    int outputrate() const { return outputrate_; }
    int outputchannels() const { return outputchannels_; }
    const std::string& mp3options() const { return mp3options_; }
    const std::string& oggoptions() const { return oggoptions_; }

private:
    RenderSettings& settings_;
    RenderFeedback& feedback_;
    std::mt19937 random_;

    audio::Handle sourcechannel_ = 0;
    audio::Handle rendermixer_ = 0;
    audio::Handle previewmixer_ = 0;
    audio::Handle watermarkchannel_ = 0;
    audio::SharedBytes watermarkdata_;
    std::vector<audio::Handle> watermarkchannels_;
    std::vector<std::uint64_t> watermarkoffsets_;
    std::vector<float> watermarkpans_;
    double sourcelength_ = 0;
    double watermarklength_ = 0;
    double watermarkend_ = 0;
    int outputrate_ = 44100;
    int outputchannels_ = 2;
    std::string mp3options_;
    std::string oggoptions_;
    std::vector<char> renderbuffer_ = std::vector<char>(renderBlockBytes);
    std::atomic<bool> cancelled_ {false};
    std::vector<std::string> createdfiles_;
    std::vector<std::string> createddirs_;
};

}  // namespace engine
