// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue runs: shard membership and where a task's shard comes from, manifests, and
// the built program with a manifest, shards, a report and a resumed run.
#include "cli/manifest.h"
#include "cli/shard.h"

#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Tasks that run apart from one another each work out membership from the path itself, so they
// agree only while all of them compute the same number. That is why exact values are pinned here,
// not just an even spread.
TEST(Shard, HashIsFnv1a64OfThePathBytes) {
    // Published FNV-1a 64 test vectors: a change here moves sources between shards.
    EXPECT_EQ(cli::pathHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(cli::pathHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(cli::pathHash("foobar"), 0x85944171f73967e8ull);
}

// Asks inShard about each k from 1 to count for a path and demands exactly one yes. With none, a
// source would be left out of the whole array; with two, two tasks would render it.
TEST(Shard, EverySourceFallsInExactlyOneShard) {
    for (const int count : {1, 3, 4, 7}) {
        std::vector<int> perShard(count);
        for (int i = 0; i < 1000; ++i) {
            // The track number makes all 1000 paths distinct, while i % 37 puts them in 37
            // folders, so that many share a long beginning and differ in a few characters near the
            // end.
            const std::string path = "/music/album " + std::to_string(i % 37) + "/track" + std::to_string(i) + ".wav";
            int owners = 0;
            // Shards are numbered from 1 and the vector from 0, hence the k - 1.
            for (int k = 1; k <= count; ++k)
                if (cli::inShard(path, {k, count})) ++owners, ++perShard[k - 1];
            EXPECT_EQ(owners, 1) << path;
        }
        // The bound is half an even share, in whole numbers: for 7 shards 1000 / 7 / 2 is 142 / 2
        // = 71, so a shard must own at least 72 of the paths.
        for (const int n : perShard)
            EXPECT_GT(n, 1000 / count / 2) << "shards of " << count << " are far from even";
    }
}

// Gives parseShard a made-up environment, so that variables set on the machine running the tests
// play no part. The map moves into the closure, and the pointers handed out point into it: they
// hold while that closure lives, which for a temporary argument is to the end of the statement. An
// unset name gives null, as getenv does.
cli::Environment environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

// What Slurm sets for task `id` of an array with indexes `min` to `max` in steps of `step`
// and `count` tasks.
std::map<std::string, std::string> slurm(int id, int min, int max, int step, int count) {
    return {{"SLURM_ARRAY_TASK_ID", std::to_string(id)},
            {"SLURM_ARRAY_TASK_MIN", std::to_string(min)},
            {"SLURM_ARRAY_TASK_MAX", std::to_string(max)},
            {"SLURM_ARRAY_TASK_STEP", std::to_string(step)},
            {"SLURM_ARRAY_TASK_COUNT", std::to_string(count)}};
}

// Takes the map by value, so the change is made to a copy and the caller's map stays as it was. A
// name not yet in the map is added.
std::map<std::string, std::string> withValue(std::map<std::string, std::string> env, const std::string& name,
                                             const std::string& value) {
    env[name] = value;
    return env;
}

TEST(Shard, ParsesKOfNAndTheSchedulersEnvironment) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> env;
        std::string expected;  // "K/N", or a piece of the error
    };
    // An array's shard is the position of its index. slurm(6, 0, 9, 3, 4) has indexes 0, 3, 6 and
    // 9, so task 6 is number (6 - 0) / 3 + 1 = 3, giving 3/4. The range must also account for the
    // task count: 1 to 7 in steps of 1 is 7 indexes, so a count of 3 shows that some are absent,
    // and the case expects an error.
    for (const Case& c : std::vector<Case> {
             {"2/5", {}, "2/5"},
             {"1/1", {}, "1/1"},
             {"0/5", {}, "not one from 1"},
             {"6/5", {}, "not one from 1"},
             {"2", {}, "takes K/N or auto"},
             {"a/b", {}, "takes K/N or auto"},
             {"2/5x", {}, "takes K/N or auto"},
             // Slurm arrays as Slurm describes them to each task: --array=1-4, 0-3 and 0-9:3.
             {"auto", slurm(1, 1, 4, 1, 4), "1/4"},
             {"auto", slurm(3, 0, 3, 1, 4), "4/4"},
             {"auto", slurm(0, 0, 9, 3, 4), "1/4"},
             {"auto", slurm(6, 0, 9, 3, 4), "3/4"},
             {"auto", slurm(9, 0, 9, 3, 4), "4/4"},
             // A task submitted again alone (--array=5), or a few of them (--array=1,3,7 or 2,4,6),
             // cannot know the whole array's shards.
             {"auto", slurm(5, 5, 5, 1, 1), "is a job array of its own"},
             {"auto", slurm(3, 1, 7, 1, 3), "are not every index from 1 to 7 in steps of 1"},
             {"auto", slurm(4, 2, 6, 1, 3), "are not every index from 2 to 6 in steps of 1"},
             {"auto", slurm(4, 0, 9, 3, 4), "is not one of the array's indexes"},
             {"auto", slurm(12, 0, 9, 3, 4), "is not one of the array's indexes"},
             {"auto",
              {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
              "SLURM_ARRAY_TASK_MIN is not set"},
             {"auto", withValue(slurm(1, 1, 4, 1, 4), "SLURM_ARRAY_TASK_ID", "x"), "not a whole number"},
             {"auto", withValue(slurm(1, 1, 4, 1, 4), "SLURM_ARRAY_TASK_MIN", "-3"), "not a whole number from 0"},
             // Values past any index are refused before arithmetic on them can overflow.
             {"auto", withValue(slurm(1, 1, 4, 1, 4), "SLURM_ARRAY_TASK_ID", "9223372036854775807"),
              "SLURM_ARRAY_TASK_ID is not a whole number from 0 to 2147483647"},
             {"auto", withValue(slurm(1, 1, 4, 1, 4), "SLURM_ARRAY_TASK_MIN", "99999999999999999999"),
              "SLURM_ARRAY_TASK_MIN is not a whole number from 0"},
             {"auto",
              {{"JOB_COMPLETION_INDEX", "9223372036854775807"}, {"JOB_COMPLETIONS", "3"}},
              "JOB_COMPLETION_INDEX is not a whole number from 0"},
             // Indexed jobs count from 0; Slurm wins when both are set.
             {"auto", {{"JOB_COMPLETION_INDEX", "0"}, {"JOB_COMPLETIONS", "3"}}, "1/3"},
             {"auto", {{"JOB_COMPLETION_INDEX", "2"}, {"JOB_COMPLETIONS", "3"}}, "3/3"},
             {"auto", {{"JOB_COMPLETION_INDEX", "2"}}, "JOB_COMPLETIONS is not set"},
             {"auto",
              {{"JOB_COMPLETION_INDEX", "0"},
               {"JOB_COMPLETIONS", "3"},
               {"SLURM_ARRAY_TASK_ID", "2"},
               {"SLURM_ARRAY_TASK_MIN", "1"},
               {"SLURM_ARRAY_TASK_MAX", "2"},
               {"SLURM_ARRAY_TASK_STEP", "1"},
               {"SLURM_ARRAY_TASK_COUNT", "2"}},
              "2/2"},
             {"auto", {}, "needs SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX"},
         }) {
        std::string error;
        const auto shard = cli::parseShard(c.text, environment(c.env), error);
        // The outcome picks the branch, and expected serves both. If a shard comes back where an
        // error was due, the comparison fails, since a text such as 1/1 equals none of the error
        // pieces in the table.
        if (shard)
            EXPECT_EQ(shard->text(), c.expected) << c.text;
        else
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << ": " << error;
    }
}

// Collects what readManifest hands to its callback, in order. The returned text is the error,
// empty on success, and it is checked in here, so callers can compare the entries alone; use
// readError for input that should be refused.
std::vector<std::string> entries(const std::string& text, char separator) {
    std::istringstream in(text);
    std::vector<std::string> found;
    EXPECT_EQ(cli::readManifest(in, separator, [&](const std::string& e) { found.push_back(e); }), "");
    return found;
}

TEST(Manifest, LinesOrNulSeparatedEntriesSkippingEmptyOnes) {
    using V = std::vector<std::string>;
    // Three rules in one input: the blank line gives no entry, the '\r' before a line end is not
    // part of the name, and the last line counts although no '\n' follows it.
    EXPECT_EQ(entries("a.wav\n\nb c.wav\r\nlast.wav", '\n'), (V {"a.wav", "b c.wav", "last.wav"}));
    // The length of 15 is needed because the text holds NULs: built from the literal alone, the
    // string would stop at the first one. With NUL as the separator a newline is an ordinary
    // character of a name, and the two NULs at the end enclose an empty entry, which is skipped.
    EXPECT_EQ(entries(std::string("a\nb.wav\0c.wav\0\0", 15), '\0'), (V {"a\nb.wav", "c.wav"}));
    EXPECT_EQ(entries("", '\n'), V {});
}

// The counterpart of entries for input that should fail: it drops whatever was read and returns
// the error text for the caller to compare.
std::string readError(const std::string& text, char separator) {
    std::istringstream in(text);
    return cli::readManifest(in, separator, [](const std::string&) {});
}

// No entry is held longer than a path can be: a file without separators (or /dev/zero)
// is refused at its first overlong entry instead of filling memory; the longest path
// there can be still passes, with or without a '\r' before its line end.
TEST(Manifest, AnEntryLongerThanAPathIsRefused) {
    // Exactly at the limit, so this is accepted, and one more character takes an entry over it.
    // Working from the constant keeps the test right on systems with another limit.
    const std::string longest(cli::longestManifestEntry, 'a');
    using V = std::vector<std::string>;
    // With its '\r' the first line is one byte over the limit before the '\n' shows that this byte
    // does not count. Refusing at that byte would turn away a path that fits.
    EXPECT_EQ(entries(longest + "\r\nb.wav\n", '\n'), (V {longest, "b.wav"}));
    EXPECT_EQ(entries(longest, '\n'), V {longest});
    EXPECT_EQ(entries(std::string("x\0", 2) + longest + std::string("\0", 1), '\0'), (V {"x", longest}));
    // In all four the first entry is good and the second is too long, so the message must say
    // entry 2. They differ in how the long one ends: at a newline, at "\r\n", at the end of the
    // input, and with a '\r' in a NUL-separated list.
    const struct {
        std::string text;
        char separator;
    } refused[] = {
        {"a.wav\n" + longest + "a\nb.wav\n", '\n'},
        {"a.wav\n" + longest + "a\r\n", '\n'},
        {"a.wav\n" + longest + "aa", '\n'},
        {"a.wav" + std::string("\0", 1) + longest + "a\r", '\0'},
    };
    for (const auto& c : refused)
        EXPECT_EQ(readError(c.text, c.separator),
                  "entry 2 is longer than the system's path limit (" + std::to_string(cli::longestManifestEntry)
                      + " bytes)")
            << c.text.size();
    // /dev/zero has no end and no newline, so the call returns only because the limit stops it.
    std::vector<std::string> taken;
    EXPECT_NE(cli::readManifestFile("/dev/zero", '\n', [&](const std::string& e) { taken.push_back(e); })
                  .find("cannot read manifest /dev/zero: entry 1 is longer"),
              std::string::npos);
    // What was read before the refusal must not reach the callback as a cut-off entry, which would
    // name a path that is not in the list.
    EXPECT_TRUE(taken.empty());
}

TEST(Manifest, AMissingFileOrAFolderIsAnError) {
    TempDir dir;
    const auto ignore = [](const std::string&) {};
    EXPECT_NE(cli::readManifestFile(dir / "none.txt", '\n', ignore).find("cannot read manifest"), std::string::npos);
    // On Linux a folder can be opened for reading and fails only when read, so it needs a check of
    // its own to be told from an empty list.
    EXPECT_NE(cli::readManifestFile(dir.path(), '\n', ignore).find("is a folder"), std::string::npos);
}

// --- The built program ---

std::string quoted(const std::string& text) {
    // Inside single quotes the shell takes every character as it stands, except the single quote.
    // That one is written by closing the quotes, adding an escaped quote and opening them again:
    // it's becomes 'it'\''s'.
    std::string q = "'";
    for (const char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program through a shell, which lets a test redirect standard input, and reads its
// report back as JSON. The twelve sources are also the lines of list.txt in the same order, and
// their paths are the keys by which lengths and the report are looked up.
struct CatalogueRun : ::testing::Test {
    TempDir dir;
    std::vector<std::string> sources;
    std::map<std::string, double> lengths;
    void SetUp() override {
        ASSERT_TRUE(testing_support::writeTone(dir / "wm.wav", 0.2, 44100, 1, 1000));
        fs::create_directories(dir / "in");
        // The stream closes when SetUp returns, so the whole list is on disk before a test body
        // starts the program.
        std::ofstream manifest(dir / "list.txt");
        for (int i = 0; i < 12; ++i) {
            sources.push_back((dir / "in" / ("t" + std::to_string(i) + ".wav")).string());
            // Lengths run from 0.5 s for t0 to 1.6 s for t11. With a first copy at 1 s, t5 lies on
            // the boundary at 1.0 s and gets none, and t6 at 1.1 s is the first to get one.
            lengths[sources.back()] = 0.5 + 0.1 * i;
            ASSERT_TRUE(testing_support::writeTone(sources.back(), lengths[sources.back()], 44100, 1));
            manifest << sources.back() << "\n";
        }
    }
    // With the fixture's watermark unless `watermark` names another.
    int cli(const std::string& args, const std::string& watermark = {}) {
        // The arguments reach the shell as they are, so callers quote paths themselves and can add
        // a redirection. They come after --every 1, which lets a test give its own interval later
        // on the line. The log is appended to, so it gathers the output of all runs in a test.
        const std::string command = std::string(SONOGLYPH_CLI) + " -w "
            + quoted(watermark.empty() ? (dir / "wm.wav").string() : watermark) + " --every 1 -q " + args + " >>"
            + quoted(dir / "log.txt") + " 2>&1";
        // system returns a wait status, not an exit status, and WEXITSTATUS means something only
        // after a normal exit. The -1 for other endings cannot equal an exit status a test
        // expects.
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The report's source lines by source, and its summary.
    std::map<std::string, nlohmann::json> report(const fs::path& path, nlohmann::json& summary) {
        std::map<std::string, nlohmann::json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // A line that is not complete JSON makes parse throw, which fails the test.
            const auto json = nlohmann::json::parse(line);
            if (json.contains("summary"))
                summary = json["summary"];
            else
                EXPECT_TRUE(lines.emplace(json["source"], json).second) << "listed twice: " << line;
        }
        return lines;
    }
};

TEST_F(CatalogueRun, ShardsOfAManifestRenderEverySourceOnceAndReportIt) {
    // Shared by the three runs: a failed insert shows a source rendered by two shards, and the
    // comparison after the loop finds a source that none of them took.
    std::set<std::string> rendered;
    for (int k = 1; k <= 3; ++k) {
        const std::string out = dir / ("out" + std::to_string(k));
        const std::string reportFile = dir / ("r" + std::to_string(k) + ".jsonl");
        EXPECT_EQ(cli("-o " + out + " --manifest " + quoted(dir / "list.txt") + " --shard " + std::to_string(k)
                      + "/3 --report " + reportFile),
                  0)
            << std::ifstream(dir / "log.txt").rdbuf();
        nlohmann::json summary;
        for (const auto& [source, line] : report(reportFile, summary)) {
            if (line["status"] != "rendered") continue;
            EXPECT_TRUE(rendered.insert(source).second) << source;
            EXPECT_TRUE(fs::exists(line["output"].get<std::string>()));
            EXPECT_EQ(line["output_bytes"], fs::file_size(line["output"].get<std::string>()));
            // The first copy goes in at 1 s: none on the shorter sources.
            const double seconds = line["source_seconds"].get<double>();
            EXPECT_NEAR(seconds, lengths.at(source), 0.001);
            EXPECT_EQ(line["copies_placed"].get<int>() > 0, seconds > 1.0) << source;
            EXPECT_GE(line["wall_ms"].get<long long>(), 0);
        }
        EXPECT_EQ(summary["shard"], std::to_string(k) + "/3");
        EXPECT_EQ(summary["interrupted"], false);
    }
    EXPECT_EQ(rendered, std::set<std::string>(sources.begin(), sources.end()));
}

TEST_F(CatalogueRun, ResumeRendersOnlyWhatIsMissingAndReportsTheRest) {
    const std::string list = quoted(dir / "list.txt");
    // The folder and a notes.txt that is never created are added to the twelve good sources, to be
    // passed over and reported with a reason.
    std::ofstream(dir / "list.txt", std::ios::app) << (dir / "in").string() << "\n"
                                                   << (dir / "notes.txt").string() << "\n";
    // Only a settings error is ruled out here, since arguments that are passed over may still
    // affect the exit status. Without -o the outputs land beside their sources.
    ASSERT_NE(cli("--manifest " + list + " --report " + quoted(dir / "first.jsonl")), 2);
    const std::string gone = dir / "in" / "t3_WATERMARKED.wav";
    // Taken before the second run, so that the comparison below shows whether t4's output was
    // written again or left alone.
    const auto kept = fs::last_write_time(dir / "in" / "t4_WATERMARKED.wav");
    fs::remove(gone);
    // NUL-separated from standard input this time: the same sources.
    std::ofstream(dir / "list0") << std::string(sources[3] + '\0' + sources[4] + '\0');
    ASSERT_EQ(cli("--skip-existing --null --manifest - --report " + quoted(dir / "again.jsonl") + " < "
                  + quoted(dir / "list0")),
              0);
    nlohmann::json summary;
    const auto lines = report(dir / "again.jsonl", summary);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.at(sources[3])["status"], "rendered");
    EXPECT_EQ(lines.at(sources[4])["status"], "skipped");
    EXPECT_EQ(lines.at(sources[4])["reason"], "output exists");
    EXPECT_EQ(summary["rendered"], 1);
    EXPECT_EQ(summary["skipped"], 1);
    EXPECT_TRUE(fs::exists(gone));
    EXPECT_EQ(fs::last_write_time(dir / "in" / "t4_WATERMARKED.wav"), kept);

    // This call also replaces summary with that of the first run, so the checks on the second
    // run's summary have to come before it.
    const auto first = report(dir / "first.jsonl", summary);
    EXPECT_EQ(first.at((dir / "in").string())["reason"], "is a folder");
    EXPECT_EQ(first.at((dir / "notes.txt").string())["status"], "skipped");
    EXPECT_EQ(summary["rendered"], 12);
}

TEST_F(CatalogueRun, ReportGivesTheSourcesLoudnessAndTheCopiesGainWhenBothAreMeasured) {
    const std::string loud = dir / "in" / "loud.wav";
    const std::string quiet = dir / "in" / "quiet.wav";
    ASSERT_TRUE(testing_support::writeTone(loud, 3, 44100, 2, 300, 0.5));
    ASSERT_TRUE(testing_support::writeTone(quiet, 3, 44100, 2, 300, 0.05));
    // Long enough for a loudness (the fixture's is under one 400 ms block).
    const std::string watermark = dir / "wm1s.wav";
    ASSERT_TRUE(testing_support::writeTone(watermark, 1, 44100, 2, 1000));
    const std::string& shortOne = sources[0];
    const std::string files = quoted(loud) + " " + quoted(quiet) + " " + quoted(shortOne);
    ASSERT_EQ(
        cli("--tag-level -16 -o " + quoted(dir / "level") + " --report " + quoted(dir / "level.jsonl") + " " + files,
            watermark),
        0)
        << std::ifstream(dir / "log.txt").rdbuf();
    nlohmann::json summary;
    const auto lines = report(dir / "level.jsonl", summary);
    ASSERT_EQ(lines.size(), 3u);
    const auto& l = lines.at(loud);
    const auto& q = lines.at(quiet);
    // Asserted first, because get<double> throws on a null and the failure would then not show the
    // two lines.
    ASSERT_TRUE(l["source_lufs"].is_number() && q["source_lufs"].is_number()) << l << q;
    // Amplitudes of 0.5 and 0.05 are a factor of ten apart, and 20 * log10(10) = 20 dB. A copy's
    // gain follows its source's loudness, so the gains differ by the same amount.
    EXPECT_NEAR(l["source_lufs"].get<double>() - q["source_lufs"].get<double>(), 20.0, 0.1);
    EXPECT_NEAR(l["copy_gain_db"].get<double>() - q["copy_gain_db"].get<double>(), 20.0, 0.1);
    // Each gain is its source's loudness less one and the same watermark loudness and level.
    EXPECT_NEAR(l["copy_gain_db"].get<double>() - l["source_lufs"].get<double>(),
                q["copy_gain_db"].get<double>() - q["source_lufs"].get<double>(), 0.02);
    // Each copy's gain listed: without a level per copy, the whole track's for each.
    ASSERT_TRUE(l["copy_gains_db"].is_array()) << l;
    EXPECT_EQ(l["copy_gains_db"].size(), l["copies_placed"].get<std::size_t>());
    for (const auto& gain : l["copy_gains_db"])
        EXPECT_EQ(gain, l["copy_gain_db"]);
    // A source too short for a copy sets no gain: neither figure.
    EXPECT_TRUE(lines.at(shortOne)["source_lufs"].is_null());
    EXPECT_TRUE(lines.at(shortOne)["copy_gain_db"].is_null());
    EXPECT_TRUE(lines.at(shortOne)["copy_gains_db"].is_null());

    // The same files without --tag-level: loudness is not measured, and the fields must still be
    // there, as null.
    ASSERT_EQ(cli("-o " + quoted(dir / "plain") + " --report " + quoted(dir / "plain.jsonl") + " " + files), 0);
    for (const auto& [source, line] : report(dir / "plain.jsonl", summary)) {
        // contains tells a null field from an absent one, and it has to be asked first: on a const
        // json object the [] operator requires the key to exist.
        EXPECT_TRUE(line.contains("source_lufs") && line["source_lufs"].is_null()) << line;
        EXPECT_TRUE(line.contains("copy_gain_db") && line["copy_gain_db"].is_null()) << line;
        EXPECT_TRUE(line.contains("copy_gains_db") && line["copy_gains_db"].is_null()) << line;
    }
}

TEST_F(CatalogueRun, ReportListsEachCopysOwnGainWithALevelPerCopy) {
    // Quiet for 4 s, then 20 dB louder: copies every 2 s from 1 s.
    std::vector<float> music = testing_support::sine(8 * 44100, 2, 44100, 300, 0.5);
    // The samples of two channels are interleaved, so 4 s is 2 * 4 * 44100 values. A factor of 0.1
    // is -20 dB.
    for (std::size_t i = 0; i < 2 * 4 * 44100; ++i)
        music[i] *= 0.1f;
    const std::string source = dir / "in" / "parts.wav";
    testing_support::writeAudio(source, testing_support::Format::wav, 44100, 2, music);
    const std::string watermark = dir / "wm1s.wav";
    ASSERT_TRUE(testing_support::writeTone(watermark, 1, 44100, 2, 1000));
    ASSERT_EQ(cli("--every 2 --tag-level -16 --per-copy --per-copy-range 20 --duck 6 --fade 20 --limit -o "
                      + quoted(dir / "shaped") + " --report " + quoted(dir / "shaped.jsonl") + " " + quoted(source),
                  watermark),
              0)
        << std::ifstream(dir / "log.txt").rdbuf();
    nlohmann::json summary;
    const auto line = report(dir / "shaped.jsonl", summary).at(source);
    ASSERT_TRUE(line["copy_gains_db"].is_array()) << line;
    const auto& gains = line["copy_gains_db"];
    // The copies start at 1, 3, 5 and 7 s: gains 0 and 1 belong to the quiet half, 2 and 3 to the
    // loud one.
    ASSERT_EQ(gains.size(), 4u) << line;
    // Copies at 1 s and 5 s sit in the two parts: about 20 dB apart, and either side of the
    // whole track's gain.
    EXPECT_NEAR(gains[2].get<double>() - gains[0].get<double>(), 20.0, 1.0) << line;
    EXPECT_LT(gains[0].get<double>(), line["copy_gain_db"].get<double>());
    // The loud half makes up most of the track's loudness, so a loud copy's own gain lies close to
    // the gain for the whole track. Half a decibel is allowed for it falling just below.
    EXPECT_GT(gains[3].get<double>(), line["copy_gain_db"].get<double>() - 0.5);
    EXPECT_TRUE(fs::exists(dir / "shaped" / "parts_WATERMARKED.wav"));
}

TEST_F(CatalogueRun, AShardWithNothingToDoSucceedsAndBadListsAreSettingsErrors) {
    // Three sources over 50 shards: most shards are empty.
    int empty = 0;
    std::ofstream(dir / "three.txt") << sources[0] << "\n" << sources[1] << "\n" << sources[2] << "\n";
    // inShard says beforehand which shard has none of the three sources, and the program is run
    // for the first such shard only. At least 47 of the 50 are empty, so the loop finds one.
    for (int k = 1; k <= 50 && empty == 0; ++k) {
        bool mine = false;
        for (int i = 0; i < 3; ++i)
            mine = mine || cli::inShard(sources[i], {k, 50});
        if (mine) continue;
        ++empty;
        EXPECT_EQ(cli("--manifest " + quoted(dir / "three.txt") + " --shard " + std::to_string(k) + "/50"), 0);
    }
    // Guards the loop itself: had no empty shard turned up, the check inside would have been
    // passed over in silence.
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(cli("--manifest " + quoted(dir / "missing.txt")), 2);
    // --null says how a manifest is separated, so it is refused when no manifest is given.
    EXPECT_EQ(cli("--null " + sources[0]), 2);
    EXPECT_EQ(cli("--shard 3/2 " + sources[0]), 2);
    EXPECT_EQ(cli("--merge 1 --shard 1/2 " + sources[0]), 2);
    EXPECT_EQ(cli("--report " + quoted(dir / "no/such/dir/r.jsonl") + " " + sources[0]), 2);
    // The four runs above that name this source, and the empty shard's list that holds it, must
    // all have left it unrendered.
    EXPECT_FALSE(fs::exists(dir / "in" / "t0_WATERMARKED.wav"));
}

}  // namespace
