// A loaded plug-in as PluginModule calls it, one implementation for each
// place a plug-in runs: InProcessPlugin (in this process, over
// binding::PluginBinding) and HostedPlugin (in a plug-in host process,
// over PluginHost). PluginModule picks one at its load and checks what is
// the same wherever it runs (the plug-in's type, the calls running); an
// implementation makes the call and times it where the plug-in runs
// (SetLastPluginCallTicks), as the interface's call would.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "susie_plugin.h"
#include "unique_handle.h"

namespace core {

// A decoded picture's two blocks as GetPicture returned them, for a caller
// to read while it is handed them: the bitmap information is this
// process's own copy; the pixels may lie where the plug-in's side left
// them. Sizes are what may be read of each; a missing block is null.
struct PictureBlocks {
    const void* info = nullptr;
    size_t infoSize = 0;
    const void* bits = nullptr;
    size_t bitsSize = 0;
};
using PictureUse = std::function<int(const PictureBlocks&)>;

// Why a load gave no plug-in, as far as its loader could tell.
struct LoadFailure {
    // The loader answered: the file was tried (false when no host could
    // run it, or the load was stopped or crashed).
    bool answered = false;
    // The system's error when the library did not load; 0 when it did.
    uint32_t systemError = 0;
    // The type GetPluginInfo(0) named when the library loaded.
    uint32_t refusedType = 0;
};

class LoadedPlugin {
public:
    virtual ~LoadedPlugin() = default;

    // Frees the plug-in; true when it went (a DLL's FreeLibrary may fail).
    virtual bool Release() = 0;
    // Whether its calls cross into a plug-in host.
    virtual bool RunsInHost() const = 0;
    // An export's address in this process; null where the plug-in runs
    // elsewhere, whose addresses mean nothing here.
    virtual FARPROC FindExport(const char* name) const = 0;
    virtual bool HasExport(const char* name) const = 0;

    virtual int GetInfo(int infono, char* buffer, int size) const = 0;
    virtual int ConfigurationDlg(HWND parent, int fnc) const = 0;
    virtual int IsSupported(const char* fileName, const void* header) const = 0;
    virtual int GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const = 0;
    virtual int GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                           susie::ProgressCallback progress, long data) const = 0;
    virtual int GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                           susie::ProgressCallback progress, long data) const = 0;
    // GetPicture whose blocks are handed to use once it returned success,
    // and let go when use returns: the plug-in's result, or use's. Where
    // the plug-in runs elsewhere, the pixels need not be copied here.
    virtual int UsePicture(const char* buf, long len, unsigned flag, susie::ProgressCallback progress,
                           const PictureUse& use) const {
        HLOCAL info = nullptr, bits = nullptr;
        const int result = GetPicture(buf, len, flag, &info, &bits, progress, 0);
        base::LockedBlock infoBlock(info), bitsBlock(bits);
        if (result != susie::kSuccess) return result;
        return use({infoBlock.data(), infoBlock.size(), bitsBlock.data(), bitsBlock.size()});
    }
    virtual int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const = 0;
    virtual int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                            susie::FileEntryRecord* info) const = 0;
    // expectedSize: what the caller expects a block of output to memory to
    // hold, 0 if it does not know (PluginModule::GetFile).
    virtual int GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                        long data, uint32_t expectedSize) const = 0;

    // The wide-character exports it has (susie::WideExport bits), and their
    // calls with file input: UTF-16 names and records. A call of one it
    // lacks is not implemented.
    virtual uint32_t WideExports() const = 0;
    virtual int IsSupportedW(const wchar_t* fileName, const void* header) const = 0;
    virtual int GetPictureInfoW(const wchar_t* file, long len, unsigned flag, susie::PictureInfoRecord* info) const = 0;
    // preview: GetPreviewW instead of GetPictureW.
    virtual int GetPictureW(bool preview, const wchar_t* file, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                            susie::ProgressCallback progress, long data) const = 0;
    // table: of FileEntryRecordW.
    virtual int GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const = 0;
    virtual int GetFileInfoW(const wchar_t* file, long len, const wchar_t* name, unsigned flag,
                             susie::FileEntryRecordW* info) const = 0;
    virtual int GetFileW(const wchar_t* file, long len, wchar_t* dest, unsigned flag, susie::ProgressCallback progress,
                         long data, uint32_t expectedSize) const = 0;
};

}  // namespace core
