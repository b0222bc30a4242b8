// The program's side of the plug-in host processes (tarnwick-host.exe,
// beside the program, started with fewer rights than the program: see
// host_process.h): starts one when a plug-in is first needed, sends it one
// request at a time and waits for the reply, the host's end, the time limit
// or the user, whichever comes first. A host that crashed, hung or was
// stopped is replaced by a new one at the next call; the plug-in that
// brought it down is not called again while the program runs, in any host.
//
// Only a plug-in that is to blame is blamed. A host found ended before a
// request (a thread a plug-in left behind crashed between calls) is
// replaced without a word. A crash is charged to the plug-in whose code it
// happened in, where the host can tell. A plug-in that crashes or hangs
// while it is loaded, asked GetPluginInfo or called for the first time,
// right after another plug-in's call in the same host, is tried once more
// in a fresh host before it is blamed: the host may have been broken by
// the other. And once a plug-in has returned an error or crashed, the next
// call of another plug-in goes to a fresh host.
//
// There are a few hosts side by side ("lanes"), each with its own process
// and its own lock: a thread calls in the lane it chose (ScopedHostLane;
// lane 0 unless it did), so that several threads can each have a picture
// decoded at the same time, even by a plug-in that is not safe to call from
// two threads: no host ever runs two calls at once.
#pragma once

#include <windows.h>

#include <atomic>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host_protocol.h"
#include "loaded_plugin.h"
#include "susie_plugin.h"

namespace core {

// How many hosts may run side by side: lane 0 and a conversion pool's
// threads, one lane each.
inline constexpr int kHostLanes = 9;
// And one more, for a plug-in's settings dialog (ScopedSettingsHost).
inline constexpr int kSettingsLane = kHostLanes;
inline constexpr int kAllLanes = kHostLanes + 1;

// What the program asks the host to do; see hostlink::ControlBlock. Which
// plug-in it is for, and its slot in the host, PluginHost adds.
struct HostRequest {
    hostlink::Request kind = hostlink::Request::kNone;
    int32_t len = 0;
    uint32_t flag = 0;
    uint32_t options = 0;
    uint32_t window = 0;
    // File names, entry names, folders; with wide, UTF-16 as bytes (the
    // call goes to the plug-in's wide-character export).
    std::string_view text, text2;
    bool wide = false;
    const void* input = nullptr;  // null: no input block
    uint32_t inputSize = 0;
    // The input is a reading call's memory image: when it lies in a shared
    // image (shared_images.h), the host maps it instead of getting a copy.
    bool inputIsImage = false;
    // For the message when the call fails: the function.
    const char* function = "";
    // Waits without a time limit (the plug-in's own dialogs wait for the
    // user, not for the plug-in).
    bool untimed = false;
    // The caller's own work, done once the request is sent, while the host
    // runs it (making ready for the reply).
    std::function<void()> whileWaiting;
};

enum class HostCallEnd {
    kReturned,  // the reply is there
    kFailed,    // the plug-in crashed or hung, or no host could run it
    kAborted,   // stopped at the user's request
    // No room for the request or the reply, or the host could not map the
    // memory input: the plug-in was not asked, or its results were lost.
    kNoMemory,
};

// A block of a host's reply as a handle of this process, as the plug-in's
// own would have been; span is of the reply's checked copy
// (hostlink::TakeReply), and the bytes are read once. Null for no block.
HLOCAL CopyReplyBlock(const char* data, const hostlink::Span& span);

// How the records of a host's replies read in this process: for a host of
// the program's own width, as they stand; for the 64-bit host, turned into
// the program's own records. A position or size a 64-bit plug-in gives that
// the program's record cannot hold is kBeyond32Bits there, never cut.
class ReplyRecords {
public:
    virtual ~ReplyRecords() = default;
    // GetPictureInfo's record, hInfo left null (it comes as the first block).
    virtual susie::PictureInfoRecord PictureInfo(const hostlink::Reply& reply) const;
    virtual susie::FileEntryRecord FileInfo(const hostlink::Reply& reply) const;
    virtual susie::FileEntryRecordW FileInfoW(const hostlink::Reply& reply) const;
    // GetArchiveInfo's table, from the reply's checked copy of its block, as
    // a handle of this process; null for no block.
    virtual HLOCAL EntryTable(const char* data, const hostlink::Span& block) const;
    virtual HLOCAL EntryTableW(const char* data, const hostlink::Span& block) const;
};

// A kind of plug-in host: the program it runs (beside ours), how its
// replies read, and its number among the kinds.
struct HostKind {
    const char* fileName;
    const ReplyRecords* records;
    int index;
};

// The host the program's plug-ins (.spi) run in: tarnwick-host.exe, of the
// program's own width.
const HostKind& NativeHost();
// The host of 64-bit plug-ins (.sph) on 64-bit Windows: tarnwick-host64.exe.
const HostKind& X64Host();
inline constexpr int kHostKinds = 2;
// Every lane of every kind, numbered kind by kind (kind.index * kAllLanes +
// lane): what keeps things by host, whatever its kind, counts them so.
inline constexpr int kAllHostLanes = kHostKinds * kAllLanes;

class PluginHost {
public:
    // The host connections of the process, of every kind (never destroyed:
    // plug-in entries may outlive static objects, and the hosts end with
    // us).
    static PluginHost& Instance();

    // A plug-in as the hosts know it, from its load to its release. Each
    // lane's host loads a copy of its own at the plug-in's first call in the
    // lane, and loses it when the host ends; the lanes keep the copies'
    // slots, not the guest.
    struct Guest {
        // As the caller names it: what failures are told and kept by.
        std::string path;
        // The hosts it runs in.
        const HostKind* kind = &NativeHost();
        uint32_t id = 0;  // 0 until loaded
        // Its wide-character exports (susie::WideExport bits), as its load
        // found them.
        mutable std::atomic<uint32_t> wideExports{0};
        // The lanes whose host has been given a copy (one bit each), so
        // that a release waits for no other lane's call.
        mutable std::atomic<uint32_t> lanes{0};
        // What the last load that gave no plug-in was told.
        mutable LoadFailure loadFailure;
    };

    // The host of a lane: changes each time a new one starts there (no two
    // hosts of the run share a number), 0 while none runs.
    uint32_t Generation(int lane, const HostKind& kind = NativeHost()) const;
    // The host of this thread's lane.
    uint32_t Generation() const;

    // Loads the guest in the host of this thread's lane (once more in a
    // fresh host when the first one ended in a way that may not have been
    // this plug-in's doing); its type code, or 0 when it is no plug-in or
    // could not be loaded (the guest is then left unloaded).
    uint32_t Load(Guest& guest);
    // Sends the request for a loaded guest to the host of this thread's lane
    // and waits, loading the guest there first where that host has no copy
    // yet. A host replaced before the request gets it once more; one that
    // ended in a way that may not have been this plug-in's doing, once more
    // in a fresh host. readReply sees a copy of the reply, taken once and
    // checked, and the data area its blocks lie in (only with kReturned).
    using ReplyReader = std::function<void(const hostlink::Reply&, const char* data)>;
    HostCallEnd Call(const Guest& guest, const HostRequest& request, const ReplyReader& readReply);
    // Frees the guest's copy in each lane's host that has one; the guest is
    // unloaded afterwards.
    void Release(Guest& guest);

    // A plug-in that crashed or hung in this run, in any lane.
    bool HasFailed(const std::string& pluginPath) const;
    // What it did: "GetPicture: アクセス違反 (…)"; empty when it did not fail.
    std::string FailureOf(const std::string& pluginPath) const;
    // The user turned it on again: it is loaded and called as before its
    // failure (and told of again if it fails again).
    void Forgive(const std::string& pluginPath);
    // The last try to start a host of the kind failed (the user has been
    // told why), and none has started since.
    bool Unavailable(const HostKind& kind = NativeHost()) const;

    // Ends every host now, of every kind (the tests start from fresh ones).
    void Stop();
    // Ends the hosts of one lane, of every kind, if they run: a pool of
    // threads ends its lanes when it is done, so that their hosts' data
    // areas, as large as the largest picture they passed, do not stay
    // mapped here.
    void EndLane(int lane);

    // The process of a lane's host, null while none runs (for the tests).
    HANDLE Process(int lane, const HostKind& kind = NativeHost()) const;

private:
    PluginHost();
    struct Connection;
    struct Lane;
    struct Verdict;
    struct Written;
    // How one exchange with a host ended, besides the ends a caller sees.
    enum class Step {
        kReturned,
        kFailed,
        kAborted,
        kNoMemory,
        // The host the guest was loaded in is gone (ended, found ended, or
        // handed over to a fresh one): load it in the lane's host again and
        // send the request once more.
        kReload,
        // The host ended in the call in a way that may not have been this
        // plug-in's doing; nobody was blamed. Load it in the lane's new host
        // and send the request once more, as its second try.
        kRetry,
        // The guest was loaded in the lane's host first, and somebody is to
        // be told of something that happened meanwhile: the request goes
        // next, once they have been.
        kLoadedFirst,
    };

    // One turn of a call under the lane's lock: the guest loaded where the
    // lane's host has no copy, then the request; who is to blame is told
    // once the lock is let go.
    // request null: the load alone, its type code in *loadedType.
    Step Turn(int laneNumber, const Guest& guest, const HostRequest* request, bool retry,
              const ReplyReader* readReply, uint32_t* loadedType);
    // Loads the guest in the lane's host, twice at most; its slot there, 0
    // when it did not load.
    uint32_t LoadLocked(Lane& lane, int laneNumber, const Guest& guest, bool retry, Verdict& verdict,
                        uint32_t* type);
    // One request and its reply, under the lane's lock: the lane made ready
    // (a host that should go goes, one starts where none runs), the request
    // written, the wait, and what the reply or the host's end comes to.
    Step Exchange(Lane& lane, int laneNumber, const Guest& guest, const HostRequest& request, bool retry,
                  const ReplyReader& readReply, Verdict& verdict);
    // Ends the lane's host where it should not take this caller's request:
    // ended meanwhile, left broken by another plug-in's error, or worn out.
    void Upkeep(Lane& lane, const std::string& caller, hostlink::Request kind);
    bool Start(Lane& lane, std::string* problem);
    Lane& LaneOf(const HostKind& kind, int lane) const;
    // The request's data and fields in the lane's shared memory; false when
    // there is no room for them. hostLane: the lane among every kind's.
    bool Write(Connection& connection, int hostLane, uint32_t generation, const HostRequest& request,
               uint32_t slot);
    // What the reply, or the host's end without one, comes to; a host that
    // did not reply goes.
    Step ReadOutcome(Lane& lane, const Guest& guest, const HostRequest& request, bool retry,
                     const Written& written, const ReplyReader& readReply, Verdict& verdict);
    void EndConnection(Lane& lane);  // under the lane's lock
    void Blame(const std::string& pluginPath, const char* function, const std::string& what, Verdict& verdict);
    // Tells whoever is to be told; on the calling thread, with no lock held.
    void Tell(const Verdict& verdict);

    Lane* lanes_;  // kAllLanes of each kind, kind by kind
};

// The lane this thread calls in: 0 unless a ScopedHostLane says otherwise.
int CurrentHostLane();

// While one lives, this thread's plug-in calls go to the host of the lane
// (0 to kHostLanes - 1). A module loaded in another lane loads itself in
// this one at its first call here.
class ScopedHostLane {
public:
    explicit ScopedHostLane(int lane);
    ~ScopedHostLane();
    ScopedHostLane(const ScopedHostLane&) = delete;
    ScopedHostLane& operator=(const ScopedHostLane&) = delete;

private:
    int previous_;
};

// While one lives, this thread's plug-in calls go to a host of their own
// that runs with the user's own rights (a plug-in's settings dialog writes
// its settings where the plug-in keeps them), started for them and ended
// when the scope ends.
class ScopedSettingsHost {
public:
    ScopedSettingsHost();
    ~ScopedSettingsHost();
    ScopedSettingsHost(const ScopedSettingsHost&) = delete;
    ScopedSettingsHost& operator=(const ScopedSettingsHost&) = delete;

private:
    int previous_;
};

// How long a plug-in call may take, in milliseconds, counted from when its
// host takes it; 30 seconds unless set. A call given a progress callback
// that the plug-in calls gets this long again each time it does, up to ten
// times the limit in all. At the limit the slow-call prompt (if installed)
// asks the user; without one, the host is ended and the plug-in reported.
void SetPluginTimeLimit(DWORD milliseconds);
DWORD PluginTimeLimit();

// While one lives, a plug-in call on this thread stops when *flag becomes
// true: the plug-in's progress callback answers "stop", and a plug-in that
// has not returned a moment later is ended with its host.
class ScopedPluginCancelFlag {
public:
    explicit ScopedPluginCancelFlag(const std::atomic<bool>* flag);
    ~ScopedPluginCancelFlag();
    ScopedPluginCancelFlag(const ScopedPluginCancelFlag&) = delete;
    ScopedPluginCancelFlag& operator=(const ScopedPluginCancelFlag&) = delete;

    // The flag this thread's calls stop on, null when none (a thread that
    // calls plug-ins for another hands it on).
    static const std::atomic<bool>* Current();

private:
    const std::atomic<bool>* previous_;
};

}  // namespace core
