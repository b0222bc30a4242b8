// A plug-in with wide-character exports as well: what they return for a
// file against what the narrow ones return for it.
#pragma once

#include <string>

#include "finding.h"
#include "plugin_module.h"

namespace checks {

// GetArchiveInfoW's table against GetArchiveInfo's (the same records; the
// names alike where code page 932 holds the wide one), or GetPictureInfoW
// and GetPictureW against the narrow calls; nothing where the plug-in has
// no such wide export.
void CompareWideCalls(const core::PluginModule& plugin, const std::string& path, Findings& findings);

}  // namespace checks
