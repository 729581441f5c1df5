// A temporary output file for a final path: written through its descriptor, put in place
// in one step once complete, and never reachable through a link planted beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// How a finished temporary takes its final name.
enum class Placement {
    replace,    // an existing file of that name is replaced in one step
    createNew,  // the final name must not exist yet (a link there is not followed either)
};

// Where the temporary lives until it is put in place.
enum class TemporaryKind {
    unnamed,  // no name at all (O_TMPFILE): nothing is left if the process dies
    named,    // an exclusive, randomly named "NAME.<pid>-<hex>.part" beside the output;
              // the fallback where the file system has no unnamed files
};

// Move-only; the destructor discards a temporary that was not put in place.
class TemporaryOutput {
public:
    // A new empty temporary in the folder of `target`, mode 0666 less the umask, created
    // without following any link. `kind` unnamed falls back to named where the file system
    // cannot make unnamed files; named forces the fallback. The first temporary of a run
    // in a folder first removes the stale ones there (removeStaleTemporaries). Nothing,
    // with `reason` set, when the folder is missing or unwritable. Not synced to disk
    // before it is put in place: that cost a WAV render about 40%.
    static std::optional<TemporaryOutput> create(const std::filesystem::path& target, std::string& reason,
                                                 TemporaryKind kind = TemporaryKind::unnamed);

    TemporaryOutput(TemporaryOutput&& other) noexcept;
    TemporaryOutput& operator=(TemporaryOutput&& other) noexcept;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    ~TemporaryOutput();

    // Open for reading and writing; stays owned by this object.
    int descriptor() const { return descriptor_; }
    // A path that opens this same file while it is open ("/proc/self/fd/N" or the name).
    std::string path() const;
    TemporaryKind kind() const { return kind_; }

    // Puts the finished file at the target path and closes it. False with `reason` set when
    // it cannot (the temporary is then discarded and the target left as it was).
    bool putInPlace(Placement placement, std::string& reason);
    // Closes and removes the temporary; nothing of it stays. Done by the destructor too.
    void discard() noexcept;

private:
    TemporaryOutput(int folder, int descriptor, std::string target, std::string name, TemporaryKind kind,
                    std::string folderPath);
    bool linkUnnamed(Placement placement, std::string& reason);
    bool renameNamed(Placement placement, std::string& reason);
    void close() noexcept;

    int folder_ = -1;         // the target's folder, held open so every step acts in the same one
    int descriptor_ = -1;     // the temporary file
    std::string target_;      // the final name inside folder_
    std::string name_;        // the named temporary's name inside folder_ (named only)
    std::string folderPath_;  // for path() of a named temporary
    TemporaryKind kind_ = TemporaryKind::unnamed;
};

// Whether `name` is one this program gives its temporaries: "NAME.<pid>-<digits or
// hex>.part" or a merge's ".NAME.<pid>-<digits>.merging.wav". The pid, when it is one.
std::optional<long> temporaryOwner(const std::string& name);

// Removes from `folder` the regular files named like our temporaries (temporaryOwner)
// whose process is gone and which no one holds open under a lock (a temporary of a live
// process on another machine sharing the folder stays). Errors are ignored: a stale file
// that cannot be removed is left.
void removeStaleTemporaries(const std::filesystem::path& folder);
// A new run begins: TemporaryOutput::create sweeps each folder again, once, the first time
// the run writes into it.
void forgetSweptFolders();

}  // namespace engine
