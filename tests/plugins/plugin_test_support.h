// What the plug-in tests add to the shared test support: the plug-in loaded
// from the test program's folder as a host loads it, and a folder's names.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "susie_plugin.h"

namespace ziptest {

// An archive plug-in's exports, bound from the program's folder.
struct ArchivePlugin {
    HMODULE module = nullptr;
    susie::GetPluginInfoFn getPluginInfo = nullptr;
    susie::IsSupportedFn isSupported = nullptr;
    susie::GetArchiveInfoFn getArchiveInfo = nullptr;
    susie::GetFileInfoFn getFileInfo = nullptr;
    susie::GetFileFn getFile = nullptr;

    // fileName is relative to the program's folder; each file is loaded
    // once. The module stays null, and the entry points too, when it cannot
    // be loaded.
    static const ArchivePlugin& Load(const char* fileName);
};

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

}  // namespace ziptest
