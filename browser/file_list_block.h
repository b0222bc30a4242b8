// The standard file list of a drag and drop (CF_HDROP): a DROPFILES header,
// then each path with its zero byte, then one more zero byte. The paths
// are ANSI (code page 932).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace browser {

// A new movable global block listing paths, owned by the caller; null
// when it cannot be allocated.
HGLOBAL BuildFileList(const std::vector<std::string>& paths);

}  // namespace browser
