// Output files that replace an existing file only when complete.
#include "safe_file.h"

#include <atomic>
#include <cstdio>

#include "file_times.h"
#include "mbcs.h"

namespace operations {
namespace {

std::atomic<unsigned> g_nextTemporary{0};

}  // namespace

ReplacingFile::~ReplacingFile() {
    file_.reset();
    if (!committed_ && !temporary_.empty()) DeleteFileA(temporary_.c_str());
}

bool ReplacingFile::Fail() {
    error_ = GetLastError();
    if (error_ == 0) error_ = ERROR_GEN_FAILURE;
    return false;
}

bool ReplacingFile::Create(const std::string& finalPath) {
    final_ = finalPath;
    if (finalPath.size() > core::kLongestPath) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return Fail();
    }
    // A new name is written in place: there is nothing to lose, and a
    // failure deletes the part written. Under Wine this halves the cost of
    // a small file, since every lookup of a name that is not there reads the
    // whole folder.
    file_.reset(CreateFileA(finalPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) {
        temporary_ = finalPath;
        return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return Fail();
    std::string folder = core::FolderOf(finalPath);
    // A name of our own in the same folder, so that the rename stays on one
    // disk; CREATE_NEW never takes over a file that is there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "~tw%lx-%x.tmp", GetCurrentProcessId(), g_nextTemporary++);
        std::string candidate = folder + name;
        if (candidate.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return Fail();
        }
        file_.reset(CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_) {
            temporary_ = candidate;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return Fail();
    }
    return Fail();
}

bool ReplacingFile::Write(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x4000000 ? 0x4000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes, chunk, &written, nullptr)) return Fail();
        if (written != chunk) {
            SetLastError(ERROR_DISK_FULL);
            return Fail();
        }
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

bool ReplacingFile::SetTimes(uint32_t timestamp) {
    return SetFileTimesFromTimestamp(file_.get(), timestamp) || Fail();
}

bool ReplacingFile::Commit() {
    if (temporary_.empty()) return false;
    // Closing may be where a full disk shows itself (buffered writes).
    if (file_ && !CloseHandle(file_.release())) return Fail();
    if (temporary_ != final_ && !MoveFileExA(temporary_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING))
        return Fail();
    committed_ = true;
    return true;
}

DWORD WriteReplacing(const std::string& finalPath, const void* data, size_t size, uint32_t timestamp) {
    ReplacingFile out;
    if (out.Create(finalPath) && out.Write(data, size) && out.SetTimes(timestamp) && out.Commit()) return 0;
    return out.Error();
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

}  // namespace operations
