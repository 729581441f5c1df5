// SPDX-License-Identifier: GPL-3.0-or-later
// Shard membership and where a task's shard comes from.
#include "cli/shard.h"

#include <charconv>
#include <climits>

namespace cli {

namespace {

// Scheduler indexes and counts are small; anything past this is refused before the
// arithmetic on them could overflow.
constexpr long long largestEnvironmentNumber = INT_MAX;

std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The variable `name` as a whole number from 0 to largestEnvironmentNumber; null (and
// `error`) when unset or anything else.
std::optional<long long> numberFrom(const Environment& env, const char* name, std::string& error) {
    const char* value = env(name);
    if (!value) {
        error = std::string(name) + " is not set";
        return std::nullopt;
    }
    const auto number = wholeNumber(value);
    if (!number || *number < 0 || *number > largestEnvironmentNumber) {
        error = std::string(name) + " is not a whole number from 0 to " + std::to_string(largestEnvironmentNumber)
            + ": '" + value + "'";
        return std::nullopt;
    }
    return number;
}

std::optional<Shard> checked(long long index, long long count, const std::string& source, std::string& error) {
    if (count < 1 || count > 1'000'000 || index < 1 || index > count) {
        error = source + " gives shard " + std::to_string(index) + " of " + std::to_string(count)
            + ", not one from 1 to the count";
        return std::nullopt;
    }
    return Shard {static_cast<int>(index), static_cast<int>(count)};
}

// The shard of a Slurm array task, from the geometry of the whole array. Slurm gives every
// task the array's lowest and highest index, its step (1 for a list of indexes) and its
// number of tasks; a task submitted again on its own sees an array of one.
std::optional<Shard> slurmArrayShard(const Environment& env, std::string& error) {
    const auto id = numberFrom(env, "SLURM_ARRAY_TASK_ID", error);
    if (!id) return std::nullopt;
    const auto min = numberFrom(env, "SLURM_ARRAY_TASK_MIN", error);
    if (!min) return std::nullopt;
    const auto max = numberFrom(env, "SLURM_ARRAY_TASK_MAX", error);
    if (!max) return std::nullopt;
    const auto step = numberFrom(env, "SLURM_ARRAY_TASK_STEP", error);
    if (!step) return std::nullopt;
    const auto count = numberFrom(env, "SLURM_ARRAY_TASK_COUNT", error);
    if (!count) return std::nullopt;
    const std::string again = ": submit the whole array again (finished tasks skip what exists), or give --shard K/N";
    if (*count == 1) {
        error = "--shard auto: task " + std::to_string(*id)
            + " is a job array of its own, which cannot tell which shard of how many it is" + again;
        return std::nullopt;
    }
    const std::string indexes
        = std::to_string(*min) + " to " + std::to_string(*max) + " in steps of " + std::to_string(*step);
    if (*step < 1 || *min > *max || *id < *min || *id > *max || (*id - *min) % *step != 0) {
        error = "--shard auto: SLURM_ARRAY_TASK_ID " + std::to_string(*id) + " is not one of the array's indexes ("
            + indexes + ")";
        return std::nullopt;
    }
    if ((*max - *min) / *step + 1 != *count) {
        error = "--shard auto: the job array's " + std::to_string(*count) + " tasks are not every index from " + indexes
            + ", as when some of its tasks are submitted again" + again;
        return std::nullopt;
    }
    return checked((*id - *min) / *step + 1, *count, "the Slurm job array", error);
}

}  // namespace

std::uint64_t pathHash(std::string_view path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool inShard(std::string_view path, const Shard& shard) {
    return pathHash(path) % static_cast<std::uint64_t>(shard.count) == static_cast<std::uint64_t>(shard.index - 1);
}

std::optional<Shard> parseShard(const std::string& text, const Environment& env, std::string& error) {
    if (text == "auto") return shardFromEnvironment(env, error);
    const std::size_t slash = text.find('/');
    const auto index = wholeNumber(std::string_view(text).substr(0, slash));
    const auto count
        = slash == std::string::npos ? std::nullopt : wholeNumber(std::string_view(text).substr(slash + 1));
    if (!index || !count) {
        error = "--shard takes K/N or auto, not '" + text + "'";
        return std::nullopt;
    }
    return checked(*index, *count, "--shard " + text, error);
}

std::optional<Shard> shardFromEnvironment(const Environment& env, std::string& error) {
    if (env("SLURM_ARRAY_TASK_ID")) return slurmArrayShard(env, error);
    if (env("JOB_COMPLETION_INDEX")) {
        const auto index = numberFrom(env, "JOB_COMPLETION_INDEX", error);
        if (!index) return std::nullopt;
        const auto count = numberFrom(env, "JOB_COMPLETIONS", error);
        if (!count) return std::nullopt;
        return checked(*index + 1, *count, "the indexed job", error);
    }
    error = "--shard auto needs SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX in the environment";
    return std::nullopt;
}

}  // namespace cli
