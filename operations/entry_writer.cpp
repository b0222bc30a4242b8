// One archive entry out through its plug-in and onto disk, with every
// name, size and write checked (see the header).
#include "entry_writer.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "archive_readers.h"
#include "entry_table.h"
#include "file_times.h"
#include "folder_tree.h"
#include "host_process.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "safe_file.h"
#include "skip_progress.h"

namespace operations {
namespace {

int CallGetFile(const ArchiveSource& source, const susie::FileEntryRecord& record, char* dest, unsigned flag) {
    if (flag & susie::kInputMemory) {
        if (!source.image || !source.image->Data() || record.position >= source.image->Length()) {
            return susie::kReadError;
        }
        return source.plugin->GetFile(source.image->Data() + record.position,
                                      static_cast<long>(source.image->Length() - record.position), dest, flag,
                                      core::SkipProgress, 0, record.filesize);
    }
    return source.plugin->GetFile(source.path.c_str(), static_cast<long>(record.position), dest, flag,
                                  core::SkipProgress, 0, record.filesize);
}

// A new, empty folder of our own in parent (which ends with "\").
bool CreateScratchFolder(const std::string& parent, std::string& folder, DWORD& error) {
    static LONG next = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "~tw%lx-%lx.dir", GetCurrentProcessId(),
                      static_cast<unsigned long>(InterlockedIncrement(&next)));
        folder = parent + name;
        if (folder.size() + 2 > core::kLongestPath) {
            error = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        // Labelled for the plug-in hosts' level: the plug-in writes here.
        if (core::CreateHostWritableFolder(folder)) return true;
        error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

// The one file that a plug-in wrote into folder: the first one found,
// also below a sub-folder (a plug-in may recreate the entry's own path),
// never through a link.
bool FindWrittenFile(const std::string& folder, std::string& path) {
    return !core::VisitFilesBelow(folder, [&](const std::string& found) {
        path = found;
        return false;
    });
}

bool WriteThroughFolder(const ArchiveSource& source, const susie::FileEntryRecord& record, const std::string& destination,
                        bool setTimes, DWORD& error, std::string* writtenName);

// The file destination from the bytes; its folder, made earlier in the run,
// is made again when it has gone meanwhile. 0, or the system's error.
DWORD WriteBytes(const std::string& destination, const char* bytes, uint32_t size, uint32_t timestamp) {
    DWORD error = WriteReplacing(destination, bytes, size, timestamp);
    if (error == ERROR_PATH_NOT_FOUND && core::CreateFolderTree(core::FolderOf(destination), true)) {
        error = WriteReplacing(destination, bytes, size, timestamp);
    }
    return error;
}

}  // namespace

// The files written behind, one at a time in the order handed in.
class EntryWriter::WritingThread {
public:
    struct Job {
        std::string destination;
        std::string base;         // for the stop reason
        std::string failureName;  // listed when the write fails
        std::unique_ptr<FetchedEntry> entry;
        uint32_t timestamp = 0;
        size_t place = 0;  // held on the failure list
        size_t bytes = 0;  // the block's, counted against kBytesBehind
    };

    explicit WritingThread(FailureList& failures) : failures_(failures), thread_([this] { Serve(); }) {}
    // Writes the files still waiting, then ends the thread.
    ~WritingThread() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    WritingThread(const WritingThread&) = delete;
    WritingThread& operator=(const WritingThread&) = delete;

    // Takes the job once the bounds leave room, its place held on the
    // failure list; false, the job dropped, when a write has stopped the run.
    bool HandIn(Job job) {
        job.place = failures_.Hold();
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] {
            return !stop_.empty() || busy_ == 0 || (busy_ < kFilesBehind && bytes_ + job.bytes <= kBytesBehind);
        });
        if (!stop_.empty()) {
            hold.unlock();
            failures_.Settle(job.place, "");
            return false;
        }
        bytes_ += job.bytes;
        ++busy_;
        queue_.push_back(std::move(job));
        changed_.notify_all();
        return true;
    }

    // Why the run must stop, empty while it may go on; with wait, once
    // every job handed in is done.
    std::string Stop(bool wait) {
        std::unique_lock<std::mutex> hold(lock_);
        if (wait) changed_.wait(hold, [&] { return busy_ == 0; });
        return stop_;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            // Once the run has stopped, what waits is dropped as the
            // entries a run never reaches.
            const bool write = stop_.empty();
            hold.unlock();
            std::string failure, reason;
            if (write) {
                const DWORD error = WriteBytes(job.destination, job.entry->bytes, job.entry->size, job.timestamp);
                if (error != 0) {
                    failure = job.failureName;
                    reason = WriteStopReason(error, job.base);
                }
            }
            job.entry.reset();
            failures_.Settle(job.place, failure);
            hold.lock();
            if (stop_.empty()) stop_ = reason;
            bytes_ -= job.bytes;
            --busy_;
            changed_.notify_all();
        }
    }

    FailureList& failures_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    size_t bytes_ = 0;  // of the jobs handed in and not done
    size_t busy_ = 0;   // jobs handed in and not done
    bool closing_ = false;
    std::string stop_;
    std::thread thread_;  // last: it starts once the rest is made
};

namespace {

bool FetchOnce(const ArchiveSource& source, const susie::FileEntryRecord& record, FetchedEntry& entry) {
    HLOCAL block = nullptr;
    entry.result = CallGetFile(source, record, reinterpret_cast<char*>(&block), source.mode | susie::kOutputMemory);
    entry.block.reset(block);
    if (entry.result != susie::kSuccess) return false;
    if (!block) {
        entry.result = susie::kMemoryError;
        return false;
    }
    // The record's size is the plug-in's claim; the block is what it gave.
    if (entry.block.size() < record.filesize) {
        entry.result = susie::kBrokenData;
        entry.blockTooSmall = true;
        return false;
    }
    entry.bytes = entry.block.data();
    if (!entry.bytes) {
        entry.result = susie::kMemoryError;
        return false;
    }
    entry.size = record.filesize;
    return true;
}

// TryEntryInTurn on the source's plug-in and its other readers: attempt
// gets a source of the plug-in asked, without other readers of its own.
template <typename Attempt>
int WithEachReader(const ArchiveSource& source, const susie::FileEntryRecord& record,
                   std::vector<std::string>* tried, Attempt attempt) {
    core::FallbackLog log;
    const int result = core::TryEntryInTurn(
        *source.plugin, record, source.others, log,
        [&](const core::PluginModule& plugin, const susie::FileEntryRecord& own) {
            ArchiveSource alone = source;
            alone.plugin = &plugin;
            alone.others = nullptr;
            return attempt(alone, own);
        });
    if (tried && result != susie::kSuccess) *tried = log.TriedNames();
    return result;
}

}  // namespace

bool FetchToMemory(const ArchiveSource& source, const susie::FileEntryRecord& record, FetchedEntry& entry) {
    bool firstTooSmall = false;
    bool failed = false;
    const int result = WithEachReader(source, record, &entry.tried,
                                      [&](const ArchiveSource& own, const susie::FileEntryRecord& r) {
        entry.block.reset();
        entry.blockTooSmall = false;
        if (FetchOnce(own, r, entry)) return static_cast<int>(susie::kSuccess);
        if (!failed) firstTooSmall = entry.blockTooSmall;
        failed = true;
        return entry.result;
    });
    if (result == susie::kSuccess) return true;
    // What the listing's own plug-in said, for the message.
    entry.result = result;
    entry.blockTooSmall = firstTooSmall;
    return false;
}

EntryWriter::EntryWriter(const ArchiveSource& source, FailureList& failures, std::string namePrefix)
    : source_(source), failures_(failures), namePrefix_(std::move(namePrefix)) {}

EntryWriter::~EntryWriter() = default;

bool EntryWriter::Finish() { return BehindGoesOn(true); }

bool EntryWriter::BehindGoesOn(bool wait) {
    if (!behind_) return true;
    std::string stop = behind_->Stop(wait);
    if (stop.empty()) return true;
    stopText_ = std::move(stop);
    return false;
}

static_assert(EntryWriter::kLargestBehind <= kLargestEntryInMemory, "an entry written behind is had in memory");

bool EntryWriter::WritesBehind(const susie::FileEntryRecord& record) const {
    // The first file is written here, so that an output folder that takes
    // no files stops the run at its first entry; and every file with the
    // test bench's diagnostics, which ask the plug-in about a failure on the
    // thread that calls it.
    return wroteOne_ && !source_.diagnostics && (source_.mode & susie::kOutputMemory) &&
           record.filesize <= kLargestBehind;
}

bool EntryWriter::HandBehind(const susie::FileEntryRecord& record, const std::string& base, std::string destination,
                             std::unique_ptr<FetchedEntry> entry) {
    WritingThread::Job job;
    job.destination = std::move(destination);
    job.base = base;
    job.failureName = namePrefix_ + core::RecordName(record);
    job.timestamp = record.timestamp;
    job.bytes = entry->block.size();
    job.entry = std::move(entry);
    if (!behind_) behind_ = std::make_unique<WritingThread>(failures_);
    return behind_->HandIn(std::move(job)) || BehindGoesOn(false);
}

bool EntryWriter::MakeFolder(const std::string& folder) {
    if (folders_.count(folder)) return true;
    if (!core::CreateFolderTree(folder, true)) return false;
    folders_.insert(folder);
    return true;
}

bool EntryWriter::Fail(const susie::FileEntryRecord& record, const char* reason,
                       const std::vector<std::string>& tried) {
    std::string name = namePrefix_ + core::RecordName(record) + core::TriedPluginsNote(tried);
    if (source_.diagnostics && source_.diagnostics->explainFailure) {
        name += " (" + (reason ? std::string(reason) : source_.diagnostics->explainFailure(source_, record)) + ")";
    }
    failures_.Add(name);
    return true;
}

bool EntryWriter::Prepare(const susie::FileEntryRecord& record, const std::string& base, std::string& destination,
                          bool& keepGoing) {
    keepGoing = true;
    std::string_view path = core::FieldText(record.path);
    if (core::JoinEntryPath(base, path, core::FieldText(record.filename), destination) != core::JoinResult::kJoined) {
        Fail(record, "出力先に置けない名前");
        return false;
    }
    std::string folder = core::FolderOf(destination);
    bool folderRecord = core::FieldText(record.filename).empty();  // an archive's folder: made, nothing written
    if ((folder != base || folderRecord) && !MakeFolder(folder)) {
        DWORD error = GetLastError();
        Fail(record);
        keepGoing = CheckWritable(error, base);
        return false;
    }
    return !folderRecord;
}

bool EntryWriter::Write(const susie::FileEntryRecord& record, const std::string& base, const FetchedEntry& entry) {
    // After the files before it, which may have the same name.
    if (!BehindGoesOn(true)) return false;
    std::string destination;
    bool keepGoing = true;
    if (!Prepare(record, base, destination, keepGoing)) return keepGoing;
    DWORD error = WriteBytes(destination, entry.bytes, entry.size, record.timestamp);
    if (error == 0) return wroteOne_ = true;
    Fail(record);
    return CheckWritable(error, base);
}

bool EntryWriter::Extract(const susie::FileEntryRecord& record, const std::string& base) {
    if (!BehindGoesOn(false)) return false;
    std::string destination;
    bool keepGoing = true;
    if (!Prepare(record, base, destination, keepGoing)) return keepGoing;
    if (WritesBehind(record)) {
        auto entry = std::make_unique<FetchedEntry>();
        // Too small to come out through the plug-in's own output instead.
        if (!FetchToMemory(source_, record, *entry)) return Fail(record, nullptr, entry->tried);
        return HandBehind(record, base, std::move(destination), std::move(entry));
    }
    if (!BehindGoesOn(true)) return false;
    DWORD error = 0;
    std::string written;
    std::vector<std::string> tried;
    bool done = WriteEntryFile(source_, record, destination, error, &written, &tried);
    // Its folder, made earlier in the run, has gone meanwhile.
    if (!done && error == ERROR_PATH_NOT_FOUND && core::CreateFolderTree(core::FolderOf(destination), true)) {
        tried.clear();
        done = WriteEntryFile(source_, record, destination, error, &written, &tried);
    }
    if (done) {
        wroteOne_ = true;
        const EntryDiagnostics* diagnostics = source_.diagnostics;
        if (diagnostics && diagnostics->describeWritten && !written.empty()) {
            const std::string line = diagnostics->describeWritten(record, written);
            if (!line.empty()) writtenNames_.Add(line);
        }
        return true;
    }
    Fail(record, nullptr, tried);
    return CheckWritable(error, base);
}

namespace {

bool WriteFromMemory(const ArchiveSource& source, const susie::FileEntryRecord& record, const std::string& destination,
                     DWORD& error, std::string* writtenName) {
    FetchedEntry entry;
    if (!FetchToMemory(source, record, entry)) {
        if (!entry.blockTooSmall && record.filesize > kLargestEntryInMemory) {
            entry.block.reset();
            return WriteThroughFolder(source, record, destination, true, error, writtenName);
        }
        return false;
    }
    ReplacingFile out;
    if (out.Create(destination) && out.Write(entry.bytes, entry.size) && out.SetTimes(record.timestamp) &&
        out.Commit()) {
        return true;
    }
    error = out.Error();
    return false;
}

// The plug-in writes the entry into a fresh folder of ours beside the
// destination, under whatever name it likes; the file is then moved to the
// checked destination, over an existing file only once it is complete.
bool WriteThroughFolder(const ArchiveSource& source, const susie::FileEntryRecord& record, const std::string& destination,
                        bool setTimes, DWORD& error, std::string* writtenName) {
    std::string scratch;
    if (!CreateScratchFolder(core::FolderOf(destination), scratch, error)) return false;
    char dest[MAX_PATH];
    std::snprintf(dest, sizeof dest, "%s\\", scratch.c_str());
    int result = CallGetFile(source, record, dest, source.mode & ~susie::kOutputMemory);
    std::string written;
    bool ok = result == susie::kSuccess && FindWrittenFile(scratch, written);
    if (ok && writtenName) *writtenName = written.substr(scratch.size() + 1);
    if (ok && setTimes && record.timestamp != 0) {
        base::UniqueFile file(CreateFileA(written.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        if (file) SetFileTimesFromTimestamp(file.get(), record.timestamp);
    }
    if (ok && !MoveFileExA(written.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        ok = false;
    }
    core::RemoveFolderTree(scratch);
    return ok;
}

}  // namespace

bool WriteEntryFile(const ArchiveSource& source, const susie::FileEntryRecord& record,
                    const std::string& destination, DWORD& error, std::string* written,
                    std::vector<std::string>* tried) {
    error = 0;
    if (written) written->clear();
    bool done = false;
    WithEachReader(source, record, tried, [&](const ArchiveSource& own, const susie::FileEntryRecord& r) {
        done = (own.mode & susie::kOutputMemory) ? WriteFromMemory(own, r, destination, error, written)
                                                 : WriteThroughFolder(own, r, destination, false, error, written);
        // A write that failed is no plug-in's failure: no other plug-in
        // would write it better.
        return done || error != 0 ? static_cast<int>(susie::kSuccess) : static_cast<int>(susie::kReadError);
    });
    return done && error == 0;
}

// An empty text means the error concerns one entry only and the run can continue.
std::string WriteStopReason(DWORD error, const std::string& base) {
    if (IsDiskFull(error)) return "ディスクの空き容量が足りません。ここで中止します。\n" + base;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
        // Denied below the output folder only, or the folder itself?
        ReplacingFile probe;
        // A trial file directly in the output folder tells the two cases apart; it is never
        // committed. If it can be created, only that entry's own place was denied.
        if (!probe.Create(base + "probe")) return "出力先フォルダに書き込めません。ここで中止します。\n" + base;
    }
    return "";
}

// Keeps the reason for whoever ends the run, and returns true while there is none.
bool EntryWriter::CheckWritable(DWORD error, const std::string& base) {
    stopText_ = WriteStopReason(error, base);
    return stopText_.empty();
}

}  // namespace operations
