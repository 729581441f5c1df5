// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the encoder for a format and reads its option text ("-b N", "-q N").
#include "audio/encoder.h"

#include "audio/encoder_formats.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace audio::detail {
namespace {

// Only space and tab count, so a newline after the value stays in the text and later makes the
// number parse fail.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value after `flag` and at least one blank, or nothing when the text has another shape.
std::optional<std::string_view> valueAfter(std::string_view options, std::string_view flag) {
    std::string_view text = trimmed(options);
    // The flag needs a blank right behind it: " -b  192 " yields "192", while "-b192" yields
    // nothing.
    if (!text.starts_with(flag)) return std::nullopt;
    text.remove_prefix(flag.size());
    if (text.empty() || !isBlank(text.front())) return std::nullopt;
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    return text;
}

// "-b N" with N one of the offered bit rates in kbps.
std::optional<int> parseMp3BitRate(std::string_view options) {
    const auto value = valueAfter(options, "-b");
    if (!value) return std::nullopt;
    int kbps = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), kbps);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "128k"; a number too large for int is reported through ec.
    if (ec != std::errc {} || end != value->data() + value->size()) return std::nullopt;
    if (std::find(mp3Bitrates.begin(), mp3Bitrates.end(), kbps) == mp3Bitrates.end()) return std::nullopt;
    return kbps;
}

// "-q N" with N a plain decimal number from -1 to 10.
std::optional<double> parseOggQuality(std::string_view options) {
    const auto value = valueAfter(options, "-q");
    if (!value) return std::nullopt;
    double quality = 0;
    // The fixed format takes no exponent: "1e1" stops at the "e" and fails the end check below,
    // while "5.5" is read whole.
    const auto [end, ec]
        = std::from_chars(value->data(), value->data() + value->size(), quality, std::chars_format::fixed);
    if (ec != std::errc {} || end != value->data() + value->size()) return std::nullopt;
    // Stated as a negated range so that NaN, which from_chars can read from the text "nan", fails
    // both comparisons and is refused.
    if (!(quality >= minOggQuality && quality <= maxOggQuality)) return std::nullopt;
    return quality;
}

}  // namespace

bool validEncoderSettings(EncoderFormat format, std::string_view options, int rate, int channels) {
    // Rate and channel count are checked first and for every format, so good option text cannot
    // rescue a bad rate.
    if (rate < minRate || rate > maxRate || (channels != 1 && channels != 2)) return false;
    switch (format) {
    case EncoderFormat::wav:
    case EncoderFormat::aiff:
    case EncoderFormat::rf64:
        return true;
    case EncoderFormat::mp3:
        return parseMp3BitRate(options).has_value();
    case EncoderFormat::ogg:
        return parseOggQuality(options).has_value();
    }
    return false;
}

std::unique_ptr<Encoder> createEncoder(EncoderFormat format, std::string_view options, int rate, int channels,
                                       std::unique_ptr<Sink> sink, ErrorCode& error) {
    // Passing this check guarantees that the parsers called below return a value, which lets their
    // results be dereferenced untested. On refusal the sink is destroyed with the call, since it
    // was passed by value.
    if (!sink || !validEncoderSettings(format, options, rate, channels)) {
        error = ErrorCode::badArgument;
        return nullptr;
    }
    switch (format) {
    case EncoderFormat::wav:
    case EncoderFormat::aiff:
    case EncoderFormat::rf64:
        return createPcmEncoder(format, rate, channels, std::move(sink), error);
    case EncoderFormat::mp3:
        // The text is parsed a second time because validEncoderSettings() reports only yes or no,
        // not the number.
        return createMp3Encoder(*parseMp3BitRate(options), rate, channels, std::move(sink), error);
    case EncoderFormat::ogg:
        return createOggEncoder(*parseOggQuality(options), rate, channels, std::move(sink), error);
    }
    error = ErrorCode::badArgument;
    return nullptr;
}

}  // namespace audio::detail
