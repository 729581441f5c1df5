// Fuzz target: arbitrary bytes read as a settings file or preset, written back and read
// again; what the writer makes, the reader must take back unchanged.
#include "engine/ini_file.h"
#include "engine/property_store.h"
#include "engine/text_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::IniDocument document = engine::IniDocument::parse(engine::decodeLines(bytes));
    for (const engine::IniSection& section : document.sections()) {
        for (const engine::IniEntry& entry : section.entries) {
            engine::splitEntry(entry.key);
            engine::parseInteger(entry.value);
            engine::parseBoolean(entry.value);
            if (!document.value(section.name, entry.key)) std::abort();
        }
    }

    const engine::IniDocument again
        = engine::IniDocument::parse(engine::decodeLines(engine::encodeLines(document.lines())));
    if (again.sections().size() != document.sections().size()) std::abort();
    for (std::size_t s = 0; s < document.sections().size(); ++s) {
        const engine::IniSection& before = document.sections()[s];
        const engine::IniSection& after = again.sections()[s];
        if (before.name != after.name || before.entries.size() != after.entries.size()) std::abort();
        for (std::size_t e = 0; e < before.entries.size(); ++e) {
            if (before.entries[e].key != after.entries[e].key || before.entries[e].value != after.entries[e].value)
                std::abort();
        }
    }
    return 0;
}
