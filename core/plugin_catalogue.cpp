#include "plugin_catalogue.h"

#include <windows.h>

#include "plugin_calls.h"
#include "plugin_width.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr char kSusieKey[] = "Software\\Hollin\\Susie\\Plug-in";

// The Susie viewer's plug-in folder, as its registry value "Path" names it;
// empty when the value cannot be read.
std::string SusiePluginFolder() {
    base::UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSusieKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    char buffer[256] = {};
    DWORD type = 0, size = 255;
    if (RegQueryValueExA(key.get(), "Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    return std::string(buffer);  // buffer[255] stays 0 whatever was stored
}

// Plug-ins often come in both builds, side by side: a 64-bit one whose
// 32-bit build lies beside it under the same name (.spi, or .dll for a
// codec library that is a plug-in too) is the same plug-in, which the
// program runs in its own width.
bool HasBuildOfOurWidth(const std::string& path64) {
    const std::string stem = path64.substr(0, path64.size() - (sizeof susie::kPluginExtensionX64 - 1));
    for (const char* extension : {susie::kPluginExtensionX86, ".dll"}) {
        const DWORD attributes = GetFileAttributesA((stem + extension).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    return false;
}

}  // namespace

bool PluginCatalogue::Search(uint32_t flags, const StartFolders& start, const char* userFolder) {
    if (PluginCallInProgress()) return false;
    searchFlags_ = flags;
    entries_.clear();
    notUsableHere_.clear();

    // Not the current directory as it is now: a file dialog may have moved
    // it to wherever the user last opened a file.
    if (!start.current.empty()) SearchFolder(start.current);
    if (!start.program.empty() && !IsSameFolder(start.program, start.current)) SearchFolder(start.program);

    if (userFolder) SearchFolder(userFolder);

    char system[256] = {};
    GetSystemDirectoryA(system, 255);
    SearchFolder(system);

    if (flags & kSearchSusieFolder) {
        std::string susie = SusiePluginFolder();
        if (!susie.empty()) SearchFolder(susie);
    }
    return true;
}

void PluginCatalogue::SearchFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    // Both kinds, 32-bit (.spi) and 64-bit (.sph), side by side in the
    // folder's order.
    base::UniqueFind find(FindFirstFileA((folder + "\\*.sp?").c_str(), &found));
    if (!find) return;

    const uint32_t kinds = searchFlags_ & (kSearchImagePlugins | kSearchArchivePlugins);
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !HasPluginExtension(found.cFileName)) continue;
        PluginModule entry(folder + "\\" + found.cFileName);
        if (entry.Width() == PluginWidth::k64 && HasBuildOfOurWidth(entry.Path())) continue;
        if (!UsableOnThisWindows(entry.Width())) {
            notUsableHere_.push_back(entry.Path());
            continue;
        }
        uint32_t type = entry.Load();
        bool accepted = type != 0 && (kinds == (kSearchImagePlugins | kSearchArchivePlugins) ||
                                      (kinds == kSearchImagePlugins && type == susie::kTypeImage) ||
                                      (kinds == kSearchArchivePlugins && type == susie::kTypeArchive));
        if (!accepted) continue;  // the entry releases its module as it goes
        if (searchFlags_ & kSearchReleaseAfterProbe) entry.Release();
        entries_.push_back(std::make_unique<PluginModule>(std::move(entry)));
    } while (FindNextFileA(find.get(), &found));
}

void PluginCatalogue::LoadAll() {
    for (auto& entry : entries_) {
        if (!entry->IsLoaded()) entry->Load();
    }
}

void PluginCatalogue::Append(PluginModule entry) {
    entries_.push_back(std::make_unique<PluginModule>(std::move(entry)));
}

}  // namespace core
