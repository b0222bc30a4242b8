// Getting one entry of an archive out through its plug-in and onto disk,
// safely: the record's path elements and file name are outside input and
// must be plain names that keep the file below the output folder; the
// bytes are read only within the block the plug-in returned; the file is
// written under a temporary name and renamed when complete; an entry too
// large for memory comes out through the plug-in's own output to a folder.
// Shared by the extraction of selected entries and of whole archives.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "failure_list.h"
#include "mapped_file.h"
#include "plugin_module.h"
#include "susie_plugin.h"
#include "unique_handle.h"

namespace core {
class ArchiveReaders;
}  // namespace core

namespace operations {

struct ArchiveSource;

// What the test bench's GetFile commands hand in, so that a plug-in author
// learns more than an extraction says.
struct EntryDiagnostics {
    // Why an entry failed, for the failure list.
    std::string (*explainFailure)(const ArchiveSource& source, const susie::FileEntryRecord& record) = nullptr;
    // For a file the plug-in wrote into the folder it was given (written:
    // its path below that folder), before it was moved to the record's
    // name: a line for the list of such names, or empty to leave it out.
    std::string (*describeWritten)(const susie::FileEntryRecord& record, const std::string& written) = nullptr;
    // The caption and first line of the box that shows that list at the
    // end of the run.
    const char* writtenCaption = "";
    const char* writtenHeading = "";
};

// Where GetFile reads an archive from: the file by name (position as the
// offset) or, with kInputMemory in mode, the memory image.
struct ArchiveSource {
    const core::PluginModule* plugin = nullptr;
    std::string path;
    unsigned mode = susie::kOutputMemory;  // the GetFile flag word
    const core::MappedFile* image = nullptr;    // for kInputMemory
    const EntryDiagnostics* diagnostics = nullptr;  // the test bench's, or none
    // Where an entry the plug-in fails on is asked next (archive_readers.h);
    // none for the test bench, which tests its one plug-in.
    core::ArchiveReaders* others = nullptr;
};

// An entry's bytes as the plug-in returned them, bounded by the block.
struct FetchedEntry {
    FetchedEntry() = default;
    FetchedEntry(const FetchedEntry&) = delete;
    FetchedEntry& operator=(const FetchedEntry&) = delete;

    base::LockedBlock block;
    const char* bytes = nullptr;
    uint32_t size = 0;
    int result = susie::kSuccess;  // the plug-in's result, or ours (the first plug-in's, when all failed)
    bool blockTooSmall = false;    // the block holds less than the record says
    // The plug-ins asked for it, by file name, when it failed.
    std::vector<std::string> tried;
};

// GetFile to memory for the record, whatever the output bit of the mode.
// False (entry.result says why) when the plug-in fails, returns no block,
// or a block smaller than the record's filesize (no byte past the block is
// ever read), and so does each of the source's other readers that has the
// entry. An entry of no bytes has bytes all the same (an empty run).
bool FetchToMemory(const ArchiveSource& source, const susie::FileEntryRecord& record, FetchedEntry& entry);

// Entries above this size that cannot be had in memory are fetched with
// the plug-in's output to a folder instead (a 32-bit process cannot hold
// a few GiB).
constexpr uint32_t kLargestEntryInMemory = 256u << 20;

// Writes the record's entry as the file destination (a path already
// checked, e.g. by core::JoinEntryPath, in a folder that exists): fetched to
// memory and written by us, or, when source.mode lacks kOutputMemory or the
// entry is too large for memory, written by the plug-in into a folder of
// ours beside it and moved there. An existing file is replaced only by a
// complete one. False when the entry cannot be had or written; error is
// the system's error of a failed write (0 for a failure of the plug-in).
// written, when given, receives the path below that folder of ours under
// which the plug-in wrote the file (empty when it came through memory).
// When the plug-in fails, the source's other readers that have the entry
// are tried in turn; tried, when given, receives the plug-ins asked (by
// file name).
bool WriteEntryFile(const ArchiveSource& source, const susie::FileEntryRecord& record,
                    const std::string& destination, DWORD& error, std::string* written = nullptr,
                    std::vector<std::string>* tried = nullptr);

// After a write below base failed with error: why the run must stop, since
// nothing more can be written there (a full disk, an output folder that
// takes no files), or empty when the run may go on.
std::string WriteStopReason(DWORD error, const std::string& base);

// Extracts the entries of one run. Once a file of the run has been written,
// an entry fetched to memory that is no larger than kLargestBehind is
// written on a thread of the writer's own while the next entry is fetched:
// under Wine creating a file costs more than fetching a small entry, and
// the two overlap. Such files are written in the order they were handed
// in, their failures keep their places on the failure list, and a failed
// write that stops the run becomes known at the next Extract or Write (the
// run stops there: the entries handed in after it are dropped, neither
// written nor listed) or at Finish. Any other entry waits until the files
// before it are written. Each folder is made once in a run, and again when
// it has gone meanwhile.
class EntryWriter {
public:
    // failures receives the names of the entries that fail, prefixed with
    // namePrefix (e.g. the archive's name).
    EntryWriter(const ArchiveSource& source, FailureList& failures, std::string namePrefix = "");
    // Writes what is still to be written, as Finish.
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // Writes the record below base (an output folder with its separator),
    // in the record's sub-folder. False when the run must stop, since
    // nothing more can be written (a full disk, an output folder that takes
    // no files); StopText() then says why. A failure of the entry alone
    // puts it on the failure list and gives true.
    bool Extract(const susie::FileEntryRecord& record, const std::string& base);

    // The same for bytes already fetched (FetchToMemory) for the record.
    bool Write(const susie::FileEntryRecord& record, const std::string& base, const FetchedEntry& entry);

    // Waits until every file handed in is written. False when the run must
    // stop, as Extract says.
    bool Finish();

    const std::string& StopText() const { return stopText_; }

    // The lines the source's diagnostics gave for the files the plug-in
    // wrote.
    const FailureList& WrittenNames() const { return writtenNames_; }

    // The entries written behind: no larger than this, and at most so many
    // bytes of them (their blocks as the plug-in gave them) and so many
    // files waiting at once, besides one of any size when none waits.
    static constexpr uint32_t kLargestBehind = 64u << 10;
    static constexpr size_t kBytesBehind = 256u << 10;
    static constexpr size_t kFilesBehind = 16;

private:
    class WritingThread;

    // The checked destination of the record below base, its folder made.
    // False when nothing is to be written: a folder record, or a failure
    // (then *keepGoing says whether the run may go on).
    bool Prepare(const susie::FileEntryRecord& record, const std::string& base, std::string& destination,
                 bool& keepGoing);
    // The folder, made once in the run.
    bool MakeFolder(const std::string& folder);
    // Whether the record is fetched here and written behind.
    bool WritesBehind(const susie::FileEntryRecord& record) const;
    bool HandBehind(const susie::FileEntryRecord& record, const std::string& base, std::string destination,
                    std::unique_ptr<FetchedEntry> entry);
    // False, with StopText() set, when a file written behind has stopped the
    // run; with wait, once every file handed in is written.
    bool BehindGoesOn(bool wait);
    // Lists the record, with the plug-ins tried when there were several;
    // with diagnostics, with the reason (given, or the diagnostics').
    bool Fail(const susie::FileEntryRecord& record, const char* reason = nullptr,
              const std::vector<std::string>& tried = {});
    // A write failed with error: is it one after which nothing can be
    // written to base any more?
    bool CheckWritable(DWORD error, const std::string& base);

    ArchiveSource source_;
    FailureList& failures_;
    std::string namePrefix_;
    std::string stopText_;
    FailureList writtenNames_;
    // The folders made or found in this run: each costs the system a look
    // at the disk.
    std::unordered_set<std::string> folders_;
    bool wroteOne_ = false;
    std::unique_ptr<WritingThread> behind_;  // started at the first file written behind
};

}  // namespace operations
