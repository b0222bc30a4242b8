// The console checker's "test": every call of the plug-in interface on one
// file, in both input modes, judged with the comparisons the menu commands
// use, and what the host checks on every call (texts terminated within
// their fields, blocks as large as the sizes claimed, picture headers that
// agree with their pixel blocks).
#pragma once

#include <string>

#include "finding.h"
#include "plugin_module.h"

namespace checks {

// The plug-in must be loaded; its type picks the archive or picture tests.
// Its GetPluginInfo texts are checked first.
Findings TestFile(const core::PluginModule& plugin, const std::string& path);

}  // namespace checks
