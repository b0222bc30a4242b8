// Where a plug-in crashed or hung, told once; nothing after it made up.
#include "plugin_off.h"

#include "plugin_host.h"

namespace checks {

bool PluginIsOff(const core::PluginModule& plugin) { return core::PluginHost::Instance().HasFailed(plugin.Path()); }

bool WentOff(const core::PluginModule& plugin, Findings& findings, size_t mark, const std::string& check,
             const std::string& during) {
    if (!PluginIsOff(plugin)) return false;
    if (findings.size() > mark) findings.resize(mark);
    findings.push_back({check, false,
                        (during.empty() ? "" : during + ": ") +
                            "the plug-in crashed or did not answer; it is off, and nothing after this is tested"});
    return true;
}

}  // namespace checks
