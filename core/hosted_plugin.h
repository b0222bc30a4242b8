// A plug-in that runs in the plug-in host processes of one kind
// (plugin_host.h): each call is a request to the host of the calling
// thread's lane, and what the plug-in returns comes back as handles and
// records of this process, read from the reply through the host kind's
// ReplyRecords. A plug-in that crashed or hung in this run makes no more
// calls (the user was told). Its settings dialog runs in a host of its own,
// with the user's rights.
#pragma once

#include <memory>
#include <string>

#include "loaded_plugin.h"
#include "plugin_host.h"

namespace core {

class HostedPlugin : public LoadedPlugin {
public:
    // The plug-in at path, loaded in the host of the kind in this thread's
    // lane; null when it is no usable plug-in or no host could load it.
    // type: its type code. failure, when given, receives why it gave no
    // plug-in.
    static std::unique_ptr<HostedPlugin> Load(PluginHost& host, const HostKind& kind, const std::string& path,
                                              uint32_t* type, LoadFailure* failure = nullptr);

    explicit HostedPlugin(PluginHost& host) : host_(host) {}
    ~HostedPlugin() override { Release(); }
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    bool Release() override;
    bool RunsInHost() const override { return true; }
    FARPROC FindExport(const char*) const override { return nullptr; }
    bool HasExport(const char* name) const override;

    int GetInfo(int infono, char* buffer, int size) const override;
    int ConfigurationDlg(HWND parent, int fnc) const override;
    int IsSupported(const char* fileName, const void* header) const override;
    int GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const override;
    int GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const override;
    int GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                   susie::ProgressCallback progress, long data) const override;
    // The pixels are read in the lane's data area, where the host put them,
    // while the lane is held; only the bitmap information is copied.
    int UsePicture(const char* buf, long len, unsigned flag, susie::ProgressCallback progress,
                   const PictureUse& use) const override;
    int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const override;
    int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const override;
    // With output to memory and an expected size, a block of that size is
    // made ready here while the plug-in works, so that the copy of a large
    // entry does not wait for fresh memory (about 1.5 ms per 4 MiB under
    // Wine).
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
    // One call through the host, timed as the host timed it; 0 once the
    // reply was read, or what the call returns when it could not be made or
    // the plug-in did not come back (failed, unless the user stopped it or
    // there was no memory for it).
    int Call(const HostRequest& request, int failed, const PluginHost::ReplyReader& readReply) const;
    // The calls of either width, once their input is in the request.
    int Supported(HostRequest& request, const void* header) const;
    int PictureInfo(HostRequest& request, susie::PictureInfoRecord* info) const;
    // A picture call (GetPicture, GetPreview); readBlocks sees a reply that
    // returned.
    int ReadPicture(HostRequest& request, susie::ProgressCallback progress,
                    const PluginHost::ReplyReader& readBlocks) const;
    int ArchiveInfo(HostRequest& request, HLOCAL* table) const;
    // block: where output to memory goes.
    int File(HostRequest& request, HLOCAL* block, susie::ProgressCallback progress, uint32_t expectedSize) const;
    const ReplyRecords& Records() const { return *guest_.kind->records; }

    PluginHost& host_;
    PluginHost::Guest guest_;
};

}  // namespace core
