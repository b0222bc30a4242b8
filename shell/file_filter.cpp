#include "file_filter.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPatternBuffer = 64;

}  // namespace

HLOCAL BuildFilter(core::PluginCatalogue& catalogue, uint32_t mask) {
    std::string allPatterns;
    std::vector<std::pair<std::string, std::string>> pairs;  // description, pattern

    for (core::PluginModule& entry : catalogue) {
        bool wasLoaded = entry.IsLoaded();
        uint32_t type = wasLoaded ? entry.Type() : entry.Load();
        if (type == 0) continue;
        bool included = (type == susie::kTypeImage && (mask & kFilterImagePlugins)) ||
                        (type == susie::kTypeArchive && (mask & kFilterArchivePlugins));
        if (included) {
            for (int k = 2;; k += 2) {
                std::string pattern = entry.InfoText(k, kPatternBuffer);
                if (pattern.empty()) break;
                if (mask & kFilterPatternPairs) {
                    std::string description = entry.InfoText(k + 1, kPatternBuffer);
                    if (description.empty()) break;
                    pairs.emplace_back(std::move(description), pattern);
                }
                allPatterns += pattern + ";";
            }
        }
        if (!wasLoaded) entry.Release();
    }

    // Strings one after another, each with its NUL; the joined list's last
    // ";" becomes its NUL.
    std::string block;
    auto add = [&](const std::string& text) { block.append(text).push_back('\0'); };
    add("All files");
    add("*.*");
    add("All Images");
    if (!allPatterns.empty()) {
        allPatterns.pop_back();
        add(allPatterns);
    }
    for (auto& [description, pattern] : pairs) {
        add(description);
        add(pattern);
    }
    block.push_back('\0');

    HLOCAL filter = LocalAlloc(LMEM_FIXED, block.size());
    if (filter) std::memcpy(filter, block.data(), block.size());
    return filter;
}
