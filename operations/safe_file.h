// Output files are written under a temporary name in their destination
// folder and renamed over the final name only when complete, so an existing
// file is replaced only by a whole new one, and a failed write (a full
// disk, a read-only folder) leaves what was there.
//
//   operations::ReplacingFile out;
//   if (!out.Create(finalPath) || !out.Write(bytes, size) || !out.Commit()) fail(out.Error());
//
// A writer that takes a path (the codec library) writes TemporaryPath()
// after Create and CloseTemporary(), then Commit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "unique_handle.h"

namespace operations {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Deletes the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates a new, empty temporary file beside finalPath, open for
    // writing (others may read it).
    bool Create(const std::string& finalPath);
    bool Write(const void* data, size_t size);
    // Creation and last-write times from a time stamp (0: none).
    bool SetTimes(uint32_t timestamp);
    HANDLE Handle() const { return file_.get(); }
    const std::string& TemporaryPath() const { return temporary_; }
    // Closes the handle, so another writer may open the temporary file.
    void CloseTemporary() { file_.reset(); }
    // Closes the temporary file and renames it over the final name.
    bool Commit();
    // The system's error of the step that failed.
    DWORD Error() const { return error_; }

private:
    bool Fail();

    base::UniqueFile file_;
    std::string final_;
    std::string temporary_;
    DWORD error_ = 0;
    bool committed_ = false;
};

// The whole file in one go: Create, Write, SetTimes, Commit. 0, or the
// system's error.
DWORD WriteReplacing(const std::string& finalPath, const void* data, size_t size, uint32_t timestamp);

// Errors after which nothing more can be written anywhere on that disk.
bool IsDiskFull(DWORD error);

}  // namespace operations
