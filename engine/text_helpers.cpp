// The three text helpers, comparing characters exactly.
#include "engine/text_helpers.h"

namespace engine {

// Cuts text at a separator: Before searches forward, BeforeRev and AfterRev backward, so "a.b.c"
// splits at its last dot into "a.b" and "c".
std::string Before(std::string_view sep, std::string_view s, std::size_t start) {
    // Turns the 1-based position into an index; 0 is taken as 1.
    const std::size_t from = start == 0 ? 0 : start - 1;
    if (sep.empty() || from >= s.size()) return std::string(s);
    const std::size_t at = s.find(sep, from);
    return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

std::string BeforeRev(std::string_view sep, std::string_view s) {
    // An empty separator counts as not found.
    const std::size_t at = sep.empty() ? std::string_view::npos : s.rfind(sep);
    return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

std::string AfterRev(std::string_view sep, std::string_view s) {
    const std::size_t at = sep.empty() ? std::string_view::npos : s.rfind(sep);
    return at == std::string_view::npos ? std::string() : std::string(s.substr(at + sep.size()));
}

}  // namespace engine
