// One Susie plug-in: its file, and while it is loaded, the plug-in with the
// entry points bound by its type. Entries stay released until needed.
//
// The plug-in itself runs in the plug-in host process (plugin_host.h); its
// results come back as handles of this process, so a caller sees the
// interface as if the plug-in were loaded here. Threads in different host
// lanes may call one entry at the same time: each lane's host has a copy of
// the plug-in of its own, loaded at the entry's first call there. A plug-in
// that crashed or hung in this run loads no more, and its calls fail (the
// user was told). Its settings dialog runs in a host of its own, with the
// user's rights. SetPluginsInProcess (plugin_calls.h) runs plug-ins loaded
// afterwards in the program's own process instead, for comparison only:
// nothing switches to it by itself, and a plug-in that failed in a host is
// not loaded there either.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin_binding.h"
#include "plugin_host.h"
#include "susie_plugin.h"

namespace core {

// A block of a host's reply as a handle of this process, as the plug-in's
// own would have been; span is of the reply's checked copy
// (hostlink::TakeReply), and the bytes are read once. Null for no block.
HLOCAL CopyReplyBlock(const char* data, const hostlink::Span& span);

// Why a Load gave no plug-in, as far as its loader could tell.
struct LoadFailure {
    // The loader answered: the file was tried (false when no host could
    // run it, or the load was stopped or crashed).
    bool answered = false;
    // The system's error when the library did not load; 0 when it did.
    uint32_t systemError = 0;
    // The type GetPluginInfo(0) named when the library loaded.
    uint32_t refusedType = 0;
};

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
    bool RunsInHost() const { return IsLoaded() && !local_; }
    // Release, take the new path, Load.
    uint32_t Rebind(std::string newPath);

    const std::string& Path() const { return path_; }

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
    int GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const;
    int GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                    susie::FileEntryRecord* info) const;
    // expectedSize: what the caller expects a block of output to memory to
    // hold (the record's filesize), 0 if it does not know. With the plug-in
    // in the host, a block of that size is made ready here while the
    // plug-in works, so that the copy of a large entry does not wait for
    // fresh memory (about 1.5 ms per 4 MiB under Wine).
    int GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                long data, uint32_t expectedSize = 0) const;

private:
    // One call through the host: makes sure the plug-in is loaded in the
    // current host first. failed: what the call returns when it cannot be
    // made or the plug-in does not come back.
    int HostCall(HostRequest& request, int failed, const PluginHost::ReplyReader& readReply) const;
    bool InCurrentHost() const;
    // Loads the plug-in in the host of this thread's lane and notes where;
    // its type code, or 0. retry: for the second try of a call.
    uint32_t LoadInCurrentHost(bool retry) const;
    bool HasFailed() const;
    int ReadPicture(hostlink::Request kind, const char* function, const char* buf, long len, unsigned flag,
                    HLOCAL* info, HLOCAL* bits, susie::ProgressCallback progress) const;

    std::string path_;
    uint32_t loadedType_ = 0;
    mutable core::LoadFailure loadFailure_;
    // In the program's own process:
    std::unique_ptr<PluginBinding> local_;
    // In the hosts, by lane: the host's number for it, under which host
    // (each lane's own written only by the calls in that lane).
    mutable uint32_t hostSlot_[kAllLanes] = {};
    mutable uint32_t hostGeneration_[kAllLanes] = {};
    // Calls of this entry that have not returned (a plug-in that pumps
    // messages can be asked to unload in the middle of one).
    mutable std::atomic<int> callsRunning_{0};
};

}  // namespace core
