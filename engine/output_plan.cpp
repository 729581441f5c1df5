// The plan before a run: file identities of the sources, outputs compared by their
// resolved paths.
#include "engine/output_plan.h"

#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace engine {

namespace {

namespace fs = std::filesystem;

using FileIdentity = std::pair<dev_t, ino_t>;

bool identityOf(const std::string& path, FileIdentity& identity) {
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

// The path with every link of its existing part resolved; as written when that fails.
std::string resolved(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(path, ec);
    return ec ? path : full.string();
}

}  // namespace

OutputPlan planOutputs(const std::vector<std::string>& sources, const std::vector<std::string>& outputs,
                       bool skipExisting) {
    std::set<FileIdentity> sourceFiles;
    for (const std::string& source : sources)
        if (FileIdentity identity; identityOf(source, identity)) sourceFiles.insert(identity);

    OutputPlan plan;
    std::map<std::string, std::size_t> ownerOfOutput;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& output = outputs[i];
        FileIdentity existing;
        const bool exists = identityOf(output, existing);
        if (exists && sourceFiles.count(existing)) {
            plan.skipped.push_back({i, output, SkipReason::outputIsSource});
            continue;
        }
        const auto [owner, isNew] = ownerOfOutput.emplace(resolved(output), i);
        if (!isNew) {
            plan.skipped.push_back({i, output, SkipReason::outputTaken, owner->second});
            continue;
        }
        if (skipExisting && exists) {
            plan.skipped.push_back({i, output, SkipReason::outputExists});
            continue;
        }
        plan.toRender.push_back(i);
    }
    return plan;
}

std::string skipReasonText(const SkippedSource& skipped, const std::vector<std::string>& sources) {
    switch (skipped.reason) {
    case SkipReason::outputExists:
        return skipped.output + " exists";
    case SkipReason::outputIsSource:
        return "its output " + skipped.output + " is a source of this run";
    case SkipReason::outputTaken:
        return "its output " + skipped.output + " is also the output of " + sources[skipped.other];
    }
    return {};
}

}  // namespace engine
