// What the whole program shares: the settings, the private work folder, the
// plug-in catalogue with the bound codec library, the recent lists and the
// state of what the list page shows, each behind the context's own
// functions. Lives as long as the main window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codec_library.h"
#include "plugin_catalogue.h"
#include "recent_list.h"
#include "settings.h"
#include "start_folders.h"
#include "work_folder.h"
#include "unique_handle.h"

namespace core {

inline constexpr char kCodecLibraryName[] = "pixlode.dll";

class AppContext {
public:
    // Creates the work folder, loads the settings and the plug-ins, and
    // binds the codec library (telling the failure sink when it cannot). codecLibrary is the
    // name the codec library is loaded by; start, the folders searched for
    // plug-ins first, by default the current directory as it is now (the
    // context is made as the program starts) and the program's folder.
    // pluginCache: the file of the plug-in cache (plugin_cache.h); empty for
    // none (every plug-in is asked at each start).
    explicit AppContext(const char* codecLibrary = kCodecLibraryName,
                        StartFolders start = StartFolders::OfThisProcess(),
                        std::string pluginCache = PluginCache::DefaultFile());
    // Removes the work folder with all it holds, saves the settings unless
    // the registry was cleared, and releases every plug-in.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Rebuilds the catalogue from the search settings and the plug-in
    // choices in the registry, and binds the codec library again, as the
    // catalogue's last entry unless the user moved it; whether the codec is
    // bound. Plug-ins whose files are unchanged are listed from the plug-in
    // cache, unless every plug-in is to be asked afresh. While a plug-in
    // call runs (a plug-in that pumps messages lets the user get here), says
    // so and changes nothing.
    enum class Ask { kChangedOnly, kAfresh };
    bool Reload(Ask ask = Ask::kChangedOnly);
    // The plug-in list as the user left it in the plug-in dialog: the
    // choices saved, the plug-ins of askAgain (by path) used again after
    // they failed and asked afresh, and the catalogue rebuilt (Reload).
    // Whether the choices were saved.
    bool ChoosePlugins(const PluginChoices& choices, const std::vector<std::string>& askAgain);
    // "レジストリのクリア": the plug-in cache goes too.
    void ClearPluginCache() { pluginCache_.Clear(); }

    // The settings as the settings page last stored them; the operations
    // read them as they run.
    core::Settings& Settings() { return settings_; }
    const core::Settings& Settings() const { return settings_; }
    // From the registry (the plug-in time limit takes effect), and back.
    void LoadSettings();
    void SaveSettings() const;
    // The registry was cleared: the settings are not saved at the end.
    void SetRegistryCleared() { registryCleared_ = true; }
    // Nor are they after a run from the command line, which changes
    // settings for itself only.
    void SetSettingsReadOnly() { settingsReadOnly_ = true; }
    // Hands the settings' time limit to the plug-in host.
    void ApplyPluginTimeLimit() const;

    PluginCatalogue& Catalogue() { return catalogue_; }
    const PluginCatalogue& Catalogue() const { return catalogue_; }
    // The bound codec library's object; null while none is bound. Not owned,
    // never released.
    CodecLibrary* Codec() const { return codec_; }
    RecentList& RecentFiles() { return recentFiles_; }
    RecentList& RecentFolders() { return recentFolders_; }

    // Ends with its separator.
    const char* WorkFolder() const { return workFolder_; }
    // Whether path lies in the work folder, however it is spelt (letter
    // case, "/", ".."): what is there is gone once the program ends, so it
    // is never recorded in the recent lists.
    bool IsInWorkFolder(const char* path) const;
    // The open archive file or the shown folder; empty when nothing is open.
    const char* CurrentPath() const { return currentPath_; }
    const std::string& PreviousPath() const { return previousPath_; }
    // The previous path takes the current one; path is cut to 518 bytes.
    void SetCurrentPath(const char* path);
    // The file on disk that the current location was read from: the path
    // itself, or for an archive opened inside another (listed from a copy
    // in the work folder), the outermost archive file, the one the user
    // opened. Its folder is the "same place" of the output.
    const std::string& SourceFile() const { return sourceFile_; }
    // copy holds an archive about to be listed that lies inside the current
    // location: once it is the current path (also again, by going back),
    // its source file is the current one's.
    void NoteNestedCopy(const std::string& copy);

    // The open archive's entry table as GetArchiveInfo returned it; null
    // while a folder or nothing is shown.
    HLOCAL EntryTable() const { return entryTable_; }
    // Frees the table held and keeps this one (owned from now on), with the
    // path of the plug-in that gave it: its entries are asked of that one
    // first.
    void SetEntryTable(HLOCAL table, std::string plugin = {});
    const std::string& EntryTablePlugin() const { return entryTablePlugin_; }
    void ReleaseEntryTable();

    // The main window, once the list page has set it.
    HWND OwnerWindow() const { return ownerWindow_; }
    void SetOwnerWindow(HWND window) { ownerWindow_ = window; }

    // The output folder by OutPathType: 0 the desktop, 2 OutPath, any other
    // value empty.
    void GetOutputFolder(char* buffer, size_t size) const;

    // The codec object; when none is bound, tells the failure sink, asks the
    // program to end (nothing can be converted without it) and gives null:
    // the caller gives up what it was doing.
    CodecLibrary* RequireCodec() const;
    // How the program is asked to end for want of the codec library: the
    // main window ends it as at any exit. Without one, the sink alone is told.
    void SetCodecMissingHandler(std::function<void()> handler) { codecMissing_ = std::move(handler); }

private:
    // In this order: the plug-ins go after the codec library's own module,
    // the work folder and the settings, as the context ends.
    HWND ownerWindow_ = nullptr;
    HLOCAL entryTable_ = nullptr;
    std::string entryTablePlugin_;
    bool registryCleared_ = false;
    bool settingsReadOnly_ = false;
    char workFolder_[520] = {};
    char currentPath_[520] = {};
    std::string previousPath_;
    PluginCatalogue catalogue_;
    CodecLibrary* codec_ = nullptr;
    RecentList recentFiles_{RecentList::kFiles};
    RecentList recentFolders_{RecentList::kFolders};
    core::Settings settings_;
    std::string sourceFile_;
    // The source files of the nested copies that are the current or the
    // previous path.
    std::map<std::string, std::string> nestedSources_;
    std::string codecLibrary_;
    StartFolders startFolders_;
    PrivateWorkFolder work_;
    // The codec library's picture writer runs in this process (it is ours,
    // and gets only pictures we checked); its plug-in calls go through the
    // catalogue entry like every other plug-in's.
    base::UniqueModule codecModule_;
    PluginCache pluginCache_;
    // Asked afresh at the next Reload, whatever the cache holds.
    std::vector<std::string> askAgain_;
    std::function<void()> codecMissing_;
};

// What the codec library whose code the object runs declares of it
// (kCodecConcurrentWriters...); 0 when it declares nothing.
unsigned CodecFlags(const CodecLibrary* codec);

}  // namespace core
