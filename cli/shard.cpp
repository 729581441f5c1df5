// SPDX-License-Identifier: GPL-3.0-or-later
// Shard membership and where a task's shard comes from.
#include "cli/shard.h"

#include <charconv>

namespace cli {

namespace {

std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The variable `name` as a whole number; `fallback` when unset, null (and `error`) when malformed.
std::optional<long long> numberFrom(const Environment& env, const char* name, std::optional<long long> fallback,
                                    std::string& error) {
    const char* value = env(name);
    if (!value) {
        if (!fallback) error = std::string(name) + " is not set";
        return fallback;
    }
    const auto number = wholeNumber(value);
    if (!number) error = std::string(name) + " is not a whole number: '" + value + "'";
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
    if (env("SLURM_ARRAY_TASK_ID")) {
        const auto id = numberFrom(env, "SLURM_ARRAY_TASK_ID", std::nullopt, error);
        const auto count = numberFrom(env, "SLURM_ARRAY_TASK_COUNT", std::nullopt, error);
        const auto min = numberFrom(env, "SLURM_ARRAY_TASK_MIN", 1, error);
        const auto step = numberFrom(env, "SLURM_ARRAY_TASK_STEP", 1, error);
        if (!id || !count || !min || !step) return std::nullopt;
        if (*step < 1 || (*id - *min) % *step != 0) {
            error = "SLURM_ARRAY_TASK_ID " + std::to_string(*id) + " is not on the array's steps";
            return std::nullopt;
        }
        return checked((*id - *min) / *step + 1, *count, "the Slurm job array", error);
    }
    if (env("JOB_COMPLETION_INDEX")) {
        const auto index = numberFrom(env, "JOB_COMPLETION_INDEX", std::nullopt, error);
        const auto count = numberFrom(env, "JOB_COMPLETIONS", std::nullopt, error);
        if (!index || !count) return std::nullopt;
        return checked(*index + 1, *count, "the indexed job", error);
    }
    error = "--shard auto needs SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX in the environment";
    return std::nullopt;
}

}  // namespace cli
