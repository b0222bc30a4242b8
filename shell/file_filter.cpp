#include "file_filter.h"

#include <cstring>
#include <new>

namespace shell {

namespace {

HLOCAL Build(const core::PluginCatalogue& catalogue, uint32_t mask) {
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

std::vector<FileType> CatalogueFileTypes(const core::PluginCatalogue& catalogue, uint32_t mask) {
    std::vector<FileType> types;
    for (const core::PluginEntry& entry : catalogue) {
        // What the plug-ins answered when they were last asked: no plug-in is
        // loaded for the list.
        if (!entry.IsUsable()) continue;
        const uint32_t type = entry.Facts().type;
        bool included = (type == susie::kTypeImage && (mask & kFilterImagePlugins)) ||
                        (type == susie::kTypeArchive && (mask & kFilterArchivePlugins));
        if (included) types.insert(types.end(), entry.Facts().fileTypes.begin(), entry.Facts().fileTypes.end());
    }
    return types;
}

HLOCAL BuildFilter(const core::PluginCatalogue& catalogue, uint32_t mask) {
    try {
        return Build(catalogue, mask);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the caller falls back to a fixed filter
    }
}

}  // namespace shell
