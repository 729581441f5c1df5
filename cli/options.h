// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's options: the render settings value and the command line's own
// values, parsed and checked.
#pragma once

#include "cli/shard.h"
#include "engine/render_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Options {
    engine::RenderSettings settings;       // the preset's values, then the options'
    int jobs = 1;                          // files rendered at once
    bool skipExisting = false;             // pass over sources whose output exists
    bool quiet = false;                    // no progress bar and no summary
    std::optional<std::string> manifest;   // more sources listed in a file, "-" for standard input
    bool nullSeparated = false;            // the manifest's entries end with NUL, not a line end
    std::optional<Shard> shard;            // render only the listed sources of this shard
    std::optional<std::string> report;     // JSON Lines report file
    std::optional<std::string> preset;     // the preset the settings came from
    std::size_t otherShards = 0;           // listed sources that belong to other shards
    std::vector<std::string> files;        // accepted sources, in argument order, then the manifest's
    std::vector<std::string> skipped;      // "<argument>: <why>" for every argument passed over
    std::vector<std::string> presetNotes;  // "preset <file>: <key> (<why>)" for each stored setting not taken
    std::vector<std::pair<std::string, std::string>> rejected;  // each source passed over and why
};

struct ParseResult {
    Options options;
    std::string error;   // empty when the arguments parsed
    std::string output;  // the --help or --version text: print it and exit with 0
};

// Parses argv. An unknown option, a missing or malformed value or a value out of range
// gives `error` (the caller exits with status 2). Files of other types, folders and
// duplicates go to `skipped` with the reason.
ParseResult parseOptions(int argc, const char* const* argv);

// The files a run of `options` reads besides its sources and the watermark: the manifest
// (unless it is standard input) and the preset. None of them is ever written.
std::vector<std::string> otherReadsOf(const Options& options);

}  // namespace cli
