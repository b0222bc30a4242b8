// An entry through GetFile in one mode, and what came back.
#include "entry_modes.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "entry_table.h"
#include "folder_tree.h"
#include "host_process.h"
#include "mbcs.h"
#include "result_message.h"
#include "skip_progress.h"
#include "unique_handle.h"

namespace checks {
namespace {

// Fetches one archive entry with a single GetFile call and keeps either its bytes or the problem
// that prevented them. FetchEntry chooses source and length by the input flag. For memory output
// it copies the bytes from the returned block; for file output it lets the plug-in write into a
// new scratch folder, lists what turned up, reads the one file and removes the folder.
// PlaceOfWrittenFile and ProblemText then interpret the result against the same record that was
// fetched.
std::string ReadWholeFile(const std::string& path, bool& ok) {
    ok = false;
    base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    DWORD high = 0, size = GetFileSize(file.get(), &high);
    // A file of 4 GB or more sets the high part and is refused, since the size must fit one
    // ReadFile call.
    if (size == INVALID_FILE_SIZE || high != 0) return {};
    std::string bytes(size, '\0');
    DWORD read = 0;
    // An empty file counts as read without a call; a short read is a failure.
    ok = size == 0 || (ReadFile(file.get(), bytes.data(), size, &read, nullptr) && read == size);
    return bytes;
}

// A fresh folder of our own for the plug-in to write into.
std::string MakeScratchFolder() {
    char temp[MAX_PATH];
    if (!GetTempPathA(sizeof temp, temp)) return {};
    for (unsigned i = 0; i < 1000; ++i) {
        char folder[MAX_PATH];
        // GetTempPathA ends its path with a backslash, so none is added. Process 1234 tries
        // twcheck1234-0, then twcheck1234-1 and so on.
        std::snprintf(folder, sizeof folder, "%stwcheck%lu-%u", temp, GetCurrentProcessId(), i);
        if (core::CreateHostWritableFolder(folder)) return folder;
    }
    return {};
}

}  // namespace

EntryFetch FetchEntry(const core::PluginModule& plugin, const ArchiveInputs& inputs,
                      const susie::FileEntryRecord& record, unsigned flag) {
    EntryFetch out;
    const bool memoryInput = flag & susie::kInputMemory;
    if (memoryInput && !inputs.image) {
        out.problem = EntryFetch::kNoImage;
        return out;
    }
    // Tested before the subtraction below, which would otherwise wrap. A position equal to the
    // size passes and leaves length 0.
    if (memoryInput && record.position > inputs.imageSize) {
        out.problem = EntryFetch::kPositionPastEnd;
        return out;
    }
    const char* source = memoryInput ? inputs.image + record.position : inputs.path.c_str();
    // The length has two meanings. For position 100 in an image of 1000 bytes, memory input passes
    // image + 100 and 900; file input passes the path and 100, the offset itself.
    const long length =
        memoryInput ? static_cast<long>(inputs.imageSize - record.position) : static_cast<long>(record.position);
    if (flag & susie::kOutputMemory) {
        HLOCAL received = nullptr;
        out.result = plugin.GetFile(source, length, reinterpret_cast<char*>(&received), flag, core::SkipProgress, 0);
        // Owned before the result is looked at, so a block returned along with a failure is freed
        // too.
        base::UniqueLocal block(received);
        if (out.result != susie::kSuccess) {
            out.problem = EntryFetch::kCallFailed;
            return out;
        }
        if (!received) {
            out.problem = EntryFetch::kNoBlock;
            return out;
        }
        base::LocalBytes bytes(block.get());
        if (!bytes) {
            out.problem = EntryFetch::kUnlockable;
            return out;
        }
        // Only a smaller block is a problem: LocalAlloc may give more than was asked, so just the
        // first filesize bytes are taken.
        if (bytes.size() < record.filesize) {
            out.problem = EntryFetch::kBlockTooSmall;
            out.count = bytes.size();
            return out;
        }
        out.bytes.assign(bytes.data(), record.filesize);
        return out;
    }
    const std::string folder = MakeScratchFolder();
    if (folder.empty()) {
        out.problem = EntryFetch::kNoScratchFolder;
        return out;
    }
    std::vector<char> dest(folder.begin(), folder.end());
    dest.push_back('\\');
    // Padded with NULs to MAX_PATH, which leaves room for a plug-in that appends the file name in
    // place.
    dest.resize(MAX_PATH, '\0');
    out.result = plugin.GetFile(source, length, dest.data(), flag, core::SkipProgress, 0);
    std::vector<std::string> files;
    core::VisitFilesBelow(folder, [&](const std::string& path) {
        files.push_back(path);
        return true;
    });
    // Drops the folder and its backslash, leaving for example sub\a.txt. Filled before the result
    // is checked, so ProblemText can list the names when the count is wrong.
    for (const std::string& file : files) out.written.push_back(file.substr(folder.size() + 1));
    if (out.result != susie::kSuccess) {
        out.problem = EntryFetch::kCallFailed;
    } else if (files.size() != 1) {
        out.problem = EntryFetch::kNotOneFile;
        out.count = files.size();
    } else {
        bool read = false;
        out.bytes = ReadWholeFile(files[0], read);
        if (!read) out.problem = EntryFetch::kUnreadable;
    }
    // All outcomes since the call meet here, so the folder goes even after a failure. It must
    // follow the reading of the file.
    core::RemoveFolderTree(folder);
    return out;
}

WrittenPlace PlaceOfWrittenFile(const susie::FileEntryRecord& record, const std::string& written) {
    // Tested first, so an entry without a path, whose two names are equal, counts as kFileName.
    // Case is ignored.
    if (lstrcmpiA(written.c_str(), std::string(core::FieldText(record.filename)).c_str()) == 0) {
        return WrittenPlace::kFileName;
    }
    // A record's path may use "/", which is never a trail byte.
    std::string recordPath = core::EntryName(record);
    for (char& c : recordPath) {
        if (c == '/') c = '\\';
    }
    return lstrcmpiA(written.c_str(), recordPath.c_str()) == 0 ? WrittenPlace::kRecordPath : WrittenPlace::kOtherName;
}

std::string ProblemText(const EntryFetch& fetch, const susie::FileEntryRecord& record) {
    switch (fetch.problem) {
        case EntryFetch::kNone: return "";
        case EntryFetch::kCallFailed: return std::to_string(fetch.result) + " " + core::ResultText(fetch.result);
        case EntryFetch::kNoBlock: return "success, but no block";
        case EntryFetch::kUnlockable: return "the block cannot be locked";
        case EntryFetch::kBlockTooSmall:
            return "block of " + std::to_string(fetch.count) + " bytes, smaller than the record's " +
                   std::to_string(record.filesize);
        // With two files this reads "2 files written instead of one: a.txt, b.txt"; with none the
        // list is left out.
        case EntryFetch::kNotOneFile: {
            std::string text = std::to_string(fetch.count) + " files written instead of one";
            for (size_t i = 0; i < fetch.written.size(); ++i) text += (i ? ", " : ": ") + fetch.written[i];
            return text;
        }
        case EntryFetch::kUnreadable: return "the written file cannot be read";
        case EntryFetch::kNoImage: return "the archive could not be mapped";
        case EntryFetch::kPositionPastEnd: return "position past the end of the archive";
        case EntryFetch::kNoScratchFolder: return "no scratch folder";
    }
    return "";
}

// Starts from 0, so no bytes give 0, which is why JudgeEntry does not take every 0 in a record for
// a missing CRC. The text 123456789 gives 0xcbf43926.
uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace checks
