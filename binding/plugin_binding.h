// A plug-in loaded into this process: its module and the entry points bound
// by its type, called directly. The plug-in host process holds its plug-ins
// this way, and so does the program when it runs plug-ins in its own
// process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "susie_plugin.h"
#include "unique_handle.h"

namespace binding {

class PluginBinding {
public:
    PluginBinding() = default;
    ~PluginBinding() { Release(); }
    PluginBinding(const PluginBinding&) = delete;
    PluginBinding& operator=(const PluginBinding&) = delete;

    // Loads the library at path and binds its exports; the type code, or 0
    // when the file is no usable plug-in (it is then released again).
    // loaded sees the module as soon as the library is in memory, before
    // any of its exports runs.
    uint32_t Load(const std::string& path, const std::function<void(HMODULE)>& loaded = {});
    // After a Load that gave 0: the system's error when the library did not
    // load (0 when it did), and the type GetPluginInfo(0) named (0 when it
    // was not asked).
    DWORD LoadError() const { return loadError_; }
    uint32_t RefusedType() const { return refusedType_; }
    bool Release();
    bool IsLoaded() const { return static_cast<bool>(module_); }
    HMODULE Module() const { return module_.get(); }

    uint32_t Type() const;
    FARPROC FindExport(const char* name) const;

    int GetInfo(int infono, char* buffer, int size) const;
    int ConfigurationDlg(HWND parent, int fnc) const;
    int IsSupported(const char* fileName, void* header) const;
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
    void ClearEntryPoints();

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
    DWORD loadError_ = 0;
    uint32_t refusedType_ = 0;
};

// FARPROC to a typed entry point; through void(*)() to keep the compiler's
// function-cast warning quiet, since the types really do differ.
template <typename Fn>
Fn ExportAs(FARPROC p) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

}  // namespace binding
