#include "plugin_binding.h"

namespace binding {
namespace {

bool IsAbsolutePath(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

FARPROC PluginBinding::FindExport(const char* name) const {
    return module_ ? GetProcAddress(module_.get(), name) : nullptr;
}

void PluginBinding::ClearEntryPoints() {
    getPluginInfo_ = nullptr;
    isSupported_ = nullptr;
    first_ = second_ = third_ = nullptr;
    boundType_ = 0;
    for (FARPROC& wide : wide_) wide = nullptr;
    wideExports_ = 0;
}

FARPROC PluginBinding::Wide(uint32_t bit) const {
    return wide_[__builtin_ctz(bit)];
}

uint32_t PluginBinding::Load(const std::string& path, const std::function<void(HMODULE)>& loaded) {
    if (module_) return Type();
    loadError_ = 0;
    refusedType_ = 0;

    // A plug-in given by its full path may bring DLLs of its own beside it:
    // let the loader look in the plug-in's folder for them, then in the
    // default folders. A bare name (the codec library) goes through the
    // normal search order.
    DWORD flags =
        IsAbsolutePath(path) ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : 0;
    module_.reset(LoadLibraryExA(path.c_str(), nullptr, flags));
    if (!module_) {
        loadError_ = GetLastError();
        if (loadError_ == 0) loadError_ = ERROR_GEN_FAILURE;
        return 0;
    }
    if (loaded) loaded(module_.get());

    getPluginInfo_ = ExportAs<susie::GetPluginInfoFn>(FindExport(susie::kExportGetPluginInfo));
    isSupported_ = ExportAs<susie::IsSupportedFn>(FindExport(susie::kExportIsSupported));
    uint32_t type = (getPluginInfo_ && isSupported_) ? Type() : 0;

    bool complete = false;
    if (type == susie::kTypeImage) {
        first_ = FindExport(susie::kExportGetPictureInfo);
        second_ = FindExport(susie::kExportGetPicture);
        third_ = FindExport(susie::kExportGetPreview);
        complete = first_ && second_;
    } else if (type == susie::kTypeArchive) {
        first_ = FindExport(susie::kExportGetArchiveInfo);
        second_ = FindExport(susie::kExportGetFile);
        third_ = FindExport(susie::kExportGetFileInfo);
        complete = first_ && second_ && third_;
    }
    if (!complete) {
        refusedType_ = type;
        Release();
        return 0;
    }
    boundType_ = type;
    // The wide exports of its kind, where it has them: an image plug-in's
    // GetArchiveInfoW means nothing to us.
    const uint32_t ofType = susie::kWideGetPluginInfo | susie::kWideIsSupported |
                            (type == susie::kTypeImage
                                 ? susie::kWideGetPictureInfo | susie::kWideGetPicture | susie::kWideGetPreview
                                 : susie::kWideGetArchiveInfo | susie::kWideGetFileInfo | susie::kWideGetFile);
    for (int i = 0; i < susie::kWideExportCount; ++i) {
        if (!(ofType & (1u << i))) continue;
        wide_[i] = FindExport(susie::kWideExportNames[i]);
        if (wide_[i]) wideExports_ |= 1u << i;
    }
    return type;
}

bool PluginBinding::Release() {
    ClearEntryPoints();
    if (!module_) return true;
    return FreeLibrary(module_.release()) != FALSE;
}

int PluginBinding::GetInfo(int infono, char* buffer, int size) const {
    if (!getPluginInfo_) return 0;
    return getPluginInfo_(infono, buffer, size);
}

uint32_t PluginBinding::Type() const {
    unsigned char buffer[8] = {};
    GetInfo(0, reinterpret_cast<char*>(buffer), sizeof buffer);
    return buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
}

int PluginBinding::ConfigurationDlg(HWND parent, int fnc) const {
    auto fn = ExportAs<susie::ConfigurationDlgFn>(FindExport(susie::kExportConfigurationDlg));
    if (!fn) return susie::kNotImplemented;
    return fn(parent, fnc);
}

int PluginBinding::IsSupported(const char* fileName, void* header) const {
    if (!isSupported_) return 0;
    return isSupported_(fileName, header);
}

int PluginBinding::GetPictureInfo(const char* buf, LONG_PTR len, unsigned flag, susie::PictureInfoRecord* info) const {
    if (boundType_ != susie::kTypeImage) return susie::kNotImplemented;
    return ExportAs<susie::GetPictureInfoFn>(first_)(buf, len, flag, info);
}

int PluginBinding::GetPicture(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                              susie::ProgressCallback progress, LONG_PTR data) const {
    if (boundType_ != susie::kTypeImage) return susie::kNotImplemented;
    return ExportAs<susie::GetPictureFn>(second_)(buf, len, flag, info, bits, progress, data);
}

int PluginBinding::GetPreview(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                              susie::ProgressCallback progress, LONG_PTR data) const {
    if (boundType_ != susie::kTypeImage || !third_) return susie::kNotImplemented;
    return ExportAs<susie::GetPictureFn>(third_)(buf, len, flag, info, bits, progress, data);
}

int PluginBinding::GetArchiveInfo(const char* buf, LONG_PTR len, unsigned flag, HLOCAL* table) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return ExportAs<susie::GetArchiveInfoFn>(first_)(buf, len, flag, table);
}

int PluginBinding::GetFile(const char* src, LONG_PTR len, char* dest, unsigned flag, susie::ProgressCallback progress,
                           LONG_PTR data) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return ExportAs<susie::GetFileFn>(second_)(src, len, dest, flag, progress, data);
}

int PluginBinding::GetFileInfo(const char* buf, LONG_PTR len, const char* name, unsigned flag,
                               susie::FileEntryRecord* info) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return ExportAs<susie::GetFileInfoFn>(third_)(buf, len, name, flag, info);
}


int PluginBinding::GetInfoW(int infono, wchar_t* buffer, int size) const {
    FARPROC fn = Wide(susie::kWideGetPluginInfo);
    return fn ? ExportAs<susie::GetPluginInfoWFn>(fn)(infono, buffer, size) : 0;
}

int PluginBinding::IsSupportedW(const wchar_t* fileName, void* header) const {
    FARPROC fn = Wide(susie::kWideIsSupported);
    return fn ? ExportAs<susie::IsSupportedWFn>(fn)(fileName, header) : 0;
}

int PluginBinding::GetPictureInfoW(const wchar_t* buf, LONG_PTR len, unsigned flag,
                                   susie::PictureInfoRecord* info) const {
    FARPROC fn = Wide(susie::kWideGetPictureInfo);
    return fn ? ExportAs<susie::GetPictureInfoWFn>(fn)(buf, len, flag, info) : susie::kNotImplemented;
}

int PluginBinding::GetPictureW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                               susie::ProgressCallback progress, LONG_PTR data) const {
    FARPROC fn = Wide(susie::kWideGetPicture);
    return fn ? ExportAs<susie::GetPictureWFn>(fn)(buf, len, flag, info, bits, progress, data)
              : susie::kNotImplemented;
}

int PluginBinding::GetPreviewW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                               susie::ProgressCallback progress, LONG_PTR data) const {
    FARPROC fn = Wide(susie::kWideGetPreview);
    return fn ? ExportAs<susie::GetPictureWFn>(fn)(buf, len, flag, info, bits, progress, data)
              : susie::kNotImplemented;
}

int PluginBinding::GetArchiveInfoW(const wchar_t* buf, LONG_PTR len, unsigned flag, HLOCAL* table) const {
    FARPROC fn = Wide(susie::kWideGetArchiveInfo);
    return fn ? ExportAs<susie::GetArchiveInfoWFn>(fn)(buf, len, flag, table) : susie::kNotImplemented;
}

int PluginBinding::GetFileInfoW(const wchar_t* buf, LONG_PTR len, const wchar_t* name, unsigned flag,
                                susie::FileEntryRecordW* info) const {
    FARPROC fn = Wide(susie::kWideGetFileInfo);
    return fn ? ExportAs<susie::GetFileInfoWFn>(fn)(buf, len, name, flag, info) : susie::kNotImplemented;
}

int PluginBinding::GetFileW(const wchar_t* src, LONG_PTR len, wchar_t* dest, unsigned flag,
                            susie::ProgressCallback progress, LONG_PTR data) const {
    FARPROC fn = Wide(susie::kWideGetFile);
    return fn ? ExportAs<susie::GetFileWFn>(fn)(src, len, dest, flag, progress, data) : susie::kNotImplemented;
}

}  // namespace binding
