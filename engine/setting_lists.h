// The items of the output-format lists, exactly as the user sees them. The engine
// derives its values from these texts; the window shows them and the command line
// maps its numbers onto them and lists them in its help, so all agree on one list.
// The bit rates are the encoder's own, spelled out at compile time.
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

// The items selected at first start.
inline constexpr int defaultChannelIndex = 0;     // "stereo"
inline constexpr int defaultSampleRateIndex = 1;  // "44100 hz"
inline constexpr int defaultMp3BitrateIndex = 4;  // "128 kbps"
inline constexpr int defaultOggQualityIndex = 3;  // "3 (default quality)"

}  // namespace engine
