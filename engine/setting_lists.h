// SPDX-License-Identifier: GPL-3.0-or-later
// The ranges and lists of the render settings, beside their value (render_settings.h):
// the window's controls, the command line's checks and help, the preset loader and the
// engine all take them from here. The list items are exactly as the user sees them; the
// engine derives its values from these texts. The bit rates are the encoder's own,
// spelled out at compile time.
#pragma once

#include "audio/audio.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {

namespace detail {

// Texts "<number><unit>" kept in fixed buffers, so string views into them are constants.
template <std::size_t N> struct NumberTexts {
    std::array<std::array<char, 16>, N> chars {};
    std::array<std::size_t, N> sizes {};
};

template <std::size_t N>
constexpr NumberTexts<N> numberTexts(const std::array<int, N>& numbers, std::string_view unit) {
    NumberTexts<N> texts;
    for (std::size_t i = 0; i < N; ++i) {
        char digits[12] {};
        std::size_t count = 0;
        for (int n = numbers[i]; n > 0 || count == 0; n /= 10)
            digits[count++] = static_cast<char>('0' + n % 10);
        std::size_t size = 0;
        while (count > 0)
            texts.chars[i][size++] = digits[--count];
        for (const char c : unit)
            texts.chars[i][size++] = c;
        texts.sizes[i] = size;
    }
    return texts;
}

template <std::size_t N> constexpr std::array<std::string_view, N> views(const NumberTexts<N>& texts) {
    std::array<std::string_view, N> result {};
    for (std::size_t i = 0; i < N; ++i)
        result[i] = std::string_view(texts.chars[i].data(), texts.sizes[i]);
    return result;
}

inline constexpr auto mp3BitrateTexts = numberTexts(audio::mp3Bitrates, " kbps");

}  // namespace detail

inline constexpr std::array<std::string_view, 2> channelItems {"stereo", "mono"};
inline constexpr std::array<std::string_view, 7> sampleRateItems {"48000 hz", "44100 hz", "32000 hz", "22050 hz",
                                                                  "16000 hz", "11025 hz", "8000 hz"};
// "320 kbps" to "32 kbps".
inline constexpr std::array<std::string_view, audio::mp3Bitrates.size()> mp3BitrateItems
    = detail::views(detail::mp3BitrateTexts);
// Eleven items: there is no quality 1.
inline constexpr std::array<std::string_view, 11> oggQualityItems {
    "-1 (very low quality)", "0", "2", "3 (default quality)", "4", "5", "6", "7", "8", "9", "10 (very high quality)"};

// The output suffix at first start, and in place of an empty one.
inline constexpr std::string_view defaultSuffix = "_WATERMARKED";

// The file types taken as sources and watermarks, by extension in lower case.
inline constexpr std::array<std::string_view, 5> acceptedExtensions {".wav", ".aiff", ".aif", ".mp3", ".ogg"};

// A whole-number setting's range, both ends included.
struct IntRange {
    int min;
    int max;
    constexpr bool contains(int value) const { return value >= min && value <= max; }
    constexpr int clamp(int value) const { return value < min ? min : value > max ? max : value; }
};

inline constexpr int minInsertAt = 0;                     // the first copy's start has no upper bound
inline constexpr IntRange repeatIntervalRange {1, 3600};  // seconds
inline constexpr IntRange volumeRange {0, 500};           // percent, 100 unity
inline constexpr IntRange panRange {-10, 10};             // left to right
inline constexpr IntRange mergeGapRange {0, 20};          // seconds

// The limiter's true-peak ceiling in dBTP, and the watermark's loudness relative to each
// source's in LU: the values they take, in a preset as on the command line (NaN is neither).
inline constexpr int minCeiling = -60;  // up to just under 0
inline constexpr int minTagLevel = -60;
inline constexpr int maxTagLevel = 20;
constexpr bool validCeiling(double db) { return db >= minCeiling && db < 0; }
constexpr bool validTagLevel(double lu) { return lu >= minTagLevel && lu <= maxTagLevel; }
// Placement on the beat and varied placement.
inline constexpr IntRange barsRange {1, 1024};  // bars from one copy to the next
inline constexpr IntRange fromBarRange {1, 100000};
inline constexpr IntRange jitterRange {0, 3600};  // seconds, or bars on the beat
inline constexpr double minBpm = 20;
inline constexpr double maxBpm = 400;
constexpr bool validBpm(double bpm) { return bpm >= minBpm && bpm <= maxBpm; }
// A watermark's own gain in dB, the music's ducking under a copy in dB, and how far a copy's
// gain from the music's loudness around it may move from the whole track's.
constexpr bool validWatermarkGain(double db) { return db >= -60 && db <= 20; }
inline constexpr int maxDuckDb = 60;          // above 0
inline constexpr int maxPerCopyRangeDb = 40;  // from 0
constexpr bool validDuck(double db) { return db > 0 && db <= maxDuckDb; }
constexpr bool validPerCopyRange(double db) { return db >= 0 && db <= maxPerCopyRangeDb; }
inline constexpr IntRange fadeRange {0, 10000};      // ms
inline constexpr IntRange duckRampRange {0, 10000};  // ms
// How many watermark files a source's copies take turns from.
inline constexpr int maxWatermarkFiles = 16;

// The ceiling of a limiter asked for without one.
inline constexpr double defaultCeiling = -1.0;

// The items selected at first start.
inline constexpr int defaultChannelIndex = 0;     // "stereo"
inline constexpr int defaultSampleRateIndex = 1;  // "44100 hz"
inline constexpr int defaultMp3BitrateIndex = 4;  // "128 kbps"
inline constexpr int defaultOggQualityIndex = 3;  // "3 (default quality)"

}  // namespace engine
