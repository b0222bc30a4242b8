// Output files replace an existing file only when they are complete: over
// an existing name the new file is written under a temporary name in the
// same folder and renamed over it at the end; a new name is written in
// place. A failed write (a full disk, a read-only folder) leaves what was
// there before, and nothing of the new file.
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

    // Creates the file to write, open for writing (others may read it):
    // finalPath itself when no such file exists, else a new temporary file
    // beside it.
    bool Create(const std::string& finalPath);
    bool Write(const void* data, size_t size);
    // Creation and last-write times from a time stamp (0: none).
    bool SetTimes(uint32_t timestamp);
    HANDLE Handle() const { return file_.get(); }
    // The path being written: the final one for a new name.
    const std::string& TemporaryPath() const { return temporary_; }
    // Closes the handle, so another writer may open the temporary file.
    void CloseTemporary() { file_.reset(); }
    // Closes the file written and, when it has a temporary name, renames it
    // over the final name.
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
