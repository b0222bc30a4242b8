// The file types the plug-ins name: the file-type list of the open dialogs,
// and the extensions the program is registered for.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_catalogue.h"

namespace shell {

constexpr uint32_t kFilterImagePlugins = 0x01;
constexpr uint32_t kFilterArchivePlugins = 0x02;
constexpr uint32_t kFilterPatternPairs = 0x10;

// A block of fixed local memory (free it with LocalFree) of NUL-terminated
// description and pattern pairs, ended by one more NUL: "All files",
// "All Images" with every pattern of the included plug-ins, then with
// kFilterPatternPairs one pair per pattern, at most 256 patterns of each
// plug-in. Null when it cannot be allocated. No plug-in is loaded for it.
HLOCAL BuildFilter(const core::PluginCatalogue& catalogue, uint32_t mask);

using core::FileType;
// The file types of the plug-ins in use that the mask includes, in
// catalogue order, as they named them when last asked (PluginFacts): at
// most 256 of each, up to the first pattern or description a plug-in left
// empty.
std::vector<FileType> CatalogueFileTypes(const core::PluginCatalogue& catalogue, uint32_t mask);

}  // namespace shell
