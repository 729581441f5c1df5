// SPDX-License-Identifier: GPL-3.0-or-later
// A manifest: the sources of a run listed in a file (or standard input), one path per
// line or NUL-separated, read as a stream so a million-line list costs one path at a time.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <istream>
#include <string>

namespace cli {

// The longest entry a manifest may hold: no path on this system is longer.
inline constexpr std::size_t longestManifestEntry = PATH_MAX - 1;

// Calls `take` with each non-empty entry of `in`, in order, holding one entry at a time.
// Entries end at `separator` ('\n' or '\0'); with '\n' a trailing '\r' is dropped. Empty
// when read to its end; else why it stopped there: "entry N is longer than ...", or a
// read error.
std::string readManifest(std::istream& in, char separator, const std::function<void(const std::string&)>& take);

// readManifest on the file `path`, or on standard input for "-". Empty when read,
// else "cannot read manifest <path>: <reason>".
std::string readManifestFile(const std::string& path, char separator,
                             const std::function<void(const std::string&)>& take);

}  // namespace cli
