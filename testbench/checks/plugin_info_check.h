// GetPluginInfo as a host reads it: each item's text must end with a NUL
// inside the buffer it was given, and the count returned must be the
// text's length.
#pragma once

#include <string>
#include <vector>

#include "finding.h"
#include "plugin_module.h"

namespace checks {

// The items a host asks for: 0 (type, 8 bytes), 1 (description, 259
// bytes), then 2k+2 and 2k+3 (pattern and its description, 64 bytes
// each) until one gives nothing, at most 256 pairs.
struct InfoItem {
    int number = 0;
    std::string text;  // read within the buffer
};
std::vector<InfoItem> ReadPluginInfo(const core::PluginModule& plugin, Findings& findings);

}  // namespace checks
