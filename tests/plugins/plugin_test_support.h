// What the plug-in tests share: the plug-in loaded from the test program's
// folder as a host loads it, a temporary folder below GetTempPath that goes
// away with its contents, and whole-file reads and writes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "susie_plugin.h"

namespace ziptest {

// An archive plug-in's exports, bound once from BIN\name.
struct ArchivePlugin {
    HMODULE module = nullptr;
    susie::GetPluginInfoFn getPluginInfo = nullptr;
    susie::IsSupportedFn isSupported = nullptr;
    susie::GetArchiveInfoFn getArchiveInfo = nullptr;
    susie::GetFileInfoFn getFileInfo = nullptr;
    susie::GetFileFn getFile = nullptr;

    // Loads the plug-in beside the running program; module stays null and
    // the entry points too when it cannot be loaded.
    static const ArchivePlugin& Load(const char* fileName);
};

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing backslash.
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

private:
    std::string path_;
};

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Empty when the file cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace ziptest
