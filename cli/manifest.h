// A manifest: the sources of a run listed in a file (or standard input), one path per
// line or NUL-separated, read as a stream so a million-line list costs one path at a time.
#pragma once

#include <functional>
#include <istream>
#include <string>

namespace cli {

// Calls `take` with each non-empty entry of `in`, in order. Entries end at `separator`
// ('\n' or '\0'); with '\n' a trailing '\r' is dropped. False when reading failed.
bool readManifest(std::istream& in, char separator, const std::function<void(const std::string&)>& take);

// readManifest on the file `path`, or on standard input for "-". Empty when read,
// else "cannot read manifest <path>: <reason>".
std::string readManifestFile(const std::string& path, char separator,
                             const std::function<void(const std::string&)>& take);

}  // namespace cli
