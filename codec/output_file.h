// A file written under a temporary name beside its final path and moved
// over it only when complete, so that a failed write never leaves a
// half-written picture under the name the caller asked for.
#pragma once

#include "unique_handle.h"

#include <string>

namespace pixlode {

class PendingOutputFile {
public:
    PendingOutputFile() = default;
    ~PendingOutputFile();  // removes the temporary file unless committed
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;

    // Creates an empty temporary file in the folder of finalPath (code page
    // 932). False when the path is empty or not valid, or its folder does
    // not exist or cannot be written.
    bool Create(const char* finalPath);
    const std::wstring& TempPath() const { return temp_; }
    // The temporary file opened for writing; close it before Commit.
    base::UniqueFile OpenForWriting() const;
    // Replaces finalPath (an existing file included) by the temporary file.
    bool Commit();

private:
    std::wstring final_;
    std::wstring temp_;
    bool committed_ = false;
};

}  // namespace pixlode
