// A plug-in loaded into the program's own process (SetPluginsInProcess),
// for comparing with the host: called directly, each call timed around the
// plug-in as the host times its own.
#pragma once

#include <memory>
#include <string>

#include "loaded_plugin.h"
#include "plugin_binding.h"

namespace core {

class InProcessPlugin : public LoadedPlugin {
public:
    // The plug-in at path, loaded; null when it is no usable plug-in. type:
    // its type code.
    // failure, when given, receives why it gave no plug-in.
    static std::unique_ptr<InProcessPlugin> Load(const std::string& path, uint32_t* type,
                                                 LoadFailure* failure = nullptr);

    bool Release() override;
    bool RunsInHost() const override { return false; }
    FARPROC FindExport(const char* name) const override;
    bool HasExport(const char* name) const override;

    int GetInfo(int infono, char* buffer, int size) const override;
    int ConfigurationDlg(HWND parent, int fnc) const override;
    int IsSupported(const char* fileName, const void* header) const override;
    int GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const override;
    int GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const override;
    int GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const override;
    int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const override;
    int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const override;
    int GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress, long data,
                uint32_t expectedSize) const override;

    uint32_t WideExports() const override;
    int IsSupportedW(const wchar_t* fileName, const void* header) const override;
    int GetPictureInfoW(const wchar_t* file, long len, unsigned flag, susie::PictureInfoRecord* info) const override;
    int GetPictureW(bool preview, const wchar_t* file, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                    susie::ProgressCallback progress, long data) const override;
    int GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const override;
    int GetFileInfoW(const wchar_t* file, long len, const wchar_t* name, unsigned flag,
                     susie::FileEntryRecordW* info) const override;
    int GetFileW(const wchar_t* file, long len, wchar_t* dest, unsigned flag, susie::ProgressCallback progress,
                 long data, uint32_t expectedSize) const override;

private:
    binding::PluginBinding binding_;
};

}  // namespace core
