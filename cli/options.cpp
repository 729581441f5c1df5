// Parsing and checking the command line's arguments.
#include "cli/options.h"

#include "engine/file_types.h"
#include "engine/setting_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;

std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The list item whose text starts with `value` and a blank (or is exactly `value`).
template <std::size_t N>
std::optional<std::string> listItem(const std::string& value, const std::array<std::string_view, N>& items) {
    for (const std::string_view item : items) {
        if (item == value || item.starts_with(value + " ")) return std::string(item);
    }
    return std::nullopt;
}

}  // namespace

std::string usage() {
    return "Usage: sonoglyph-cli [OPTIONS] FILE...\n"
           "Stamps a watermark onto each audio file (.wav .aiff .aif .mp3 .ogg).\n\n"
           "  -w, --watermark FILE     watermark file (required)\n"
           "  -o, --output-dir DIR     outputs go to DIR (default: beside each source)\n"
           "      --folder-per-file    one folder per source inside DIR\n"
           "  -s, --suffix TEXT        output suffix (default _WATERMARKED)\n"
           "      --at SEC             first insertion, whole seconds (default 1)\n"
           "      --every SEC          repeat interval, 1 to 3600 (default 3)\n"
           "      --once               insert one copy only\n"
           "      --no-watermark       schedule no copies\n"
           "      --keep-length        keep only copies that end by the source's end\n"
           "      --volume N           0 to 500, 100 is unity (default 100)\n"
           "      --pan N              -10 to 10 (default 0)\n"
           "      --random-pan         a random pan from the table for each copy\n"
           "  -f, --format FMT         wav, mp3, ogg or aiff (default wav)\n"
           "      --channels N         2 or 1 (default 2)\n"
           "      --rate HZ            48000 44100 32000 22050 16000 11025 8000 (default 44100)\n"
           "      --mp3-bitrate KBPS   320 256 192 160 128 96 80 64 48 32 (default 128)\n"
           "      --ogg-quality Q      -1 0 2 3 4 5 6 7 8 9 10 (default 3)\n"
           "  -j, --jobs N             files rendered at once (default: the number of cores)\n"
           "      --skip-existing      pass over sources whose output already exists\n"
           "  -q, --quiet              no progress bar and no summary\n"
           "  -h, --help               this text\n";
}

ParseResult parseOptions(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            arguments.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        auto number = [&](int low, int high, int& into) -> std::string {
            const auto text = value();
            if (!text) return arg + " needs a value";
            const auto n = wholeNumber(*text);
            if (!n || *n < low || *n > high)
                return arg + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)
                    + ", not '" + *text + "'";
            into = *n;
            return {};
        };
        auto flag = [&](bool& into) -> std::string {
            if (inlineValue) return arg + " takes no value";
            into = true;
            return {};
        };
        std::string error;
        if (arg == "-w" || arg == "--watermark") {
            const auto v = value();
            if (!v)
                error = arg + " needs a value";
            else
                o.watermark = *v;
        } else if (arg == "-o" || arg == "--output-dir") {
            const auto v = value();
            if (!v)
                error = arg + " needs a value";
            else
                o.outputDir = *v;
        } else if (arg == "-s" || arg == "--suffix") {
            const auto v = value();
            if (!v)
                error = arg + " needs a value";
            else
                o.suffix = *v;
        } else if (arg == "--at") {
            // Negative insertion times become 0, as in the window; no upper bound.
            error = number(INT32_MIN, INT32_MAX, o.at);
            o.at = std::max(0, o.at);
        } else if (arg == "--every") {
            error = number(1, 3600, o.every);
        } else if (arg == "--volume") {
            error = number(0, 500, o.volume);
        } else if (arg == "--pan") {
            error = number(-10, 10, o.pan);
        } else if (arg == "-j" || arg == "--jobs") {
            error = number(1, 256, o.jobs);
        } else if (arg == "--channels") {
            int channels = 2;
            error = number(1, 2, channels);
            o.channelsIndex = channels == 1 ? 1 : 0;
        } else if (arg == "-f" || arg == "--format") {
            const auto v = value();
            const std::string f = v ? lower(*v) : "";
            if (f == "wav")
                o.format = engine::OutputFormat::wav;
            else if (f == "mp3")
                o.format = engine::OutputFormat::mp3;
            else if (f == "ogg")
                o.format = engine::OutputFormat::ogg;
            else if (f == "aiff")
                o.format = engine::OutputFormat::aiff;
            else
                error = arg + " takes wav, mp3, ogg or aiff";
        } else if (arg == "--rate" || arg == "--mp3-bitrate" || arg == "--ogg-quality") {
            const auto v = value();
            std::optional<std::string> item;
            if (v && !v->empty() && v->find(' ') == std::string::npos) {
                item = arg == "--rate"       ? listItem(*v, engine::sampleRateItems)
                    : arg == "--mp3-bitrate" ? listItem(*v, engine::mp3BitrateItems)
                                             : listItem(*v, engine::oggQualityItems);
            }
            if (!item)
                error = arg
                    + (arg == "--rate"              ? " takes 48000 44100 32000 22050 16000 11025 or 8000"
                           : arg == "--mp3-bitrate" ? " takes 320 256 192 160 128 96 80 64 48 or 32"
                                                    : " takes -1 0 2 3 4 5 6 7 8 9 or 10");
            else if (arg == "--rate")
                o.rateText = *item;
            else if (arg == "--mp3-bitrate")
                o.mp3Text = *item;
            else
                o.oggText = *item;
        } else if (arg == "--folder-per-file") {
            error = flag(o.folderPerFile);
        } else if (arg == "--once") {
            error = flag(o.once);
        } else if (arg == "--no-watermark") {
            error = flag(o.noWatermark);
        } else if (arg == "--keep-length") {
            error = flag(o.keepLength);
        } else if (arg == "--random-pan") {
            error = flag(o.randomPan);
        } else if (arg == "--skip-existing") {
            error = flag(o.skipExisting);
        } else if (arg == "-q" || arg == "--quiet") {
            error = flag(o.quiet);
        } else if (arg == "-h" || arg == "--help") {
            error = flag(o.help);
        } else if (arg == "--merge" || arg == "--preset") {
            error = arg + " is not available in this version";
        } else {
            error = "unknown option " + arg + " (see --help)";
        }
        if (!error.empty()) return fail(error);
    }
    if (o.folderPerFile && !o.outputDir) return fail("--folder-per-file needs --output-dir");

    std::set<std::string> listed;
    for (const std::string& arg : arguments) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            o.skipped.push_back(arg + ": is a folder");
        } else if (!engine::validFileType(arg)) {
            o.skipped.push_back(arg + ": not a .wav, .aiff, .aif, .mp3 or .ogg file");
        } else {
            // Sources are kept as absolute paths so every output name has a folder.
            const std::string full = fs::absolute(arg, ec).lexically_normal().string();
            if (!listed.insert(full).second)
                o.skipped.push_back(arg + ": listed twice");
            else
                o.files.push_back(full);
        }
    }
    return result;
}

}  // namespace cli
