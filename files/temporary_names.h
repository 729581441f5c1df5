// The names this program gives its temporary files, made and recognised in this one
// place: the sweep of what killed runs left knows exactly these and nothing else.
#pragma once

#include <optional>
#include <string>

namespace files {

// "NAME.<pid>-<16 lower-case hex digits>.part" for the file name `targetName` (no
// folder): a named temporary, or the fresh name an unnamed one is linked under before it
// replaces its target. Random, so no link can be planted there in advance. Never fails.
std::string partName(const std::string& targetName);

// ".NAME.<pid>-<n>.merging.wav" in the folder of `output` (a path): a merge's
// intermediate file, hidden and never an output's name; n counts up from 0 in this
// process, so each call gives a new name. Never fails.
std::string mergeIntermediatePath(const std::string& output);

// The process that made the file called `fileName`, when that is a name made above
// (a ".part" counted in decimal, as earlier versions did, is one too); nullopt for
// every other name, and where the number cannot be a process's.
std::optional<long> temporaryOwner(const std::string& fileName);

}  // namespace files
