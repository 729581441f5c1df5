// SPDX-License-Identifier: GPL-3.0-or-later
// Natural name order over case-folded UTF-8; digits are ASCII, so runs are found bytewise.
#include "filelist/natural_order.h"

#include <QString>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace filelist {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string caseFolded(const std::string& name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
}

// Negative, zero or positive as folded `a` sorts before, with or after folded `b`.
int compareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Leading zeros do not change a value; then the longer run is the larger.
            std::string_view runA = a.substr(i, endA - i);
            std::string_view runB = b.substr(j, endB - j);
            runA.remove_prefix(std::min(runA.find_first_not_of('0'), runA.size()));
            runB.remove_prefix(std::min(runB.find_first_not_of('0'), runB.size()));
            if (runA.size() != runB.size()) return runA.size() < runB.size() ? -1 : 1;
            if (const int digits = runA.compare(runB); digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        const auto byteA = static_cast<unsigned char>(a[i]);
        const auto byteB = static_cast<unsigned char>(b[j]);
        if (byteA != byteB) return byteA < byteB ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names) {
    std::vector<std::string> folded;
    folded.reserve(names.size());
    for (const std::string& name : names)
        folded.push_back(caseFolded(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byFolded = compareFolded(folded[a], folded[b]);
        return byFolded != 0 ? byFolded < 0 : names[a] < names[b];
    });
    return order;
}

}  // namespace filelist
