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
    // False for a call or mode the plug-in answers -1 ("not implemented"):
    // not one it fails, so ok stays true.
    bool supported = true;
};

using Findings = std::vector<Finding>;

inline bool AllOk(const Findings& findings) {
    for (const Finding& f : findings) {
        if (!f.ok) return false;
    }
    return true;
}

}  // namespace checks
