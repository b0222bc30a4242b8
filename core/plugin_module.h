// One Susie plug-in: its file, and while it is loaded, the plug-in with the
// entry points bound by its type. Entries stay released until needed.
//
// The plug-in itself runs where it was loaded (loaded_plugin.h): in the
// plug-in host process (hosted_plugin.h), whose results come back as
// handles of this process, so that a caller sees the interface as if the
// plug-in were loaded here; or, after SetPluginsInProcess (plugin_calls.h),
// in the program's own process (in_process_plugin.h), for comparison only:
// nothing switches to it by itself, and a plug-in that failed in a host is
// not loaded there either. Threads in different host lanes may call one
// entry at the same time: each lane's host has a copy of the plug-in of
// its own, loaded at the entry's first call there. A plug-in that crashed
// or hung in this run loads no more, and its calls fail (the user was
// told).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "loaded_plugin.h"
#include "plugin_width.h"
#include "susie_plugin.h"

namespace core {

class PluginModule {
public:
    PluginModule() = default;
    explicit PluginModule(std::string path) : path_(std::move(path)) {}
    // Moving hands the loaded module over; the source is left released.
    PluginModule(PluginModule&& other) noexcept;
    PluginModule& operator=(PluginModule&& other) noexcept;
    ~PluginModule() { Release(); }

    // Loads the library and binds its exports; the type code, or 0 when the
    // file is no usable plug-in (it is then released again).
    uint32_t Load();
    // After a Load that gave 0.
    const core::LoadFailure& LoadFailure() const { return loadFailure_; }
    // Frees the module; true when nothing was loaded.
    bool Release();
    bool IsLoaded() const { return loadedType_ != 0; }
    // Loaded, and run in the plug-in host rather than in this process.
    bool RunsInHost() const { return IsLoaded() && loaded_->RunsInHost(); }
    // Release, take the new path, Load.
    uint32_t Rebind(std::string newPath);

    const std::string& Path() const { return path_; }
    // Which processor it is built for, by its name (plugin_width.h); a
    // 64-bit one runs in the 64-bit host, also while the program's own run
    // in its process.
    PluginWidth Width() const { return PluginWidthOf(path_); }

    // GetPluginInfo(0) read as a number; only on a loaded entry.
    uint32_t Type() const;
    // GetPluginInfo passed through as it stands.
    int GetInfo(int infono, char* buffer, int size) const;
    // The text of GetPluginInfo item infono, read only within a buffer of
    // size bytes whatever count the plug-in claims; empty for no such item.
    std::string InfoText(int infono, int size) const;

    // Whether the loaded plug-in exports name, wherever it runs.
    bool HasExport(const char* name) const;
    bool HasConfigurationDlg() const;
    int ConfigurationDlg(HWND parent, int fnc) const;

    // An export of a plug-in loaded in this process (SetPluginsInProcess),
    // for the tests that look inside fixture plug-ins; null for one that
    // runs in the host, whose addresses mean nothing here.
    FARPROC FindExport(const char* name) const;

    // The plug-in calls. Every call into a plug-in goes through these.
    int IsSupported(const char* fileName, const void* header) const;
    int GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const;
    int GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const;
    int GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const;
    // GetPicture with its blocks handed to use (LoadedPlugin::UsePicture):
    // a picture decoded in the host is read where the host left it.
    int UsePicture(const char* buf, long len, unsigned flag, susie::ProgressCallback progress,
                   const PictureUse& use) const;
    int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const;
    int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const;
    // expectedSize: what the caller expects a block of output to memory to
    // hold (the record's filesize), 0 if it does not know; a plug-in in the
    // host has a block of that size made ready while it works.
    int GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                long data, uint32_t expectedSize = 0) const;

    // The wide-character exports the loaded plug-in has (susie::WideExport
    // bits). The calls above use them by themselves where a name needs them
    // (wide_names.h); these call them as they stand, for comparing the two
    // (file input; -1 for one the plug-in lacks).
    uint32_t WideExports() const;
    int GetPictureInfoW(const wchar_t* file, long len, unsigned flag, susie::PictureInfoRecord* info) const;
    int GetPictureW(const wchar_t* file, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                    susie::ProgressCallback progress, long data) const;
    // table: of FileEntryRecordW.
    int GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const;

private:
    std::string path_;
    uint32_t loadedType_ = 0;
    std::unique_ptr<LoadedPlugin> loaded_;
    core::LoadFailure loadFailure_;
    // Calls of this entry that have not returned (a plug-in that pumps
    // messages can be asked to unload in the middle of one).
    mutable std::atomic<int> callsRunning_{0};
};

}  // namespace core
