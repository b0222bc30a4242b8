// The pictures of a batch conversion, decoded by their image plug-ins and
// written by the codec library. Without the pool, both on the operation's
// worker. With the pool switched on, on a few threads of their own: a
// plug-in that runs in the plug-in host decodes on the pool too, each pool
// thread calling in a host lane of its own (plugin_host.h), so that no
// process ever runs two calls of a plug-in at once, thread-safe or not; a
// plug-in run in this process (SetPluginsInProcess) decodes on the worker
// alone, and only our codec library runs on the pool.
// The pictures in flight are bounded in memory and in number, and the
// failure list receives every picture that could not be decoded or
// written, in the order the items of the run were taken (each picture on
// the pool holds its place on the list until it is done). A decode or write
// that fails on the pool is known only after the worker has gone on: the
// run asks StopReason before each new item and after Finish, and stops
// there. Once the user asks the operation to stop, the pictures on the pool
// not yet begun are dropped, neither written nor listed, as the items the
// run never reached.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codec_library.h"
#include "failure_list.h"
#include "picture_file.h"
#include "plugin_module.h"
#include "plugin_selection.h"
#include "shared_images.h"

namespace operations {

// Whether pictures are written on a pool of threads. A codec library whose
// writers may be called from several threads at once says so
// (kCodecConcurrentWriters, as ours does); any other gets its writers
// called one at a time, while the pool still decodes in parallel.
inline constexpr bool kEncodeOnPool = true;

// The size of the pool when it is on: the cores but one for the worker, at
// most a host lane each besides lane 0 (8). Each lane keeps its data area
// mapped here, as large as the largest picture it passed: more threads
// than that gain little under Wine (their hosts start at the same time)
// and hold more of those areas.
int PoolThreads();
// The threads of the pool by the switch: 0 (write on the caller's thread)
// while it is off. A benchmark or a test may set another count for the
// process; -1 goes back to the switch.
int EncodingThreads();
void SetEncodingThreads(int threads);

class PictureWriter {
public:
    // codec null: every picture fails. threads 0: written at once.
    PictureWriter(CodecLibrary* codec, int outImageType, FailureList& failures, int threads = EncodingThreads());
    ~PictureWriter();  // Finish
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Decodes source with plugin (GetPicture's source, length and flag) and
    // writes it to outputPath, whose extension becomes the output type's.
    // When plugin cannot decode it, the next image plug-in of more that
    // accepts the input is tried, and so on (on the pool, the retry is done
    // on the caller's thread, the next time it comes here). failureName
    // goes on the failure list when it fails, with the plug-ins tried when
    // there were several. A picture decoded
    // on the pool takes a copy of its source (a file name, or the bytes of
    // memory input; one too large to copy is decoded here instead), so the
    // caller's buffer may go as soon as this returns.
    // The result of the whole write without the pool; with it, of the
    // decoding when that was done here, and 0 once handed to the pool.
    int Write(const core::PluginModule& plugin, const char* source, long length, unsigned flag,
              std::string outputPath, std::string failureName,
              std::shared_ptr<core::PluginCandidates> more = nullptr);
    // Waits until every picture handed in is written.
    void Finish();
    // Why the run must stop: a picture whose write failed since the last
    // call was aimed at a folder that takes no more files (WriteStopReason;
    // the codec tells no reason, so the folder is looked at). Empty when no
    // write failed or the run may go on. Asked before each new item and
    // after Finish, so that the run stops at the first item after the
    // failure became known; each failure is looked at once.
    std::string StopReason();

    // At most this much picture data of ours is in flight at once:
    // pictures decoded on the worker waiting or being written, and the
    // copies of memory input waiting to be decoded on the pool (one more
    // may always be handed in when nothing is). A picture decoded on the
    // pool is written from the data area its lane's host passed it through,
    // mapped here too and as large as the largest picture it passed: that
    // memory is bounded by the lanes, as a lane whose host passed one larger
    // than 48 MB is ended after it, and every lane of the pool when the run
    // is done.
    static constexpr size_t kBytesInFlight = 160u << 20;
    // At most this many pictures are handed in and not yet done, counted
    // from the oldest that is not: the worker is never further ahead than
    // this, so a failed write is known before as many more are handed in.
    static constexpr size_t kPicturesAhead = 12;

private:
    struct Job {
        // For a decode on the pool: the plug-in and a copy of the source (a
        // file name, or memory input in a mapping the host reads).
        const core::PluginModule* plugin = nullptr;
        // The plug-ins to try when it fails; the source is kept for them.
        std::shared_ptr<core::PluginCandidates> more;
        std::string source;
        core::SharedCopy input;
        const char* Source() const { return input.Size() ? input.Data() : source.c_str(); }
        void ReleaseSource() {
            std::string().swap(source);
            input.Reset();
        }
        long length = 0;
        unsigned flag = 0;
        DecodedPicture picture;
        std::string path;
        std::string failureName;
        size_t bytes = 0;  // counted in flight: the input copy, or the picture decoded on the worker
        size_t place = 0;  // held on the failure list
        int result = 0;
        bool encoded = false;  // handed to the codec (not failed before)
        bool skipped = false;  // not begun: the user had asked to stop
        bool done = false;
    };
    // The codec's writer for the output type, one call at a time unless
    // the library allows several.
    int EncodeBlocks(const std::string& path, const BITMAPINFO* info, const void* bits);
    void Encode(Job& job);
    // Decodes with plugin, then with the next image plug-ins of job.more,
    // until one decodes it: 0, or the first plug-in's result (the failure
    // name then names the plug-ins tried).
    int DecodeWithFallback(Job& job, const core::PluginModule& plugin, const char* source, long length,
                           unsigned flag);
    // The pool's pictures whose plug-in failed, tried with the next ones
    // on this thread (the catalogue is the caller's); with the lock held on
    // entry and on return.
    void RetryFailedLocked(std::unique_lock<std::mutex>& hold);
    // A picture done on the worker with this result.
    int Settled(Job& job, int result);
    // Puts the job on the pool once the bounds leave room.
    int HandIn(std::shared_ptr<Job> job);
    // Decodes a pool job in this thread's lane, and writes it.
    void DecodeAndEncode(Job& job, std::unique_lock<std::mutex>& hold);
    // Marks the job done; a failed write's folder is kept for StopReason.
    void DoneLocked(Job& job);
    void Serve(int lane);
    // Forgets the finished pictures at the front of order_.
    void DropFinishedLocked();

    CodecLibrary* codec_;
    // Held around each writer call unless the library allows several at once.
    const bool concurrentWriters_;
    std::mutex oneWriterAtATime_;
    int outImageType_;
    FailureList& failures_;
    // The operation's stop flag, for the decodes on the pool.
    const std::atomic<bool>* cancelFlag_;

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> order_;  // the pictures on the pool from the oldest not done on
    std::deque<std::shared_ptr<Job>> queue_;  // pictures waiting for a thread
    std::deque<std::shared_ptr<Job>> retries_;  // decodes failed on the pool, with plug-ins left to try
    size_t bytesInFlight_ = 0;
    std::vector<int> lanes_;     // the host lanes of the pool's threads
    bool stopping_ = false;
    std::vector<std::string> failedFolders_;  // of the writes failed since StopReason, each once
    std::vector<std::thread> threads_;
};

}  // namespace operations
