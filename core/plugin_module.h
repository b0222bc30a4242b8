// One Susie plug-in: its file, and while it is loaded, its module and the
// entry points bound by its type. Entries stay released until needed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "susie_plugin.h"
#include "unique_handle.h"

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
    // Frees the module; true when nothing was loaded.
    bool Release();
    bool IsLoaded() const { return static_cast<bool>(module_); }
    // Release, take the new path, Load.
    uint32_t Rebind(std::string newPath);

    const std::string& Path() const { return path_; }
    HMODULE Module() const { return module_.get(); }

    // GetPluginInfo(0) read as a number; only on a loaded entry.
    uint32_t Type() const;
    // GetPluginInfo passed through as it stands.
    int GetInfo(int infono, char* buffer, int size) const;
    // The text of GetPluginInfo item infono, read only within a buffer of
    // size bytes whatever count the plug-in claims; empty for no such item.
    std::string InfoText(int infono, int size) const;

    bool HasConfigurationDlg() const;
    int ConfigurationDlg(HWND parent, int fnc) const;

    // Looks an export up in the loaded module (null when it is missing).
    FARPROC FindExport(const char* name) const;

    // The plug-in calls. Every call into a plug-in goes through these.
    int IsSupported(const char* fileName, const void* header) const;
    int GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const;
    int GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const;
    int GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const;
    int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const;
    int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const;
    int GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                long data) const;

private:
    template <typename Fn, typename... Args>
    static int Call(Fn fn, Args... args);

    void ClearEntryPoints();

    std::string path_;
    base::UniqueModule module_;
    susie::GetPluginInfoFn getPluginInfo_ = nullptr;
    susie::IsSupportedFn isSupported_ = nullptr;
    // The three entry points bound by type: GetPictureInfo, GetPicture,
    // GetPreview for image plug-ins; GetArchiveInfo, GetFile, GetFileInfo
    // for archive plug-ins.
    FARPROC first_ = nullptr;
    FARPROC second_ = nullptr;
    FARPROC third_ = nullptr;
    uint32_t boundType_ = 0;
};

}  // namespace core
