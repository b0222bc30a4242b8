// What the plug-in tests add to the shared test support: the plug-in loaded
// from the test program's folder as a host loads it, and a folder's names.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "susie_plugin.h"

namespace ziptest {

// An archive plug-in's exports, bound from the program's folder; the
// wide-character ones stay null when the plug-in lacks them.
struct ArchivePlugin {
    HMODULE module = nullptr;
    susie::GetPluginInfoFn getPluginInfo = nullptr;
    susie::IsSupportedFn isSupported = nullptr;
    susie::GetArchiveInfoFn getArchiveInfo = nullptr;
    susie::GetFileInfoFn getFileInfo = nullptr;
    susie::GetFileFn getFile = nullptr;
    susie::GetPluginInfoWFn getPluginInfoW = nullptr;
    susie::IsSupportedWFn isSupportedW = nullptr;
    susie::GetArchiveInfoWFn getArchiveInfoW = nullptr;
    susie::GetFileInfoWFn getFileInfoW = nullptr;
    susie::GetFileWFn getFileW = nullptr;

    // fileName is relative to the program's folder; each file is loaded
    // once. The module stays null, and the entry points too, when it cannot
    // be loaded.
    static const ArchivePlugin& Load(const std::string& fileName);
};

// A plug-in's file name in this build's kind: "axzip" is axzip.spi in the
// 32-bit tests, axzip.sph in the 64-bit ones.
std::string OfThisKind(const std::string& stem);

// The names in a folder, "." and ".." left out, sorted; in UTF-16 for a
// folder given so.
std::vector<std::string> ListFolder(const std::string& folder);
std::vector<std::wstring> ListFolder(const std::wstring& folder);

}  // namespace ziptest
