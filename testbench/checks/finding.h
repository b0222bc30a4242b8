// One verdict of the console checker: which check, whether the plug-in
// passed it, and what was seen.
#pragma once

#include <string>
#include <vector>

namespace checks {

struct Finding {
    std::string check;  // e.g. "GetArchiveInfo file/memory"
    bool ok = true;
    std::string detail;  // code page 932, as the plug-in gave its names
};

using Findings = std::vector<Finding>;

inline bool AllOk(const Findings& findings) {
    for (const Finding& f : findings) {
        if (!f.ok) return false;
    }
    return true;
}

}  // namespace checks
