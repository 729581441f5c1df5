// SPDX-License-Identifier: GPL-3.0-or-later
// Process identities from /proc: boot id, pid namespace, pid and start time.
#include "files/process_identity.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

constexpr std::size_t bootIdDigits = 32;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

template <typename Number> bool numberOf(std::string_view digits, Number& value) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The boot id without its dashes; empty when /proc does not tell.
std::string readBootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string line;
    std::getline(in, line);
    std::erase(line, '-');
    const bool valid = line.size() == bootIdDigits && std::all_of(line.begin(), line.end(), isLowerHex);
    return valid ? line : std::string();
}

// The start time of process `pid` in clock ticks after boot (the 22nd field of its stat
// line, counted after the name, which may hold blanks); nothing when it does not run.
std::optional<unsigned long long> startTimeOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        unsigned long long ticks = 0;
        if (n == 22) return numberOf(field, ticks) ? std::optional(ticks) : std::nullopt;
    }
    return std::nullopt;
}

ProcessIdentity identityFromProc() {
    ProcessIdentity self;
    self.bootId = readBootId();
    self.pid = ::getpid();
    // A /proc of another namespace than ours would tell of other processes: then nothing
    // about us is recorded that could later be taken for proof.
    char link[64] = {};
    if (::readlink("/proc/self", link, sizeof link - 1) <= 0 || std::to_string(self.pid) != link) return self;
    std::fill(std::begin(link), std::end(link), '\0');
    const std::string_view start = "pid:[";
    if (::readlink("/proc/self/ns/pid", link, sizeof link - 1) > 0 && std::string_view(link).starts_with(start)) {
        std::string number(link + start.size());
        if (number.ends_with(']')) number.pop_back();
        unsigned long long value = 0;
        if (numberOf(number, value)) self.pidNamespace = number;
    }
    self.startTime = startTimeOf(self.pid).value_or(0);
    return self;
}

}  // namespace

ProcessIdentity ProcessIdentity::current() {
    // Read once per process; a forked child is another process and reads its own.
    static std::mutex mutex;
    static ProcessIdentity known;
    std::lock_guard lock(mutex);
    if (known.pid != ::getpid()) known = identityFromProc();
    return known;
}

std::string ProcessIdentity::text() const {
    const auto field = [](const std::string& value) { return value.empty() ? std::string("x") : value; };
    return field(bootId) + "-" + field(pidNamespace) + "-" + std::to_string(pid) + "-"
        + (startTime == 0 ? std::string("x") : std::to_string(startTime));
}

std::optional<ProcessIdentity> ProcessIdentity::parse(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t dash; (dash = text.find('-')) != std::string_view::npos; text.remove_prefix(dash + 1))
        fields.push_back(text.substr(0, dash));
    fields.push_back(text);
    if (fields.size() != 4) return std::nullopt;
    ProcessIdentity identity;
    unsigned long long pidNamespace = 0;
    const bool valid = fields[0].size() == bootIdDigits && std::all_of(fields[0].begin(), fields[0].end(), isLowerHex)
        && numberOf(fields[1], pidNamespace) && numberOf(fields[2], identity.pid) && identity.pid > 0
        && numberOf(fields[3], identity.startTime) && identity.startTime > 0;
    if (!valid) return std::nullopt;
    identity.bootId = fields[0];
    identity.pidNamespace = fields[1];
    return identity;
}

bool ProcessIdentity::provablyGone(const ProcessIdentity& observer) const {
    if (bootId.empty() || pidNamespace.empty() || startTime == 0) return false;
    if (bootId != observer.bootId || pidNamespace != observer.pidNamespace) return false;
    const std::optional<unsigned long long> running = startTimeOf(pid);
    return !running || *running != startTime;
}

}  // namespace files
