// SPDX-License-Identifier: GPL-3.0-or-later
// The order a person expects of names in a folder: "clip_2" before "clip_10", case folded.
#pragma once

#include <string>
#include <vector>

namespace filelist {

// The positions of `names` in natural name order: digit runs compare by their value
// ("clip_2" before "clip_10"), the rest case folded; names that still tie compare by
// their bytes, so the order is total and the same on every run.
std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names);

}  // namespace filelist
