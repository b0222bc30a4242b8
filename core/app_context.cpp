#include "app_context.h"

#include <shlobj.h>

#include <cstring>

#include "host_process.h"
#include "mbcs.h"
#include "message_box.h"
#include "plain_file_name.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "registry_keys.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr char kConfigKey[] = TW_REG_APP_KEY "\\" TW_REG_CONFIG_SUBKEY;
constexpr size_t kLongestCurrentPath = 518;
constexpr uint32_t kFlagsWhenKeyHasNone = 0x15;
constexpr char kReloadRefused[] =
    "プラグインの処理中は再読み込みできません。\n処理が終わってから、もう一度リロードしてください。";

void CopyText(char* buffer, size_t size, std::string_view text) {
    text = CutAtCharBoundary(text, size - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

// A string value of at most 520 bytes, its NUL included; anything else
// leaves the field alone.
void ReadString(HKEY key, const char* name, std::string& field) {
    char buffer[520];
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || buffer[size - 1] != '\0') return;
    field = buffer;
}

template <typename T>
bool ReadDword(HKEY key, const char* name, T& field) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return false;
    }
    field = static_cast<T>(value);
    return true;
}

void WriteString(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

void WriteDword(HKEY key, const char* name, uint32_t value) {
    DWORD v = value;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

std::string TempFolder() {
    char temp[520] = {};
    GetTempPathA(sizeof temp, temp);
    return temp;
}

}  // namespace

void ShowCodecMissing() { ShowMessageBox(nullptr, "pixlode.dll is not found.", "Warning!", MB_OK | MB_ICONSTOP); }

unsigned CodecFlags(const CodecLibrary* codec) {
    if (!codec) return 0;
    // The library is the module that holds the object's table of
    // operations, whatever name it was loaded by.
    const void* table = *reinterpret_cast<const void* const*>(codec);
    HMODULE library = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(table), &library)) {
        return 0;
    }
    auto flags = ExportAs<GetCodecFlagsFn>(GetProcAddress(library, kExportGetCodecFlags));
    return flags ? flags() : 0;
}

AppContext::AppContext(const char* codecLibrary, StartFolders start, std::string pluginCache)
    : codecLibrary_(codecLibrary), startFolders_(std::move(start)), work_(TempFolder()),
      pluginCache_(std::move(pluginCache)) {
    catalogue.UseCache(&pluginCache_);
    CopyText(workFolder, sizeof workFolder, work_.Path());
    // The plug-in hosts' temporary files go with the work folder.
    const std::string hostTemporary = work_.Path() + "host";
    if (work_.IsHeld() && CreateHostWritableFolder(hostTemporary)) SetHostTemporaryFolder(hostTemporary);
    LoadSettings();
    if (!Reload()) ShowCodecMissing();
}

AppContext::~AppContext() {
    // No host keeps a file of its temporary folder open while it goes.
    SetHostTemporaryFolder("");
    PluginHost::Instance().Stop();
    work_.Remove();
    ReleaseEntryTable();
    if (!registryCleared && !settingsReadOnly) SaveSettings();
}

bool AppContext::Reload(Ask ask) {
    uint32_t flags = kSearchReleaseAfterProbe | kSearchImagePlugins | kSearchArchivePlugins;
    if (searchSusieFolder) flags |= kSearchSusieFolder;
    if (ask == Ask::kAfresh) flags |= kSearchAskAfresh;
    if (PluginCallInProgress()) {
        ShowMessageBox(ownerWindow, kReloadRefused, "リロード", MB_OK | MB_ICONINFORMATION);
        return codec != nullptr;
    }
    // Both afresh: another running copy may have changed either.
    pluginCache_.Read();
    for (const std::string& path : askAgain_) pluginCache_.Forget(path);
    askAgain_.clear();
    catalogue.SetChoices(PluginChoices::Load());
    catalogue.Search(flags, startFolders_, searchUserFolder ? SearchPath.c_str() : nullptr);

    codec = nullptr;
    codecModule_.reset();
    // Loaded here as the plug-in entry would load it: by its bare name in
    // the normal order, by a full path with its own folder first.
    const bool fullPath = codecLibrary_.size() >= 3 && codecLibrary_[1] == ':';
    codecModule_.reset(LoadLibraryExA(codecLibrary_.c_str(), nullptr,
                                      fullPath ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : 0));
    auto getInstance = ExportAs<GetModuleInstanceFn>(
        codecModule_ ? GetProcAddress(codecModule_.get(), kExportGetModuleInstance) : nullptr);
    CodecLibrary* bound = getInstance ? getInstance(0) : nullptr;
    // Without a host the library is still the picture writer (the user has
    // been told why no plug-in runs), only not a plug-in; with one, a
    // library that is no plug-in is no codec library of ours.
    if (bound) {
        char file[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(codecModule_.get(), file, MAX_PATH);
        const std::string loaded = length > 0 && length < MAX_PATH ? std::string(file, length) : codecLibrary_;
        const bool asPlugin = catalogue.Append(PluginModule(codecLibrary_), loaded);
        if (asPlugin || PluginHost::Instance().Unavailable()) codec = bound;
    }
    if (!codec) codecModule_.reset();
    catalogue.Arrange();
    pluginCache_.Write();
    return codec != nullptr;
}

bool AppContext::ChoosePlugins(const PluginChoices& choices, const std::vector<std::string>& askAgain) {
    const bool saved = choices.Save();
    for (const std::string& path : askAgain) PluginHost::Instance().Forgive(path);
    askAgain_ = askAgain;
    Reload();
    return saved;
}

uint32_t AppContext::Flags() const {
    return (createArchiveFolder ? kFlagCreateArchiveFolder : 0) |
           (extractNestedArchives ? kFlagExtractNestedArchives : 0) |
           (extractSubfolders ? kFlagExtractSubfolders : 0) | (extractImagesOnly ? kFlagExtractImagesOnly : 0) |
           (searchSusieFolder ? kFlagSearchSusieFolder : 0) | (searchUserFolder ? kFlagSearchUserFolder : 0);
}

void AppContext::SetFlags(uint32_t flags) {
    createArchiveFolder = flags & kFlagCreateArchiveFolder;
    extractNestedArchives = flags & kFlagExtractNestedArchives;
    extractSubfolders = flags & kFlagExtractSubfolders;
    extractImagesOnly = flags & kFlagExtractImagesOnly;
    searchSusieFolder = flags & kFlagSearchSusieFolder;
    searchUserFolder = flags & kFlagSearchUserFolder;
}

void AppContext::LoadSettings() {
    base::UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kConfigKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        ApplyPluginTimeLimit();
        return;
    }
    ReadString(key.get(), "OutPath", OutPath);
    ReadString(key.get(), "SearchPath", SearchPath);
    ReadDword(key.get(), "OutPathType", OutPathType);
    ReadDword(key.get(), "OutImageType", OutImageType);
    ReadDword(key.get(), "performanceCount", performanceCount);
    DWORD timeLimit = 0;
    if (ReadDword(key.get(), "pluginTimeLimit", timeLimit) && timeLimit > 0 && timeLimit <= kLongestPluginTimeLimit) {
        pluginTimeLimit = timeLimit;
    }
    ApplyPluginTimeLimit();
    DWORD one = 0;
    if (ReadDword(key.get(), "oneWindow", one)) oneWindow = one != 0;
    uint32_t flags = kFlagsWhenKeyHasNone;
    ReadDword(key.get(), "flags", flags);
    SetFlags(flags);
}

void AppContext::SaveSettings() const {
    base::UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    WriteString(key.get(), "OutPath", OutPath);
    WriteString(key.get(), "SearchPath", SearchPath);
    WriteDword(key.get(), "OutPathType", static_cast<uint32_t>(OutPathType));
    WriteDword(key.get(), "OutImageType", static_cast<uint32_t>(OutImageType));
    WriteDword(key.get(), "performanceCount", performanceCount);
    WriteDword(key.get(), "pluginTimeLimit", pluginTimeLimit);
    WriteDword(key.get(), "oneWindow", oneWindow ? 1 : 0);
    WriteDword(key.get(), "flags", Flags());
}

void AppContext::ApplyPluginTimeLimit() const { SetPluginTimeLimit(pluginTimeLimit * 1000); }

bool AppContext::IsInWorkFolder(const char* path) const {
    return path && IsInsideFolder(workFolder, path);
}

void AppContext::SetCurrentPath(const char* path) {
    previousPath = currentPath;
    CopyText(currentPath, kLongestCurrentPath + 1, path ? path : "");
    auto nested = nestedSources_.find(currentPath);
    sourceFile_ = nested != nestedSources_.end() ? nested->second : std::string(currentPath);
    std::erase_if(nestedSources_, [&](const auto& entry) {
        return entry.first != currentPath && entry.first != previousPath;
    });
}

void AppContext::NoteNestedCopy(const std::string& copy) { nestedSources_[copy] = sourceFile_; }

void AppContext::SetEntryTable(HLOCAL table) {
    if (entryTable && entryTable != table) LocalFree(entryTable);
    entryTable = table;
}

void AppContext::ReleaseEntryTable() { SetEntryTable(nullptr); }

void AppContext::GetOutputFolder(char* buffer, size_t size) const {
    if (size == 0) return;
    buffer[0] = '\0';
    if (OutPathType == 0) {
        char desktop[MAX_PATH] = {};
        if (SHGetSpecialFolderPathA(ownerWindow, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) {
            CopyText(buffer, size, desktop);
        }
    } else if (OutPathType == 2) {
        CopyText(buffer, size, OutPath);
    }
}

CodecLibrary* AppContext::RequireCodec() const {
    if (!codec) {
        ShowCodecMissing();
        if (codecMissing_) codecMissing_();
    }
    return codec;
}

}  // namespace core
