#include "file_filter.h"

#include <cstring>
#include <new>

namespace shell {

namespace {

constexpr int kPatternBuffer = 64;
// A plug-in names its file types until it gives no text; one that answers
// every number would never stop, so only this many are asked of each. Real
// plug-ins name a few dozen at most.
constexpr int kMostFileTypes = 256;

HLOCAL Build(core::PluginCatalogue& catalogue, uint32_t mask) {
    const std::vector<FileType> types = CatalogueFileTypes(catalogue, mask);
    std::string allPatterns;
    for (const FileType& type : types) allPatterns += type.pattern + ";";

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
    if (mask & kFilterPatternPairs) {
        for (const FileType& type : types) {
            add(type.description);
            add(type.pattern);
        }
    }
    block.push_back('\0');

    HLOCAL filter = LocalAlloc(LMEM_FIXED, block.size());
    if (filter) std::memcpy(filter, block.data(), block.size());
    return filter;
}

}  // namespace

std::vector<FileType> CatalogueFileTypes(core::PluginCatalogue& catalogue, uint32_t mask) {
    std::vector<FileType> types;
    for (core::PluginModule& entry : catalogue) {
        // An entry loaded for this step is released again, also when the
        // step runs out of memory.
        struct ReleaseUnlessLoadedBefore {
            core::PluginModule& entry;
            bool wasLoaded;
            ~ReleaseUnlessLoadedBefore() {
                if (!wasLoaded) entry.Release();
            }
        } release{entry, entry.IsLoaded()};
        uint32_t type = release.wasLoaded ? entry.Type() : entry.Load();
        if (type == 0) continue;
        bool included = (type == susie::kTypeImage && (mask & kFilterImagePlugins)) ||
                        (type == susie::kTypeArchive && (mask & kFilterArchivePlugins));
        if (!included) continue;
        for (int k = 2; k < 2 + 2 * kMostFileTypes; k += 2) {
            std::string pattern = entry.InfoText(k, kPatternBuffer);
            if (pattern.empty()) break;
            std::string description = entry.InfoText(k + 1, kPatternBuffer);
            if (description.empty()) break;
            types.push_back({std::move(pattern), std::move(description)});
        }
    }
    return types;
}

HLOCAL BuildFilter(core::PluginCatalogue& catalogue, uint32_t mask) {
    try {
        return Build(catalogue, mask);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the caller falls back to a fixed filter
    }
}

}  // namespace shell
