// An archive file read piece by piece, at explicit offsets.
#pragma once

#include <windows.h>

#include <string>

#include "byte_source.h"
#include "listing_cache.h"
#include "unique_handle.h"
#include "wide_path.h"

namespace axzip {

class FileSource final : public ByteSource {
public:
    // Opens name for reading, sharing reading with others. IsOpen() tells
    // whether that worked. A narrow name is read as the system's file
    // functions read one (the ANSI or the OEM code page).
    explicit FileSource(const char* name);
    explicit FileSource(const wchar_t* name);

    bool IsOpen() const { return static_cast<bool>(file_); }
    uint64_t Size() const override { return size_; }
    Status Fetch(uint64_t offset, size_t size, std::vector<uint8_t>& scratch,
                 std::span<const uint8_t>& out) override;

    // Which version of which file is open, for the archive that begins at
    // archiveStart. False when the system cannot tell (a path too long, a
    // file system without file numbers): such a file is never kept.
    bool Version(uint64_t archiveStart, FileVersion& out) const;

private:
    void Open();

    std::wstring name_;
    base::UniqueFile file_;
    uint64_t size_ = 0;
};

}  // namespace axzip
