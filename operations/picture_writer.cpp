// The pictures of a run written on the worker or on a pool, in bounded memory.
#include "picture_writer.h"

#include <algorithm>
#include <atomic>

#include "app_context.h"
#include "entry_writer.h"
#include "mbcs.h"
#include "plugin_host.h"
#include "susie_plugin.h"

namespace operations {
namespace {

// Decodes each picture on the calling thread, then either encodes it there or queues it for pool
// threads that encode and report back. One mutex guards the queue, the order list, the byte count
// and the failed folders, and one condition variable signals every change to them. Decoding and
// encoding run outside that mutex, so a slow picture does not block the others' bookkeeping.
std::atomic<int> g_encodingThreads{-1};  // -1: by the switch

// Memory input larger than this is decoded on the worker from the caller's
// buffer rather than copied for the pool: a copy of an entry that large
// could itself not be had in our address space.
constexpr long kLargestInputCopy = static_cast<long>(PictureWriter::kBytesInFlight / 8);
// A host's data area stays as large as the largest reply it passed, mapped
// here too: a lane whose host passed a picture larger than this is ended
// after it (a new host starts at the next call), so that the pool's lanes
// do not keep several such areas in our address space.
constexpr size_t kLargestKeptInLane = 48u << 20;

}  // namespace

int PoolThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, core::kHostLanes - 1);
}

int EncodingThreads() {
    int threads = g_encodingThreads.load();
    if (threads >= 0) return threads;
    return kEncodeOnPool ? PoolThreads() : 0;
}
void SetEncodingThreads(int threads) { g_encodingThreads = threads < 0 ? -1 : threads; }

PictureWriter::PictureWriter(CodecLibrary* codec, int outImageType, FailureList& failures, int threads)
    : codec_(codec),
      concurrentWriters_((core::CodecFlags(codec) & kCodecConcurrentWriters) != 0),
      outImageType_(outImageType),
      failures_(failures),
      cancelFlag_(core::ScopedPluginCancelFlag::Current()) {
    for (int i = 0; i < threads; ++i) {
        // Lane 0 is the worker's and everyone else's; the pool's threads
        // share lanes only when there are more of them than lanes.
        const int lane = 1 + i % (core::kHostLanes - 1);
        lanes_.push_back(lane);
        threads_.emplace_back([this, lane] { Serve(lane); });
    }
}

PictureWriter::~PictureWriter() {
    Finish();
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    for (int lane : lanes_) core::PluginHost::Instance().EndLane(lane);
}

int PictureWriter::EncodeBlocks(const std::string& path, const BITMAPINFO* info, const void* bits) {
    std::unique_lock<std::mutex> turn(oneWriterAtATime_, std::defer_lock);
    if (!concurrentWriters_) turn.lock();
    return codec_ ? EncodePicture(*codec_, outImageType_, path, info, bits) : susie::kUnsupportedFormat;
}

void PictureWriter::Encode(Job& job) {
    job.result = EncodeBlocks(job.path, job.picture.Info(), job.picture.Bits());
    job.encoded = true;
    job.picture.Reset();
}

void PictureWriter::DoneLocked(Job& job) {
    job.done = true;
    if (!job.encoded || job.result == susie::kSuccess) return;
    std::string folder = core::FolderOf(job.path);
    if (std::find(failedFolders_.begin(), failedFolders_.end(), folder) == failedFolders_.end()) {
        failedFolders_.push_back(std::move(folder));
    }
}

std::string PictureWriter::StopReason() {
    std::vector<std::string> folders;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Taking the list under the lock lets the folders be examined without holding up the pool.
        folders.swap(failedFolders_);
    }
    for (const std::string& folder : folders) {
        std::string reason = WriteStopReason(ERROR_ACCESS_DENIED, folder);
        if (!reason.empty()) return reason;
    }
    return "";
}

int PictureWriter::DecodeWithFallback(Job& job, const core::PluginModule& plugin, const char* source, long length,
                                      unsigned flag) {
    if (!job.more) return job.picture.Decode(plugin, source, length, flag);
    const int result = job.more->TryInTurn(
        [&](const core::PluginModule& next) { return job.picture.Decode(next, source, length, flag); },
        susie::kTypeImage);
    if (result != susie::kSuccess) job.failureName += core::TriedPluginsNote(job.more->TriedNames());
    return result;
}

int PictureWriter::Write(const core::PluginModule& plugin, const char* source, long length, unsigned flag,
                         std::string outputPath, std::string failureName,
                         std::shared_ptr<core::PluginCandidates> more) {
    auto job = std::make_shared<Job>();
    job->failureName = std::move(failureName);
    job->more = std::move(more);
    const char* extension = PictureExtension(outImageType_);
    if (!extension || !codec_) return Settled(*job, susie::kUnsupportedFormat);
    core::ReplaceExtension(outputPath, extension);
    job->path = std::move(outputPath);
    // A longer extension may push the path past what the system takes:
    // refused, never cut.
    const bool tooLong = job->path.size() > core::kLongestPath;

    const bool memoryInput = flag & susie::kInputMemory;
    if (!threads_.empty() && plugin.RunsInHost() && source && (!memoryInput || length <= kLargestInputCopy)) {
        if (tooLong) return Settled(*job, susie::kWriteError);
        job->plugin = &plugin;
        job->length = length;
        job->flag = flag;
        if (memoryInput) {
            // No room for a copy: a picture without its bytes is a failure
            // the plug-in would have had with none.
            if (length > 0 && !job->input.Assign(source, static_cast<uint32_t>(length))) {
                return Settled(*job, susie::kNoMemory);
            }
            job->bytes = job->input.Size();
        } else {
            job->source = source;
        }
        return HandIn(std::move(job));
    }

    if (threads_.empty()) {
        // Written while the plug-in's call holds the picture: no copy.
        bool decoded = false;
        int result = DecodeAndWrite(
            plugin, source, length, flag,
            [&](const BITMAPINFO* info, const void* bits) {
                decoded = true;
                if (tooLong) return static_cast<int>(susie::kWriteError);
                job->encoded = true;
                return EncodeBlocks(job->path, info, bits);
            },
            job->more.get());
        if (!decoded && job->more) {
            job->failureName += core::TriedPluginsNote(job->more->TriedNames());
        }
        return Settled(*job, result);
    }
    int result = DecodeWithFallback(*job, plugin, source, length, flag);
    if (result == susie::kSuccess && tooLong) result = susie::kWriteError;
    if (result != susie::kSuccess) return Settled(*job, result);
    job->bytes = job->picture.Bytes();
    return HandIn(std::move(job));
}

int PictureWriter::Settled(Job& job, int result) {
    job.result = result;
    if (result != susie::kSuccess) failures_.Add(job.failureName);  // after any held place
    std::lock_guard<std::mutex> hold(lock_);
    DoneLocked(job);
    return result;
}

int PictureWriter::HandIn(std::shared_ptr<Job> job) {
    std::unique_lock<std::mutex> hold(lock_);
    // Room for this picture: wait while others fill the bounds (and try
    // again the pictures whose plug-in failed meanwhile).
    for (;;) {
        RetryFailedLocked(hold);
        DropFinishedLocked();
        bool roomInMemory = bytesInFlight_ == 0 || bytesInFlight_ + job->bytes <= kBytesInFlight;
        if (roomInMemory && order_.size() < kPicturesAhead) break;
        changed_.wait(hold);
    }
    bytesInFlight_ += job->bytes;
    job->place = failures_.Hold();
    order_.push_back(job);
    queue_.push_back(std::move(job));
    hold.unlock();
    changed_.notify_all();
    return susie::kSuccess;
}

void PictureWriter::DecodeAndEncode(Job& job, std::unique_lock<std::mutex>& hold) {
    hold.unlock();
    // After the user asked to stop, the pictures not begun are not begun:
    // each would only be stopped in its plug-in. Like the items the run
    // never reached, they are no failures.
    job.skipped = cancelFlag_ && cancelFlag_->load();
    size_t picture = 0;
    // Written where the lane's host left the picture: it never becomes a
    // block of ours, and needs no room in the bound.
    job.result = job.skipped ? static_cast<int>(susie::kAborted)
                             : DecodeAndWrite(
                                   *job.plugin, job.Source(), job.length, job.flag,
                                   [&](const BITMAPINFO* info, const void* bits) {
                                       job.encoded = true;
                                       return EncodeBlocks(job.path, info, bits);
                                   },
                                   nullptr, &picture);
    if (picture > kLargestKeptInLane) core::PluginHost::Instance().EndLane(core::CurrentHostLane());
    // The source stays for the plug-ins to try next, and its copy of
    // memory input in the bound until they have.
    if (job.result != susie::kSuccess && !job.encoded && job.more) return;
    hold.lock();
    job.ReleaseSource();
    bytesInFlight_ -= job.bytes;
    job.bytes = 0;
    hold.unlock();
    changed_.notify_all();
}

void PictureWriter::Serve(int lane) {
    core::ScopedHostLane inLane(lane);
    core::ScopedPluginCancelFlag cancel(cancelFlag_);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        if (job->plugin) {
            DecodeAndEncode(*job, hold);
        } else {
            hold.unlock();
            Encode(*job);
        }
        if (job->result != susie::kSuccess && !job->encoded && !job->skipped && job->more) {
            // Another plug-in may read it: the caller's thread asks.
            hold.lock();
            retries_.push_back(std::move(job));
            changed_.notify_all();
            continue;
        }
        const bool failed = job->result != susie::kSuccess && !job->skipped;
        failures_.Settle(job->place, failed ? job->failureName : std::string());
        hold.lock();
        DoneLocked(*job);
        bytesInFlight_ -= job->bytes;
        changed_.notify_all();
    }
}

void PictureWriter::DropFinishedLocked() {
    while (!order_.empty() && order_.front()->done) order_.pop_front();
}

void PictureWriter::RetryFailedLocked(std::unique_lock<std::mutex>& hold) {
    while (!retries_.empty()) {
        std::shared_ptr<Job> job = std::move(retries_.front());
        retries_.pop_front();
        hold.unlock();
        const bool stopped = cancelFlag_ && cancelFlag_->load();
        if (!stopped) {
            // The pool's attempt was with the first plug-in.
            job->more->Note(*job->plugin, job->result);
            job->result = DecodeWithFallback(*job, *job->plugin, job->Source(), job->length, job->flag);
            if (job->result == susie::kSuccess) Encode(*job);
        }
        job->ReleaseSource();
        const bool failed = job->result != susie::kSuccess && !stopped;
        failures_.Settle(job->place, failed ? job->failureName : std::string());
        hold.lock();
        DoneLocked(*job);
        bytesInFlight_ -= job->bytes;
        changed_.notify_all();
    }
}

void PictureWriter::Finish() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        RetryFailedLocked(hold);
        DropFinishedLocked();
        if (order_.empty()) return;
        changed_.wait(hold);
    }
}

}  // namespace operations
