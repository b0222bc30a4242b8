// A plug-in loaded into the process that calls it: its module and the entry
// points bound by its type, called directly. The plug-in host process holds
// its plug-ins this way, and so does the program when it runs plug-ins in
// its own process.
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
    // The wide-character exports bound (susie::WideExport bits): the two
    // every plug-in may have and those of its type.
    uint32_t WideExports() const { return wideExports_; }

    int GetInfo(int infono, char* buffer, int size) const;
    int ConfigurationDlg(HWND parent, int fnc) const;
    int IsSupported(const char* fileName, void* header) const;
    int GetPictureInfo(const char* buf, LONG_PTR len, unsigned flag, susie::PictureInfoRecord* info) const;
    int GetPicture(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, LONG_PTR data) const;
    int GetPreview(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, LONG_PTR data) const;
    int GetArchiveInfo(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* table) const;
    int GetFileInfo(const char* buf, LONG_PTR len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const;
    int GetFile(const char* src, LONG_PTR len, char* dest, unsigned flag, susie::ProgressCallback progress,
                LONG_PTR data) const;

    // The wide-character exports; -1 (not implemented) for one the plug-in
    // lacks (0 for the two that answer a count or a yes).
    int GetInfoW(int infono, wchar_t* buffer, int size) const;
    int IsSupportedW(const wchar_t* fileName, void* header) const;
    int GetPictureInfoW(const wchar_t* buf, LONG_PTR len, unsigned flag, susie::PictureInfoRecord* info) const;
    int GetPictureW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                    susie::ProgressCallback progress, LONG_PTR data) const;
    int GetPreviewW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                    susie::ProgressCallback progress, LONG_PTR data) const;
    int GetArchiveInfoW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* table) const;
    int GetFileInfoW(const wchar_t* buf, LONG_PTR len, const wchar_t* name, unsigned flag,
                     susie::FileEntryRecordW* info) const;
    int GetFileW(const wchar_t* src, LONG_PTR len, wchar_t* dest, unsigned flag, susie::ProgressCallback progress,
                 LONG_PTR data) const;

private:
    void ClearEntryPoints();
    // The wide export of the bit, null when not bound.
    FARPROC Wide(uint32_t bit) const;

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
    // By bit number of susie::WideExport.
    FARPROC wide_[susie::kWideExportCount] = {};
    uint32_t wideExports_ = 0;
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
