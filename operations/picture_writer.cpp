// The pictures of a run written on the worker or on a pool, in bounded memory.
#include "picture_writer.h"

#include <algorithm>
#include <atomic>

#include "entry_writer.h"
#include "path_helpers.h"
#include "susie_plugin.h"

namespace operations {
namespace {

// Decodes each picture on the calling thread, then either encodes it there or queues it for pool
// threads that encode and report back. One mutex guards the queue, the order list, the byte count
// and the failed folders, and one condition variable signals every change to them. Decoding and
// encoding run outside that mutex, so a slow picture does not block the others' bookkeeping.
std::atomic<int> g_encodingThreads{-1};  // -1: by the switch

}  // namespace

int PoolThreads() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives 1
    // thread. 4 cores give 3, 16 give 6.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 6);
}

int EncodingThreads() {
    int threads = g_encodingThreads.load();
    if (threads >= 0) return threads;
    return kEncodeOnPool ? PoolThreads() : 0;
}
void SetEncodingThreads(int threads) { g_encodingThreads = threads < 0 ? -1 : threads; }

PictureWriter::PictureWriter(CodecLibrary* codec, int outImageType, FailureList& failures, int threads)
    : codec_(codec), outImageType_(outImageType), failures_(failures) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

PictureWriter::~PictureWriter() {
    // Every queued picture is written before stopping_ is set, so the joins below wait only for
    // idle threads to leave.
    Finish();
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PictureWriter::Encode(Job& job) {
    job.result = codec_ ? EncodePicture(*codec_, outImageType_, job.path, job.picture) : susie::kUnsupportedFormat;
    job.encoded = true;
    // Frees the pixels before Serve takes the job's bytes off bytesInFlight_, so the count never
    // falls ahead of the memory.
    job.picture.Reset();
}

void PictureWriter::DoneLocked(Job& job) {
    job.done = true;
    // A picture that failed before encoding says nothing about its folder, so it is not recorded.
    if (!job.encoded || job.result == susie::kSuccess) return;
    std::string folder = FolderOf(job.path);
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

int PictureWriter::Write(const core::PluginModule& plugin, const char* source, long length, unsigned flag,
                         std::string outputPath, std::string failureName) {
    auto job = std::make_shared<Job>();
    job->failureName = std::move(failureName);
    const char* extension = PictureExtension(outImageType_);
    int result = !extension || !codec_ ? static_cast<int>(susie::kUnsupportedFormat)
                                       : job->picture.Decode(plugin, source, length, flag);
    if (result == susie::kSuccess) {
        ReplaceExtension(outputPath, extension);
        // A longer extension may push the path past what the system takes:
        // refused, never cut.
        if (outputPath.size() > kLongestPath) result = susie::kWriteError;
    }
    job->path = std::move(outputPath);
    if (result != susie::kSuccess || threads_.empty()) {
        if (result == susie::kSuccess) {
            Encode(*job);
            result = job->result;
        }
        job->result = result;
        if (result != susie::kSuccess) failures_.Add(job->failureName);  // after any held place
        std::lock_guard<std::mutex> hold(lock_);
        DoneLocked(*job);
        return result;
    }

    job->bytes = job->picture.Bytes();
    std::unique_lock<std::mutex> hold(lock_);
    // Room for this picture: wait while others fill the bounds.
    changed_.wait(hold, [&] {
        DropFinishedLocked();
        // With 100 MiB in flight a 70 MiB picture waits, since 170 exceeds 160; a 200 MiB one
        // waits until nothing is in flight.
        bool roomInMemory = bytesInFlight_ == 0 || bytesInFlight_ + job->bytes <= kBytesInFlight;
        return roomInMemory && order_.size() < kPicturesAhead;
    });
    bytesInFlight_ += job->bytes;
    // The place is taken before a thread can see the job, because Serve settles it.
    job->place = failures_.Hold();
    order_.push_back(job);
    queue_.push_back(job);
    hold.unlock();
    changed_.notify_all();
    return susie::kSuccess;
}

void PictureWriter::Serve() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        hold.unlock();
        Encode(*job);
        // Settled before the job is marked done, so once Finish returns the failure list has every
        // outcome.
        failures_.Settle(job->place, job->result == susie::kSuccess ? std::string() : job->failureName);
        hold.lock();
        DoneLocked(*job);
        bytesInFlight_ -= job->bytes;
        // Pool threads, Write and Finish share this condition variable; waking just one could pick
        // a thread that cannot proceed.
        changed_.notify_all();
    }
}

void PictureWriter::DropFinishedLocked() {
    while (!order_.empty() && order_.front()->done) order_.pop_front();
}

void PictureWriter::Finish() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] {
        DropFinishedLocked();
        return order_.empty();
    });
}

}  // namespace operations
