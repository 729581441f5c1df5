// SPDX-License-Identifier: GPL-3.0-or-later
// Which process made a file, recorded so that any later process can tell whether its
// maker is provably gone: on the same boot, in the same process namespace, and no
// longer running. From another machine or container nothing is provable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace files {

struct ProcessIdentity {
    std::string bootId;                // the kernel's boot id, 32 hex digits: another machine or boot differs
    std::string pidNamespace;          // its number: another container on the same kernel differs
    long pid = 0;                      // meaningful only within that boot and namespace
    unsigned long long startTime = 0;  // clock ticks after boot: a reused pid differs

    // The identity of the calling process; fields that /proc does not tell stay empty.
    static ProcessIdentity current();
    // "<boot>-<namespace>-<pid>-<start>", fit for a file name; parse() reads it back.
    // Unknown fields are written as "x", which parse() refuses.
    std::string text() const;
    // The identity `text` records; nothing when it is not a complete one.
    static std::optional<ProcessIdentity> parse(std::string_view text);

    // True only when the process is known to be gone: recorded on the boot and in the
    // namespace of `observer` (normally current()), and no process of that number started
    // at that time runs. False whenever that cannot be known.
    bool provablyGone(const ProcessIdentity& observer) const;
};

}  // namespace files
