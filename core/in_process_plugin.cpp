#include "in_process_plugin.h"

#include "performance_clock.h"
#include "plugin_calls.h"

namespace core {
namespace {

// A call of the plug-in, timed as the host times its own.
template <typename Call>
auto Timed(Call call) {
    const int64_t entered = base::PerformanceTicks();
    auto result = call();
    SetLastPluginCallTicks(base::PerformanceTicks() - entered);
    return result;
}

}  // namespace

std::unique_ptr<InProcessPlugin> InProcessPlugin::Load(const std::string& path, uint32_t* type,
                                                       LoadFailure* failure) {
    auto plugin = std::make_unique<InProcessPlugin>();
    *type = plugin->binding_.Load(path);
    if (failure) *failure = {true, plugin->binding_.LoadError(), plugin->binding_.RefusedType()};
    if (*type == 0) plugin.reset();
    return plugin;
}

bool InProcessPlugin::Release() { return binding_.Release(); }

FARPROC InProcessPlugin::FindExport(const char* name) const { return binding_.FindExport(name); }

bool InProcessPlugin::HasExport(const char* name) const { return binding_.FindExport(name) != nullptr; }

int InProcessPlugin::GetInfo(int infono, char* buffer, int size) const {
    return Timed([&] { return binding_.GetInfo(infono, buffer, size); });
}

int InProcessPlugin::ConfigurationDlg(HWND parent, int fnc) const {
    return Timed([&] { return binding_.ConfigurationDlg(parent, fnc); });
}

int InProcessPlugin::IsSupported(const char* fileName, const void* header) const {
    return Timed([&] { return binding_.IsSupported(fileName, const_cast<void*>(header)); });
}

int InProcessPlugin::GetPictureInfo(const char* buf, long len, unsigned flag,
                                    susie::PictureInfoRecord* info) const {
    return Timed([&] { return binding_.GetPictureInfo(buf, len, flag, info); });
}

int InProcessPlugin::GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                                susie::ProgressCallback progress, long data) const {
    return Timed([&] { return binding_.GetPicture(buf, len, flag, info, bits, progress, data); });
}

int InProcessPlugin::GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                                susie::ProgressCallback progress, long data) const {
    return Timed([&] { return binding_.GetPreview(buf, len, flag, info, bits, progress, data); });
}

int InProcessPlugin::GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const {
    return Timed([&] { return binding_.GetArchiveInfo(buf, len, flag, table); });
}

int InProcessPlugin::GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                                 susie::FileEntryRecord* info) const {
    return Timed([&] { return binding_.GetFileInfo(buf, len, name, flag, info); });
}

int InProcessPlugin::GetFile(const char* src, long len, char* dest, unsigned flag,
                             susie::ProgressCallback progress, long data, uint32_t) const {
    return Timed([&] { return binding_.GetFile(src, len, dest, flag, progress, data); });
}

uint32_t InProcessPlugin::WideExports() const { return binding_.WideExports(); }

int InProcessPlugin::IsSupportedW(const wchar_t* fileName, const void* header) const {
    return Timed([&] { return binding_.IsSupportedW(fileName, const_cast<void*>(header)); });
}

int InProcessPlugin::GetPictureInfoW(const wchar_t* file, long len, unsigned flag,
                                     susie::PictureInfoRecord* info) const {
    return Timed([&] { return binding_.GetPictureInfoW(file, len, flag, info); });
}

int InProcessPlugin::GetPictureW(bool preview, const wchar_t* file, long len, unsigned flag, HLOCAL* info,
                                 HLOCAL* bits, susie::ProgressCallback progress, long data) const {
    return Timed([&] {
        return preview ? binding_.GetPreviewW(file, len, flag, info, bits, progress, data)
                       : binding_.GetPictureW(file, len, flag, info, bits, progress, data);
    });
}

int InProcessPlugin::GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const {
    return Timed([&] { return binding_.GetArchiveInfoW(file, len, flag, table); });
}

int InProcessPlugin::GetFileInfoW(const wchar_t* file, long len, const wchar_t* name, unsigned flag,
                                  susie::FileEntryRecordW* info) const {
    return Timed([&] { return binding_.GetFileInfoW(file, len, name, flag, info); });
}

int InProcessPlugin::GetFileW(const wchar_t* file, long len, wchar_t* dest, unsigned flag,
                              susie::ProgressCallback progress, long data, uint32_t) const {
    return Timed([&] { return binding_.GetFileW(file, len, dest, flag, progress, data); });
}

}  // namespace core
