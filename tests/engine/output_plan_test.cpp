// The plan before a run: which outputs would replace a source or another output.
#include "engine/output_plan.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

struct Case {
    const char* what;
    std::vector<std::string> sources;  // relative to the folder
    std::vector<std::string> outputs;
    bool skipExisting;
    std::vector<std::size_t> toRender;
    std::vector<std::pair<std::size_t, SkipReason>> skipped;
};

TEST(OutputPlan, PassesOverOutputsThatWouldReplaceASourceOrAnotherOutput) {
    TempDir dir;
    for (const char* name : {"x.wav", "y.wav", "done.wav", "a/s.wav", "b/s.wav"}) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << name;
    }
    fs::create_hard_link(dir / "y.wav", dir / "hard.wav");
    fs::create_directory_symlink(dir.path(), dir / "link");

    const Case cases[] = {
        {"distinct outputs", {"x.wav", "y.wav"}, {"x_W.wav", "y_W.wav"}, false, {0, 1}, {}},
        {"output is a source", {"x.wav", "y.wav"}, {"y.wav", "y_W.wav"}, false, {1}, {{0, SkipReason::outputIsSource}}},
        {"output is a hard link to a source",
         {"x.wav", "y.wav"},
         {"hard.wav", "y_W.wav"},
         false,
         {1},
         {{0, SkipReason::outputIsSource}}},
        {"output is a source through a linked folder",
         {"x.wav", "y.wav"},
         {"link/y.wav", "y_W.wav"},
         false,
         {1},
         {{0, SkipReason::outputIsSource}}},
        {"two sources, one output",
         {"a/s.wav", "b/s.wav"},
         {"s_W.wav", "s_W.wav"},
         false,
         {0},
         {{1, SkipReason::outputTaken}}},
        {"one output spelt two ways",
         {"a/s.wav", "b/s.wav"},
         {"s_W.wav", "link/s_W.wav"},
         false,
         {0},
         {{1, SkipReason::outputTaken}}},
        {"existing output, not skipping", {"x.wav"}, {"done.wav"}, false, {0}, {}},
        {"existing output, skipping",
         {"x.wav", "y.wav"},
         {"done.wav", "y_W.wav"},
         true,
         {1},
         {{0, SkipReason::outputExists}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> sources, outputs;
        for (const std::string& s : c.sources)
            sources.push_back(dir / s);
        for (const std::string& o : c.outputs)
            outputs.push_back(dir / o);
        const OutputPlan plan = planOutputs(sources, outputs, c.skipExisting);
        EXPECT_EQ(plan.toRender, c.toRender);
        std::vector<std::pair<std::size_t, SkipReason>> skipped;
        for (const SkippedSource& s : plan.skipped)
            skipped.emplace_back(s.source, s.reason);
        EXPECT_EQ(skipped, c.skipped);
    }
}

}  // namespace
