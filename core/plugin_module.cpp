#include "plugin_module.h"

#include <vector>

namespace core {
namespace {

// FARPROC to a typed entry point; through void(*)() to keep the compiler's
// function-cast warning quiet, since the types really do differ.
template <typename Fn>
Fn As(FARPROC p) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

bool IsAbsolutePath(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

template <typename Fn, typename... Args>
int PluginModule::Call(Fn fn, Args... args) {
    return fn(args...);
}

PluginModule::PluginModule(PluginModule&& other) noexcept { *this = std::move(other); }

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
    if (this == &other) return *this;
    Release();
    path_ = std::move(other.path_);
    module_ = std::move(other.module_);
    getPluginInfo_ = other.getPluginInfo_;
    isSupported_ = other.isSupported_;
    first_ = other.first_;
    second_ = other.second_;
    third_ = other.third_;
    boundType_ = other.boundType_;
    other.ClearEntryPoints();
    return *this;
}

FARPROC PluginModule::FindExport(const char* name) const {
    return module_ ? GetProcAddress(module_.get(), name) : nullptr;
}

void PluginModule::ClearEntryPoints() {
    getPluginInfo_ = nullptr;
    isSupported_ = nullptr;
    first_ = second_ = third_ = nullptr;
    boundType_ = 0;
}

uint32_t PluginModule::Load() {
    if (module_) return Type();

    // A plug-in given by its full path may bring DLLs of its own beside it:
    // let the loader look in the plug-in's folder for them, then in the
    // default folders. A bare name (the codec library) goes through the
    // normal search order.
    DWORD flags =
        IsAbsolutePath(path_) ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : 0;
    module_.reset(LoadLibraryExA(path_.c_str(), nullptr, flags));
    if (!module_) return 0;

    getPluginInfo_ = As<susie::GetPluginInfoFn>(FindExport(susie::kExportGetPluginInfo));
    isSupported_ = As<susie::IsSupportedFn>(FindExport(susie::kExportIsSupported));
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
        Release();
        return 0;
    }
    boundType_ = type;
    return type;
}

bool PluginModule::Release() {
    ClearEntryPoints();
    if (!module_) return true;
    return FreeLibrary(module_.release()) != FALSE;
}

uint32_t PluginModule::Rebind(std::string newPath) {
    Release();
    path_ = std::move(newPath);
    return Load();
}

int PluginModule::GetInfo(int infono, char* buffer, int size) const {
    if (!getPluginInfo_) return 0;
    return Call(getPluginInfo_, infono, buffer, size);
}

uint32_t PluginModule::Type() const {
    unsigned char buffer[8] = {};
    GetInfo(0, reinterpret_cast<char*>(buffer), sizeof buffer);
    return buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
}

std::string PluginModule::InfoText(int infono, int size) const {
    // One byte more than the plug-in is told, so that a text that fills the
    // whole buffer without its NUL still ends inside our memory.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    if (GetInfo(infono, buffer.data(), size) == 0) return {};
    size_t n = 0;
    while (n < static_cast<size_t>(size) && buffer[n]) ++n;
    return std::string(buffer.data(), n);
}

bool PluginModule::HasConfigurationDlg() const {
    return FindExport(susie::kExportConfigurationDlg) != nullptr;
}

int PluginModule::ConfigurationDlg(HWND parent, int fnc) const {
    auto fn = As<susie::ConfigurationDlgFn>(FindExport(susie::kExportConfigurationDlg));
    if (!fn) return susie::kNotImplemented;
    return Call(fn, parent, fnc);
}

int PluginModule::IsSupported(const char* fileName, const void* header) const {
    if (!isSupported_) return 0;
    return Call(isSupported_, fileName, const_cast<void*>(header));
}

int PluginModule::GetPictureInfo(const char* buf, long len, unsigned flag,
                                 susie::PictureInfoRecord* info) const {
    if (boundType_ != susie::kTypeImage) return susie::kNotImplemented;
    return Call(As<susie::GetPictureInfoFn>(first_), buf, len, flag, info);
}

int PluginModule::GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (boundType_ != susie::kTypeImage) return susie::kNotImplemented;
    return Call(As<susie::GetPictureFn>(second_), buf, len, flag, info, bits, progress, data);
}

int PluginModule::GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (boundType_ != susie::kTypeImage || !third_) return susie::kNotImplemented;
    return Call(As<susie::GetPictureFn>(third_), buf, len, flag, info, bits, progress, data);
}

int PluginModule::GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return Call(As<susie::GetArchiveInfoFn>(first_), buf, len, flag, table);
}

int PluginModule::GetFile(const char* src, long len, char* dest, unsigned flag,
                          susie::ProgressCallback progress, long data) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return Call(As<susie::GetFileFn>(second_), src, len, dest, flag, progress, data);
}

int PluginModule::GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                              susie::FileEntryRecord* info) const {
    if (boundType_ != susie::kTypeArchive) return susie::kNotImplemented;
    return Call(As<susie::GetFileInfoFn>(third_), buf, len, name, flag, info);
}

}  // namespace core
