// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a catalogue between machines: which of N shards a source belongs to, by a
// hash of its path alone, so every host agrees whatever order it reads the list in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

struct Shard {
    int index = 1;  // 1 to count
    int count = 1;
    std::string text() const { return std::to_string(index) + "/" + std::to_string(count); }
};

// FNV-1a, 64 bits, over the bytes of `path` exactly as listed.
std::uint64_t pathHash(std::string_view path);

// True when `path` falls in `shard`: pathHash(path) % count == index - 1.
bool inShard(std::string_view path, const Shard& shard);

// The environment variable's value, or null; tests pass their own.
using Environment = std::function<const char*(const char*)>;

// "K/N" with 1 <= K <= N, or "auto" (see shardFromEnvironment). Empty error when it parsed.
std::optional<Shard> parseShard(const std::string& text, const Environment& env, std::string& error);

// The shard of a scheduler's task: a Slurm job array, of SLURM_ARRAY_TASK_COUNT shards,
// this task's being its place among the indexes SLURM_ARRAY_TASK_MIN to _MAX in steps of
// _STEP; else an indexed job (JOB_COMPLETION_INDEX from 0, of JOB_COMPLETIONS). Null with
// `error` when neither is set, a value is missing or not a whole number from 0 to
// INT_MAX, or the array cannot say which shard of how many this is: an array of one task
// (a task submitted again alone) or one whose tasks are not every index of its range.
std::optional<Shard> shardFromEnvironment(const Environment& env, std::string& error);

}  // namespace cli
