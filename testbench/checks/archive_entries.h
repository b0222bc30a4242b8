// Every entry of an archive through GetFile's four modes (file or memory
// input, memory or file output), judged together: the bytes across the
// modes and against the record's size and CRC-32. A mode the plug-in
// answers -1 ("not implemented") for every entry is one it does not
// support, not one it fails; a CRC of 0 is one the record does not give.
#pragma once

#include <string>
#include <vector>

#include "finding.h"
#include "plugin_module.h"
#include "susie_plugin.h"

namespace checks {

// Adds to findings what disagrees for each record, the modes the plug-in
// does not support, and a summary ("GetFile four modes"). The archive is
// mapped only around the memory-input calls: a plug-in may open it with no
// sharing for its own file-input calls. Stops where the plug-in goes off
// (crashes or does not answer); findings then say where.
void CheckArchiveEntries(const core::PluginModule& plugin, const std::string& path,
                         const std::vector<susie::FileEntryRecord>& records, Findings& findings);

}  // namespace checks
