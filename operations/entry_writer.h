// Getting one entry of an archive out through its plug-in and onto disk,
// safely: the record's path elements and file name are outside input and
// must be plain names that keep the file below the output folder; the
// bytes are read only within the block the plug-in returned; the file is
// written under a temporary name and renamed when complete; an entry too
// large for memory comes out through the plug-in's own output to a folder.
// Shared by the extraction of selected entries and of whole archives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "failure_list.h"
#include "mapped_file.h"
#include "plugin_module.h"
#include "susie_plugin.h"
#include "unique_handle.h"

namespace operations {

// Where GetFile reads an archive from: the file by name (position as the
// offset) or, with kInputMemory in mode, the memory image.
struct ArchiveSource {
    const core::PluginModule* plugin = nullptr;
    std::string path;
    unsigned mode = susie::kOutputMemory;  // the GetFile flag word
    const MappedFile* image = nullptr;     // for kInputMemory
};

// An entry's bytes as the plug-in returned them, bounded by the block.
struct FetchedEntry {
    FetchedEntry() = default;
    ~FetchedEntry() {
        if (bytes) LocalUnlock(block.get());
    }
    FetchedEntry(const FetchedEntry&) = delete;
    FetchedEntry& operator=(const FetchedEntry&) = delete;

    base::UniqueLocal block;
    const char* bytes = nullptr;
    uint32_t size = 0;
    int result = susie::kSuccess;  // the plug-in's result, or ours
    bool blockTooSmall = false;    // the block holds less than the record says
};

// GetFile to memory for the record, whatever the output bit of the mode.
// False (entry.result says why) when the plug-in fails, returns no block,
// or a block smaller than the record's filesize: no byte past the block is
// ever read.
bool FetchToMemory(const ArchiveSource& source, const susie::FileEntryRecord& record, FetchedEntry& entry);

// The record's name as the plug-in gave it: path and file name.
std::string RecordName(const susie::FileEntryRecord& record);

// Entries above this size that cannot be had in memory are fetched with
// the plug-in's output to a folder instead (a 32-bit process cannot hold
// a few GiB).
constexpr uint32_t kLargestEntryInMemory = 256u << 20;

class EntryWriter {
public:
    // failures receives the names of the entries that fail, prefixed with
    // namePrefix (e.g. the archive's name).
    EntryWriter(const ArchiveSource& source, FailureList& failures, std::string namePrefix = "");

    // Writes the record below base (an output folder with its separator),
    // in the record's sub-folder. False when the run must stop, since
    // nothing more can be written (a full disk, an output folder that takes
    // no files); StopText() then says why. A failure of the entry alone
    // puts it on the failure list and gives true.
    bool Extract(const susie::FileEntryRecord& record, const std::string& base);

    const std::string& StopText() const { return stopText_; }

private:
    bool Fail(const susie::FileEntryRecord& record);
    // A write failed with error: is it one after which nothing can be
    // written to base any more?
    bool CheckWritable(DWORD error, const std::string& base);
    bool WriteFromMemory(const susie::FileEntryRecord& record, const std::string& destination, DWORD& error);
    bool WriteThroughFolder(const susie::FileEntryRecord& record, const std::string& destination, bool setTimes,
                            DWORD& error);

    ArchiveSource source_;
    FailureList& failures_;
    std::string namePrefix_;
    std::string stopText_;
};

}  // namespace operations
