// A file written under a temporary name beside its final path and moved
// over it only when complete, so that a failed write never leaves a
// half-written picture under the name the caller asked for.
#pragma once

#include <string>

namespace pixlode {

// The code page 932 path as UTF-16 for the wide file functions and WIC;
// empty when it is null or not valid in the ANSI code page.
std::wstring WidePath(const char* path);

class PendingOutputFile {
public:
    PendingOutputFile() = default;
    ~PendingOutputFile();  // removes the temporary file unless committed
    PendingOutputFile(const PendingOutputFile&) = delete;
    PendingOutputFile& operator=(const PendingOutputFile&) = delete;

    // Creates an empty temporary file in the folder of finalPath. False when
    // that folder does not exist or cannot be written.
    bool Create(const std::wstring& finalPath);
    const std::wstring& TempPath() const { return temp_; }
    // Replaces finalPath (an existing file included) by the temporary file.
    bool Commit();

private:
    std::wstring final_;
    std::wstring temp_;
    bool committed_ = false;
};

}  // namespace pixlode
