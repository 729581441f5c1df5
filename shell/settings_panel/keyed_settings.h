// SPDX-License-Identifier: GPL-3.0-or-later
// Settings the files keep under keys of their own ("CommandLine.Limit") rather than as a
// property of a control: the store asks them for their keys at each save and tells them
// when a load starts and ends, so that a file without a key gives its meaning for such a
// file.
#pragma once

#include "settings/property_store.h"

#include <string>
#include <vector>

namespace shell {

class KeyedSettings : public settings::PropertyTarget {
public:
    // The keys a save writes now, in the files' spelling and order.
    virtual std::vector<std::string> savedKeys() const = 0;
    // A load of a file starts: nothing of it is set yet.
    virtual void startLoad() = 0;
    // The file was read: what it did not set takes its meaning for a file without the key.
    virtual void finishLoad() = 0;
};

}  // namespace shell
