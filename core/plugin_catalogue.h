// The ordered list of the plug-ins found in the search folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_module.h"
#include "start_folders.h"

namespace core {

// Search flags.
constexpr uint32_t kSearchReleaseAfterProbe = 0x1;
constexpr uint32_t kSearchImagePlugins = 0x2;
constexpr uint32_t kSearchArchivePlugins = 0x4;
constexpr uint32_t kSearchSusieFolder = 0x8;

class PluginCatalogue {
public:
    // Rebuilds the list from the folder the program was started in, the
    // program's own folder (unless that is the same folder), userFolder (may
    // be null), the system directory and, with kSearchSusieFolder, the Susie
    // viewer's plug-in folder. Every earlier entry is released and dropped.
    // Refused (false, nothing changes) while a plug-in call runs: its code
    // would be unloaded under it.
    bool Search(uint32_t flags, const StartFolders& start, const char* userFolder);
    // Loads every released entry; failures are not reported.
    void LoadAll();
    // Moves an entry, loaded module and all, to the end.
    void Append(PluginModule entry);
    // The plug-ins found that this Windows cannot run (64-bit ones on
    // 32-bit Windows), by path: listed, never loaded.
    const std::vector<std::string>& NotUsableHere() const { return notUsableHere_; }

    uint32_t SearchFlags() const { return searchFlags_; }
    size_t Count() const { return entries_.size(); }
    PluginModule& operator[](size_t i) { return *entries_[i]; }
    const PluginModule& operator[](size_t i) const { return *entries_[i]; }

    // In-order iteration over the entries themselves.
    template <typename It>
    struct Iterator {
        It it;
        auto& operator*() const { return **it; }
        Iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return it != o.it; }
    };
    auto begin() { return Iterator<decltype(entries_.begin())>{entries_.begin()}; }
    auto end() { return Iterator<decltype(entries_.end())>{entries_.end()}; }

private:
    void SearchFolder(const std::string& folder);

    uint32_t searchFlags_ = 0;
    // Entries stay where they are while others are appended.
    std::vector<std::unique_ptr<PluginModule>> entries_;
    std::vector<std::string> notUsableHere_;
};

}  // namespace core
