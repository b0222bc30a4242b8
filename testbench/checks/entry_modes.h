// One entry fetched by GetFile in one of its four modes (file or memory
// input, memory or file output): its bytes, or what went wrong. The
// checker judges the modes together (archive_entries.h); the test bench's
// GetFile commands say with it why an entry failed.
#pragma once

#include <string>
#include <vector>

#include "archive_comparison.h"
#include "finding.h"
#include "plugin_module.h"
#include "susie_plugin.h"

namespace checks {

// The archive both ways: its path, and its memory image (may be empty when
// the file could not be mapped; the memory modes then fail).
struct ArchiveInputs {
    std::string path;
    const char* image = nullptr;
    uint32_t imageSize = 0;
};

// One GetFile of an entry in one mode (the GetFile flag word), memory
// output read within the block, file output into a scratch folder of our
// own that is removed again.
struct EntryFetch {
    enum Problem {
        kNone,
        kCallFailed,       // result says how
        kNoBlock,          // success, but no block
        kUnlockable,       // the block cannot be locked
        kBlockTooSmall,    // count: the block's size
        kNotOneFile,       // count: the files the plug-in wrote
        kUnreadable,       // the file it wrote cannot be read
        kNoImage,          // memory input without a memory image
        kPositionPastEnd,  // memory input: the record's position lies past the image
        kNoScratchFolder,
    };
    Problem problem = kNone;
    int result = susie::kSuccess;
    size_t count = 0;
    std::string bytes;  // the entry's bytes, when there is no problem
    // File output: the files the plug-in wrote, by their paths below the
    // folder it was given.
    std::vector<std::string> written;
    bool Ok() const { return problem == kNone; }
};

EntryFetch FetchEntry(const core::PluginModule& plugin, const ArchiveInputs& inputs,
                      const susie::FileEntryRecord& record, unsigned flag);

// Where a file the plug-in wrote lies, against its record, by its path
// below the folder the plug-in was given (compared without regard to case,
// as the file system does): right there under the record's file name, as
// the interface has it; under the record's path and file name (the plug-in
// made the entry's folders); or under another name.
enum class WrittenPlace { kFileName, kRecordPath, kOtherName };
WrittenPlace PlaceOfWrittenFile(const susie::FileEntryRecord& record, const std::string& written);

// The problem in words, for the console checker.
std::string ProblemText(const EntryFetch& fetch, const susie::FileEntryRecord& record);

// CRC-32 as ZIP and the Susie records use it.
uint32_t Crc32(const std::string& bytes);

}  // namespace checks
