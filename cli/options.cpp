// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing and checking the command line's arguments: one function per group of options,
// each option's check and help text made from the ranges and lists the window offers.
#include "cli/options.h"

#include "cli/copy_shape_options.h"
#include "cli/manifest.h"
#include "cli/option_checks.h"
#include "cli/output_options.h"
#include "cli/placement_options.h"
#include "cli/preset.h"
#include "cli/watermark_options.h"

#include "engine/file_types.h"
#include "engine/setting_lists.h"
#include "settings/text_helpers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<std::string_view, engine::OutputFormat>, 4> formatNames {{
    {"wav", engine::OutputFormat::wav},
    {"mp3", engine::OutputFormat::mp3},
    {"ogg", engine::OutputFormat::ogg},
    {"aiff", engine::OutputFormat::aiff},
}};

// "a, b, c or d" (with `separator` ", ") or "a b c or d" (with " ").
std::string listed(const std::vector<std::string>& words, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : separator;
        text += words[i];
    }
    return text;
}

// The accepted extensions, ".wav" and so on.
std::vector<std::string> extensions() { return {engine::acceptedExtensions.begin(), engine::acceptedExtensions.end()}; }

// The values a list offers on the command line: the item text before its first blank.
template <std::size_t N> std::vector<std::string> listValues(const std::array<std::string_view, N>& items) {
    std::vector<std::string> values;
    for (const std::string_view item : items)
        values.push_back(settings::beforeFirst(item, " "));
    return values;
}

// The item a command-line value stands for; the parse has checked that there is one.
template <std::size_t N> std::string listItem(const std::string& value, const std::array<std::string_view, N>& items) {
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](std::string_view text) { return settings::beforeFirst(text, " ") == value; });
    return item == items.end() ? std::string() : std::string(*item);
}

// One of `choices`, in any letter case; the value becomes the choice's own spelling.
CLI::Validator oneOf(const std::vector<std::string>& choices, const std::string& separator) {
    return CLI::Validator(
        [choices, separator](std::string& text) -> std::string {
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (std::find(choices.begin(), choices.end(), lower) != choices.end()) {
                text = lower;
                return {};
            }
            return "takes " + listed(choices, separator) + ", not '" + text + "'";
        },
        "");
}

// "--every: takes ..." as CLI11 words it reads "--every takes ..." as this program always said.
std::string errorText(const CLI::Error& error) {
    std::string text = error.what();
    if (dynamic_cast<const CLI::ValidationError*>(&error)) {
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos) text.erase(colon, 1);
    }
    return text;
}

// The last --preset of the arguments, found before the full parse; an error text when
// it has no value.
std::string presetOption(int argc, const char* const* argv, std::string& preset) {
    CLI::App scan;
    scan.allow_extras();
    scan.set_help_flag();
    scan.add_option("--preset", preset)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    try {
        scan.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return errorText(error);
    }
    return {};
}

// Takes one listed source: other types, folders and repeats go to `skipped`.
void takeFile(const std::string& arg, Options& options, std::set<std::string>& taken) {
    auto reject = [&](const std::string& why) {
        options.skipped.push_back(arg + ": " + why);
        options.rejected.emplace_back(arg, why);
    };
    std::error_code ec;
    const fs::file_status status = fs::status(arg, ec);
    if (fs::is_directory(status)) {
        reject("is a folder");
    } else if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A pipe or a device would block or never end.
        reject("not a regular file");
    } else if (!engine::validFileType(arg)) {
        reject("not a " + listed(extensions(), ", ") + " file");
    } else {
        // Sources are kept as absolute paths so every output name has a folder.
        const std::string full = fs::absolute(arg, ec).lexically_normal().string();
        if (!taken.insert(full).second)
            reject("listed twice");
        else
            options.files.push_back(full);
    }
}

// The sources of this shard: the arguments, then the manifest's entries, as they stream in.
std::string takeFiles(const std::vector<std::string>& arguments, Options& options) {
    std::set<std::string> taken;
    auto take = [&](const std::string& listed) {
        if (options.shard && !inShard(listed, *options.shard))
            ++options.otherShards;
        else
            takeFile(listed, options, taken);
    };
    for (const std::string& arg : arguments)
        take(arg);
    if (!options.manifest) return {};
    return readManifestFile(*options.manifest, options.nullSeparated ? '\0' : '\n', take);
}

// The list and format options, read as the command line spells them and mapped onto the
// settings' items once the parse has checked them.
struct FormatChoices {
    std::string format;  // "wav", "mp3", "ogg" or "aiff"
    int channels = 2;    // 2 or 1
    std::string rate;    // "44100"
    std::string mp3;     // "128"
    std::string ogg;     // "3"
};

std::string formatName(engine::OutputFormat format) {
    for (const auto& [name, value] : formatNames)
        if (value == format) return std::string(name);
    return "wav";
}

// Where the settings come from: a preset.
void addSettingsSources(CLI::App& app, std::string& preset) {
    app.add_option("--preset", preset,
                   "every stored setting from a preset (.wp) or settings.ini; the options here override them")
        ->type_name("FILE");
}

// Where outputs go and what they are called.
void addLocationOptions(CLI::App& app, engine::RenderSettings& s) {
    app.add_option_function<std::string>(
           "-o,--output-dir",
           [&s](const std::string& dir) {
               s.sameDirectory = false;
               s.outputDirectory = dir;
           },
           "outputs go to DIR (default: beside each source)")
        ->type_name("DIR");
    app.add_flag("--folder-per-file", s.folderPerFile,
                 "one folder per source inside DIR, named from the source's file name up to its first dot, holding "
                 "its output and a copy of the source (needs --output-dir)")
        ->disable_flag_override();
    app.add_option("-s,--suffix", s.suffix, "output suffix (default " + s.suffix + ")")->type_name("TEXT");
}

// How loud the copies are and where they sit.
void addLevelOptions(CLI::App& app, engine::RenderSettings& s) {
    const engine::RenderSettings defaults;
    app.add_option("--volume", s.volume,
                   rangeText(engine::volumeRange) + ", 100 is unity" + defaultText(defaults.volume))
        ->type_name("N")
        ->check(wholeNumberIn(engine::volumeRange));
    app.add_option("--pan", s.pan,
                   "from " + std::to_string(engine::panRange.min) + " (left) to " + std::to_string(engine::panRange.max)
                       + " (right)" + defaultText(defaults.pan))
        ->type_name("N")
        ->check(wholeNumberIn(engine::panRange));
    app.add_flag("--random-pan", s.randomPan, "a random pan from the table for each copy")->disable_flag_override();
}

// The output's format, channels, rate and encoder settings, the values the lists offer.
void addFormatOptions(CLI::App& app, FormatChoices& c) {
    std::vector<std::string> formats;
    for (const auto& [name, value] : formatNames)
        formats.emplace_back(name);
    const auto rates = listValues(engine::sampleRateItems);
    const auto bitrates = listValues(engine::mp3BitrateItems);
    const auto qualities = listValues(engine::oggQualityItems);
    app.add_option("-f,--format", c.format,
                   listed(formats, ", ") + " (default " + formatName(engine::RenderSettings {}.outputFormat) + ")")
        ->type_name("FMT")
        ->transform(oneOf(formats, ", "));
    app.add_option("--channels", c.channels, "2 or 1 (default 2)")->type_name("N")->check(wholeNumberIn({1, 2}));
    app.add_option("--rate", c.rate, listed(rates, " ") + " (default " + c.rate + ")")
        ->type_name("HZ")
        ->transform(oneOf(rates, " "));
    app.add_option("--mp3-bitrate", c.mp3, listed(bitrates, " ") + " (default " + c.mp3 + ")")
        ->type_name("KBPS")
        ->transform(oneOf(bitrates, " "));
    app.add_option("--ogg-quality", c.ogg, "quality " + listed(qualities, " ") + " (default " + c.ogg + ")")
        ->type_name("Q")
        ->transform(oneOf(qualities, " "));
}

// How the run goes: workers, one merged file, existing outputs.
void addRunOptions(CLI::App& app, Options& o) {
    app.add_option("-j,--jobs", o.jobs, "files rendered at once (default: the number of cores)")
        ->type_name("N")
        ->check(wholeNumberIn({1, 256}));
    app.add_option_function<int>(
           "--merge",
           [&o](int gap) {
               o.settings.merge = true;
               o.settings.mergeGap = gap;
           },
           "join every source into one file, GAP seconds (" + rangeText(engine::mergeGapRange)
               + ") apart; with --no-watermark the sources are joined as they are")
        ->type_name("GAP")
        ->check(wholeNumberIn(engine::mergeGapRange));
    app.add_flag("--skip-existing", o.skipExisting, "pass over sources whose output already exists")
        ->disable_flag_override();
}

// Catalogue runs: sources from a manifest, a shard of them, a report.
void addCatalogueOptions(CLI::App& app, Options& o, std::string& shard) {
    app.add_option("--manifest", o.manifest,
                   "more sources, one path per line (relative to the working folder); - reads standard input")
        ->type_name("FILE");
    app.add_flag("--null", o.nullSeparated, "the manifest's paths end with NUL (find -print0), not a line end")
        ->disable_flag_override();
    app.add_option("--shard", shard,
                   "render only shard K of N: the sources whose FNV-1a 64-bit hash of the path as listed, modulo N, "
                   "is K-1. auto: from the whole Slurm job array, K the place of SLURM_ARRAY_TASK_ID among "
                   "SLURM_ARRAY_TASK_MIN to _MAX in steps of _STEP and N its SLURM_ARRAY_TASK_COUNT (an array of "
                   "one task is refused), else JOB_COMPLETION_INDEX (from 0) of JOB_COMPLETIONS")
        ->type_name("K/N|auto");
    app.add_option("--report", o.report,
                   "write a JSON Lines report: one line per source as it ends, then a summary line")
        ->type_name("FILE");
}

// Options that ask for two opposite things are refused rather than one of them ignored;
// the first such pair, in words, or the empty text.
std::string contradiction(const CLI::App& app, const Options& o, bool sharded) {
    const engine::RenderSettings& s = o.settings;
    if (app.count("--once") && !s.insertWatermark)
        return "--once places one copy, --no-watermark none: give one of them";
    if (app.count("--pan") && app.count("--random-pan"))
        return "--pan sets one pan, --random-pan a random one per copy: give one of them";
    if (s.folderPerFile && s.sameDirectory) return "--folder-per-file needs --output-dir";
    // One merged file cannot be split between tasks, nor reported per source.
    if (s.merge && (o.report || sharded)) return "--merge makes one file: it takes neither --shard nor --report";
    if (o.nullSeparated && !o.manifest) return "--null needs --manifest";
    return copyShapeProblem(app, s);
}

// The checked choices onto the settings' items.
void applyFormatChoices(const FormatChoices& c, engine::RenderSettings& s) {
    s.channelsIndex = c.channels == 1 ? 1 : 0;
    s.outputFormat = std::find_if(formatNames.begin(), formatNames.end(), [&](const auto& f) {
                         return f.first == c.format;
                     })->second;
    s.sampleRateText = listItem(c.rate, engine::sampleRateItems);
    s.mp3BitrateText = listItem(c.mp3, engine::mp3BitrateItems);
    s.oggQualityText = listItem(c.ogg, engine::oggQualityItems);
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::string types;
    for (const std::string_view ext : engine::acceptedExtensions)
        types += (types.empty() ? "" : " ") + std::string(ext);
    CLI::App app("Stamps a watermark onto each audio file (" + types + ").", "sonoglyph-cli");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("sonoglyph-cli ") + SONOGLYPH_VERSION, "print the version and exit");
    app.footer("Exit status:\n"
               "  0    every file rendered, or skipped because its output exists or it is the earlier output\n"
               "       of a listed source (which renders again)\n"
               "  1    some source could not be opened, some output not written, or some source passed over\n"
               "       (not audio, a folder, listed twice, or its output would replace a file the run reads or\n"
               "       another source's output, in any case where the folder ignores case); each reported\n"
               "  2    a settings error (reported; also a --report naming a file the run reads or writes);\n"
               "       nothing rendered and nothing created\n"
               "  3    not enough memory (for the watermark, a file, the merge or the run; reported):\n"
               "       finished outputs kept\n"
               "  128+N  stopped by signal N (130 Ctrl+C, 129 SIGHUP, 143 SIGTERM): unfinished outputs removed,\n"
               "       finished ones kept and listed");

    // A preset's values come first, so that every option given here overrides them.
    std::string preset;
    if (const std::string error = presetOption(argc, argv, preset); !error.empty()) {
        result.error = error;
        return result;
    }
    if (!preset.empty()) {
        if (std::string error = readPreset(preset, o); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
        o.preset = preset;
    }

    FormatChoices choices {.format = formatName(o.settings.outputFormat),
                           .channels = o.settings.channelsIndex == 1 ? 1 : 2,
                           .rate = settings::beforeFirst(o.settings.sampleRateText, " "),
                           .mp3 = settings::beforeFirst(o.settings.mp3BitrateText, " "),
                           .ogg = settings::beforeFirst(o.settings.oggQualityText, " ")};
    std::string shard;
    std::vector<std::string> arguments;
    WatermarkChoices watermarks;
    addSettingsSources(app, preset);
    addWatermarkOptions(app, watermarks, o.settings);
    addLocationOptions(app, o.settings);
    PlacementChoices placement;
    addPlacementOptions(app, o.settings, placement);
    addLevelOptions(app, o.settings);
    addFormatOptions(app, choices);
    addRunOptions(app, o);
    addCatalogueOptions(app, o, shard);
    addOutputOptions(app, o.settings);
    addCopyShapeOptions(app, o.settings);
    app.add_flag("-q,--quiet", o.quiet, "no progress bar and no summary")->disable_flag_override();
    app.add_option("FILE", arguments, "audio files to stamp; after -- even names that start with -")
        ->option_text("...");

    const std::vector<std::string> args = withLimitValuesAttached(argc, argv);
    std::vector<const char*> attached;
    for (const std::string& arg : args)
        attached.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(attached.size()), attached.data());
    } catch (const CLI::CallForHelp&) {
        result.output = app.help();
        return result;
    } catch (const CLI::CallForVersion& version) {
        result.output = std::string(version.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        result.error = errorText(error);
        return result;
    }

    result.error = applyPlacementChoices(placement, o.settings);
    if (!result.error.empty()) return result;
    result.error = contradiction(app, o, !shard.empty());
    if (!result.error.empty()) return result;
    if (!shard.empty()) {
        o.shard = parseShard(
            shard, [](const char* name) { return std::getenv(name); }, result.error);
        if (!o.shard) return result;
    }
    applyFormatChoices(choices, o.settings);
    result.error = applyWatermarkChoices(watermarks, o.settings);
    if (!result.error.empty()) return result;
    result.error = takeFiles(arguments, o);
    return result;
}

std::vector<std::string> otherReadsOf(const Options& options) {
    std::vector<std::string> reads;
    if (options.manifest && *options.manifest != "-") reads.push_back(*options.manifest);
    if (options.preset) reads.push_back(*options.preset);
    return reads;
}

}  // namespace cli
