// What the whole program shares: the settings, the private work folder, the
// plug-in catalogue with the bound codec library, the recent lists and the
// state of what the list page shows. Lives as long as the main window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "codec_library.h"
#include "plugin_catalogue.h"
#include "recent_list.h"
#include "start_folders.h"
#include "work_folder.h"
#include "unique_handle.h"

namespace core {

inline constexpr char kCodecLibraryName[] = "pixlode.dll";

// Bits of the registry value "flags".
constexpr uint32_t kFlagCreateArchiveFolder = 0x01;
constexpr uint32_t kFlagExtractNestedArchives = 0x02;
constexpr uint32_t kFlagExtractSubfolders = 0x04;
constexpr uint32_t kFlagExtractImagesOnly = 0x08;
constexpr uint32_t kFlagSearchSusieFolder = 0x10;
constexpr uint32_t kFlagSearchUserFolder = 0x20;

class AppContext {
public:
    // Creates the work folder, loads the settings and the plug-ins, and
    // binds the codec library (warning when it cannot). codecLibrary is the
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
    void LoadSettings();
    void SaveSettings() const;

    const char* WorkFolder() const { return workFolder; }
    // Whether path lies in the work folder, however it is spelt (letter
    // case, "/", ".."): what is there is gone once the program ends, so it
    // is never recorded in the recent lists.
    bool IsInWorkFolder(const char* path) const;
    const char* CurrentPath() const { return currentPath; }
    const std::string& PreviousPath() const { return previousPath; }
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

    HLOCAL EntryTable() const { return entryTable; }
    // Frees the table held and keeps this one (owned from now on).
    void SetEntryTable(HLOCAL table);
    void ReleaseEntryTable();

    HWND OwnerWindow() const { return ownerWindow; }
    void SetOwnerWindow(HWND window) { ownerWindow = window; }

    // The output folder by OutPathType: 0 the desktop, 2 OutPath, any other
    // value empty.
    void GetOutputFolder(char* buffer, size_t size) const;

    // The codec object; when none is bound, warns, asks the program to end
    // (nothing can be converted without it) and gives null: the caller
    // gives up what it was doing.
    CodecLibrary* RequireCodec() const;
    // How the program is asked to end for want of the codec library: the
    // main window ends it as at any exit. Without it, only the warning.
    void SetCodecMissingHandler(std::function<void()> handler) { codecMissing_ = std::move(handler); }

    uint32_t Flags() const;
    void SetFlags(uint32_t flags);

    // The plug-in list as the user left it in the plug-in dialog: the
    // choices saved, the plug-ins of askAgain (by path) used again after
    // they failed and asked afresh, and the catalogue rebuilt (Reload).
    // Whether the choices were saved.
    bool ChoosePlugins(const PluginChoices& choices, const std::vector<std::string>& askAgain);
    // "レジストリのクリア": the plug-in cache goes too.
    void ClearPluginCache() { pluginCache_.Clear(); }

    HWND ownerWindow = nullptr;
    HLOCAL entryTable = nullptr;
    bool registryCleared = false;
    // Nothing is written at the end: a run from the command line, which
    // changes settings for itself only.
    bool settingsReadOnly = false;
    char workFolder[520] = {};
    char currentPath[520] = {};
    std::string previousPath;
    PluginCatalogue catalogue;
    CodecLibrary* codec = nullptr;  // not owned, never released
    RecentList recentFiles{RecentList::kFiles};
    RecentList recentFolders{RecentList::kFolders};

    std::string OutPath;
    std::string SearchPath;
    int32_t OutPathType = 0;
    int32_t OutImageType = 0;
    bool createArchiveFolder = true;
    bool extractNestedArchives = true;
    bool extractSubfolders = false;
    bool extractImagesOnly = false;
    bool searchSusieFolder = true;
    bool searchUserFolder = false;
    uint32_t performanceCount = 100;
    // How long a plug-in call may take, in seconds, 1 to
    // kLongestPluginTimeLimit; given to the plug-in host when the settings
    // are loaded and by ApplyPluginTimeLimit.
    uint32_t pluginTimeLimit = 30;
    // "一つのウィンドウで開く": a second start hands its paths to the running
    // window and ends.
    bool oneWindow = false;

    static constexpr uint32_t kLongestPluginTimeLimit = 86399;
    void ApplyPluginTimeLimit() const;

private:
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

// The warning shown when the codec library cannot be bound.
void ShowCodecMissing();

// What the codec library whose code the object runs declares of it
// (kCodecConcurrentWriters...); 0 when it declares nothing.
unsigned CodecFlags(const CodecLibrary* codec);

}  // namespace core
