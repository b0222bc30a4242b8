// The ordered list of the plug-ins found in the search folders: every
// plug-in file, with what is known of it (plugin_facts.h) and the user's
// choice for it (plugin_choices.h), whether or not it can be used.
//
// A plug-in is loaded only when it is first used. What it answered when it
// was last asked comes from the plug-in cache (plugin_cache.h) while its
// file is unchanged; a new or changed file is asked as it is found, and so
// is every file when the search is told to ask afresh. A plug-in switched
// off is never loaded: it is listed with what the cache knows of it, or as
// not asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_cache.h"
#include "plugin_choices.h"
#include "plugin_facts.h"
#include "plugin_module.h"
#include "start_folders.h"

namespace core {

// Search flags.
constexpr uint32_t kSearchReleaseAfterProbe = 0x1;
constexpr uint32_t kSearchImagePlugins = 0x2;
constexpr uint32_t kSearchArchivePlugins = 0x4;
constexpr uint32_t kSearchSusieFolder = 0x8;
// Every plug-in that is on is asked, whatever the cache holds of it.
constexpr uint32_t kSearchAskAfresh = 0x10;

// How a plug-in of the list stands in this run.
enum class PluginState {
    kWorking,      // used when it is on
    kNotAsked,     // switched off before it was ever asked: nothing is known
    kFailed,       // crashed or hung in this run: not used until turned on again
    kNotLoadable,  // no plug-in this program can use (LoadProblem)
};

class PluginEntry {
public:
    PluginModule& Module() const { return *module_; }
    const std::string& Path() const { return module_->Path(); }
    // The name the choices know it by: the file name part of the path.
    std::string FileName() const;

    const PluginFacts& Facts() const { return facts_; }
    // Whether the facts are known (from the cache or asked in this run).
    bool IsAsked() const { return asked_; }
    const PluginChoice& Choice() const { return choice_; }
    bool IsOn() const { return choice_.on; }

    PluginState State() const;
    // Why the state is what it is ("DLL ではありません", what the plug-in did
    // when it failed); empty for a working plug-in.
    std::string StateDetail() const;
    // On, and a plug-in that works: the selection asks it.
    bool IsUsable() const;
    // Usable, and name has an extension of its list (or it has none).
    bool TakesName(const char* name) const;

private:
    friend class PluginCatalogue;
    std::unique_ptr<PluginModule> module_;
    PluginFacts facts_;
    bool asked_ = false;
    PluginChoice choice_;
    // Added by Append, not found by the search: stays last unless the
    // user moved it.
    bool appended_ = false;
};

class PluginCatalogue {
public:
    // Where what the plug-ins answered is kept (not owned; null: nowhere,
    // every plug-in is asked at each search). Searches read and update it;
    // writing it back is the owner's.
    void UseCache(PluginCache* cache) { cache_ = cache; }
    // The user's choices, taken by the entries at each Search and Append
    // and by Arrange.
    void SetChoices(PluginChoices choices);
    const PluginChoices& Choices() const { return choices_; }

    // Rebuilds the list from the folder the program was started in, the
    // program's own folder (unless that is the same folder), userFolder (may
    // be null), the system directory and, with kSearchSusieFolder, the Susie
    // viewer's plug-in folder; every file "*.spi" and "*.sph" in them (but a
    // .sph beside its own .spi or .dll), in the order the folders list them,
    // usable or not (with only one kind of the flags, the
    // usable plug-ins of that kind). Every earlier entry is released and
    // dropped. Refused (false, nothing changes) while a plug-in call runs:
    // its code would be unloaded under it.
    bool Search(uint32_t flags, const StartFolders& start, const char* userFolder);
    // Loads every usable entry that is released; failures are not reported.
    void LoadAll();
    // Adds an entry at the end, loaded module and all: the codec library.
    // file: the file the entry's path loads (the codec is named by its bare
    // name), for the cache; empty: the path itself. An entry that is not
    // loaded is known from the cache or asked now. False, with the entry
    // dropped, when it is known to be no usable plug-in.
    bool Append(PluginModule entry, const std::string& file = {});
    // Puts the entries in the order of the choices: the plug-ins the order
    // names first, by it; the others after them in the order they came,
    // except that an appended entry that the order does not name or names
    // last stays last.
    void Arrange();

    uint32_t SearchFlags() const { return searchFlags_; }
    size_t Count() const { return entries_.size(); }
    PluginModule& operator[](size_t i) { return entries_[i]->Module(); }
    const PluginModule& operator[](size_t i) const { return entries_[i]->Module(); }
    PluginEntry& Entry(size_t i) { return *entries_[i]; }
    // The first usable entry whose module's path is path, or null.
    PluginModule* Find(const std::string& path);
    const PluginEntry& Entry(size_t i) const { return *entries_[i]; }

    // In-order iteration over the entries.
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
    auto begin() const { return Iterator<decltype(entries_.cbegin())>{entries_.cbegin()}; }
    auto end() const { return Iterator<decltype(entries_.cend())>{entries_.cend()}; }

private:
    void SearchFolder(const std::string& folder);
    // What is known of the entry's file: from the cache when it holds that
    // version (always for an entry that is off), else asked now when the
    // entry is on.
    void Learn(PluginEntry& entry, const std::string& file, const FileStamp* stamp, bool afresh);

    uint32_t searchFlags_ = 0;
    PluginCache* cache_ = nullptr;
    PluginChoices choices_;
    // Entries stay where they are while others are appended.
    std::vector<std::unique_ptr<PluginEntry>> entries_;
};

// Loads the plug-in of the entry (released or not) and asks it what the
// catalogue keeps: its type, its information text and file types, and its
// file's bits and exports; or why it is no usable plug-in. The module stays
// loaded when it is one. cacheable: false when the answer says nothing of
// the plug-in (no host could be started, the user stopped the load).
PluginFacts AskPlugin(PluginModule& module, const std::string& file, bool* cacheable = nullptr);

}  // namespace core
