// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: arbitrary bytes read as a settings file or preset, written back and read
// again; what the writer makes, the reader must take back unchanged.
#include "settings/ini_file.h"
#include "settings/property_store.h"
#include "settings/text_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Parses arbitrary bytes into an INI document, then encodes its lines, parses them again and
// aborts unless sections, keys and values come back equal and in the same order. Parsing has no
// failure path here, so any input must yield a document, even an empty one. An abort or a crash is
// what the fuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const settings::IniDocument document = settings::IniDocument::parse(settings::decodeLines(bytes));
    for (const settings::IniSection& section : document.sections()) {
        for (const settings::IniEntry& entry : section.entries) {
            // The results of these three calls are dropped; they run only so that odd keys and
            // values can bring out a crash.
            settings::splitEntry(entry.key);
            settings::parseInteger(entry.value);
            settings::parseBoolean(entry.value);
            if (!document.value(section.name, entry.key)) std::abort();
        }
    }

    const settings::IniDocument again
        = settings::IniDocument::parse(settings::decodeLines(settings::encodeLines(document.lines())));
    // Counts are compared before contents, which keeps the indexing into `again` within bounds.
    if (again.sections().size() != document.sections().size()) std::abort();
    for (std::size_t s = 0; s < document.sections().size(); ++s) {
        const settings::IniSection& before = document.sections()[s];
        const settings::IniSection& after = again.sections()[s];
        if (before.name != after.name || before.entries.size() != after.entries.size()) std::abort();
        for (std::size_t e = 0; e < before.entries.size(); ++e) {
            if (before.entries[e].key != after.entries[e].key || before.entries[e].value != after.entries[e].value)
                std::abort();
        }
    }
    return 0;
}
