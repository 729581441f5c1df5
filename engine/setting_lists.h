// The items of the output-format lists, exactly as the user sees them. The engine
// derives its values from these texts; the window shows them and the command line
// maps its numbers onto them, so all three agree on one list.
#pragma once

#include <array>
#include <string_view>

namespace engine {

inline constexpr std::array<std::string_view, 2> channelItems {"stereo", "mono"};
inline constexpr std::array<std::string_view, 7> sampleRateItems {"48000 hz", "44100 hz", "32000 hz", "22050 hz",
                                                                  "16000 hz", "11025 hz", "8000 hz"};
inline constexpr std::array<std::string_view, 10> mp3BitrateItems {
    "320 kbps", "256 kbps", "192 kbps", "160 kbps", "128 kbps", "96 kbps", "80 kbps", "64 kbps", "48 kbps", "32 kbps"};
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
