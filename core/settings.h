// The program's persistent settings: what the settings page edits and the
// operations read. Read from the registry once, as the program starts, and
// written once, as it ends, both here (Software\Oskel\Tarnwick\Config).
#pragma once

// Before the fields: <windows.h> makes SearchPath a macro, so every reader
// of the struct must see the same name.
#include <windows.h>

#include <cstdint>
#include <string>

namespace core {

// Bits of the registry value "flags".
constexpr uint32_t kFlagCreateArchiveFolder = 0x01;
constexpr uint32_t kFlagExtractNestedArchives = 0x02;
constexpr uint32_t kFlagExtractSubfolders = 0x04;
constexpr uint32_t kFlagExtractImagesOnly = 0x08;
constexpr uint32_t kFlagSearchSusieFolder = 0x10;
constexpr uint32_t kFlagSearchUserFolder = 0x20;

struct Settings {
    std::string OutPath;     // the output folder when OutPathType is 2
    std::string SearchPath;  // a plug-in folder of the user's, searched when searchUserFolder is on
    int32_t OutPathType = 0;   // 0 the desktop, 1 the source's own folder, 2 OutPath
    int32_t OutImageType = 0;  // 0 BMP, 1 JPEG, 2 PNG, 3 no conversion
    // The batch options and the plug-in search, together the value "flags".
    bool createArchiveFolder = true;
    bool extractNestedArchives = true;
    bool extractSubfolders = false;
    bool extractImagesOnly = false;
    bool searchSusieFolder = true;
    bool searchUserFolder = false;
    uint32_t performanceCount = 100;  // rounds of the speed measurement
    // How long a plug-in call may take, in seconds, 1 to
    // kLongestPluginTimeLimit ("プラグインの応答を待つ時間").
    uint32_t pluginTimeLimit = 30;
    // "一つのウィンドウで開く": a second start hands its paths to the running
    // window and ends.
    bool oneWindow = false;

    static constexpr uint32_t kLongestPluginTimeLimit = 86399;

    uint32_t Flags() const;
    void SetFlags(uint32_t flags);
};

// What the registry holds over settings: a value that is missing or not of
// its kind leaves its field as it was, and a key without "flags" sets the
// flags to 0x15. Nothing changes when the key cannot be opened.
void LoadSettings(Settings& settings);
// Write errors are not reported.
void SaveSettings(const Settings& settings);

}  // namespace core
