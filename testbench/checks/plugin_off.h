// A plug-in that crashed or did not answer is off for the rest of the run:
// its calls fail at once, without asking it. What the checks would make of
// those failures is no answer of the plug-in's, so the checks stop there.
#pragma once

#include <cstddef>
#include <string>

#include "finding.h"
#include "plugin_module.h"

namespace checks {

bool PluginIsOff(const core::PluginModule& plugin);

// When the plug-in is off: what the check named check found from mark on
// is dropped, one finding of that check says that the plug-in went off
// there (during, when given, says in which step), and the result is true.
bool WentOff(const core::PluginModule& plugin, Findings& findings, size_t mark, const std::string& check,
             const std::string& during = "");

}  // namespace checks
