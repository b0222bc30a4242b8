#include "app_context.h"

#include <shlobj.h>

#include <cstring>

#include "failure_sink.h"
#include "host_process.h"
#include "mbcs.h"
#include "message_box.h"
#include "plugin_binding.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "registry_keys.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr size_t kLongestCurrentPath = 518;
constexpr char kReloadRefused[] =
    "プラグインの処理中は再読み込みできません。\n処理が終わってから、もう一度リロードしてください。";

// The size includes the NUL and must be at least 1, or size - 1 wraps round. text must not lie
// inside buffer, as memcpy allows no overlap.
void CopyText(char* buffer, size_t size, std::string_view text) {
    text = CutAtCharBoundary(text, size - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

// A string value of at most 520 bytes, its NUL included; anything else
// leaves the field alone.
std::string TempFolder() {
    char temp[520] = {};
    GetTempPathA(sizeof temp, temp);
    return temp;
}

}  // namespace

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
    auto flags = binding::ExportAs<GetCodecFlagsFn>(GetProcAddress(library, kExportGetCodecFlags));
    return flags ? flags() : 0;
}

AppContext::AppContext(const char* codecLibrary, StartFolders start, std::string pluginCache)
    : codecLibrary_(codecLibrary), startFolders_(std::move(start)), work_(TempFolder()),
      pluginCache_(std::move(pluginCache)) {
    catalogue_.UseCache(&pluginCache_);
    CopyText(workFolder_, sizeof workFolder_, work_.Path());
    // The plug-in hosts' temporary files go with the work folder.
    const std::string hostTemporary = work_.Path() + "host";
    if (work_.IsHeld() && CreateHostWritableFolder(hostTemporary)) SetHostTemporaryFolder(hostTemporary);
    LoadSettings();
    if (!Reload()) TellCodecMissing();
}

AppContext::~AppContext() {
    // No host keeps a file of its temporary folder open while it goes.
    SetHostTemporaryFolder("");
    PluginHost::Instance().Stop();
    work_.Remove();
    ReleaseEntryTable();
    if (!registryCleared_ && !settingsReadOnly_) SaveSettings();
}

bool AppContext::Reload(Ask ask) {
    uint32_t flags = kSearchReleaseAfterProbe | kSearchImagePlugins | kSearchArchivePlugins;
    if (settings_.searchSusieFolder) flags |= kSearchSusieFolder;
    if (ask == Ask::kAfresh) flags |= kSearchAskAfresh;
    const char* userFolder = settings_.searchUserFolder ? settings_.SearchPath.c_str() : nullptr;
    if (PluginCallInProgress()) {
        ShowMessageBox(ownerWindow_, kReloadRefused, "リロード", MB_OK | MB_ICONINFORMATION);
        return codec_ != nullptr;
    }
    // Both afresh: another running copy may have changed either.
    pluginCache_.Read();
    for (const std::string& path : askAgain_) pluginCache_.Forget(path);
    askAgain_.clear();
    catalogue_.SetChoices(PluginChoices::Load());
    catalogue_.Search(flags, startFolders_, userFolder);

    codec_ = nullptr;
    codecModule_.reset();
    // Loaded here as the plug-in entry would load it: by its bare name in
    // the normal order, by a full path with its own folder first.
    const bool fullPath = codecLibrary_.size() >= 3 && codecLibrary_[1] == ':';
    codecModule_.reset(LoadLibraryExA(codecLibrary_.c_str(), nullptr,
                                      fullPath ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : 0));
    auto getInstance = binding::ExportAs<GetModuleInstanceFn>(
        codecModule_ ? GetProcAddress(codecModule_.get(), kExportGetModuleInstance) : nullptr);
    CodecLibrary* bound = getInstance ? getInstance(0) : nullptr;
    // Without a host the library is still the picture writer (the user has
    // been told why no plug-in runs), only not a plug-in; with one, a
    // library that is no plug-in is no codec library of ours. Its entry is
    // known from the cache by the file the name loaded.
    if (bound) {
        char file[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(codecModule_.get(), file, MAX_PATH);
        const std::string loaded = length > 0 && length < MAX_PATH ? std::string(file, length) : codecLibrary_;
        const bool asPlugin = catalogue_.Append(PluginModule(codecLibrary_), loaded);
        if (asPlugin || PluginHost::Instance().Unavailable()) codec_ = bound;
    }
    if (!codec_) codecModule_.reset();
    catalogue_.Arrange();
    pluginCache_.Write();
    return codec_ != nullptr;
}

bool AppContext::ChoosePlugins(const PluginChoices& choices, const std::vector<std::string>& askAgain) {
    const bool saved = choices.Save();
    for (const std::string& path : askAgain) PluginHost::Instance().Forgive(path);
    askAgain_ = askAgain;
    Reload();
    return saved;
}

void AppContext::LoadSettings() {
    core::LoadSettings(settings_);
    ApplyPluginTimeLimit();
}

void AppContext::SaveSettings() const { core::SaveSettings(settings_); }

void AppContext::ApplyPluginTimeLimit() const { SetPluginTimeLimit(settings_.pluginTimeLimit * 1000); }

bool AppContext::IsInWorkFolder(const char* path) const {
    return path && IsInsideFolder(workFolder_, path);
}

void AppContext::SetCurrentPath(const char* path) {
    previousPath_ = currentPath_;
    CopyText(currentPath_, kLongestCurrentPath + 1, path ? path : "");
    auto nested = nestedSources_.find(currentPath_);
    sourceFile_ = nested != nestedSources_.end() ? nested->second : std::string(currentPath_);
    std::erase_if(nestedSources_, [&](const auto& entry) {
        return entry.first != currentPath_ && entry.first != previousPath_;
    });
}

void AppContext::NoteNestedCopy(const std::string& copy) { nestedSources_[copy] = sourceFile_; }

void AppContext::SetEntryTable(HLOCAL table, std::string plugin) {
    if (entryTable_ && entryTable_ != table) LocalFree(entryTable_);
    entryTable_ = table;
    entryTablePlugin_ = table ? std::move(plugin) : std::string();
}

void AppContext::ReleaseEntryTable() { SetEntryTable(nullptr); }

void AppContext::GetOutputFolder(char* buffer, size_t size) const {
    if (size == 0) return;
    buffer[0] = '\0';
    if (settings_.OutPathType == 0) {
        char desktop[MAX_PATH] = {};
        if (SHGetSpecialFolderPathA(ownerWindow_, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) {
            CopyText(buffer, size, desktop);
        }
    } else if (settings_.OutPathType == 2) {
        CopyText(buffer, size, settings_.OutPath);
    }
}

CodecLibrary* AppContext::RequireCodec() const {
    if (!codec_) {
        TellCodecMissing();
        if (codecMissing_) codecMissing_();
    }
    return codec_;
}

}  // namespace core
