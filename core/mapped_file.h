// A read-only memory image of a whole file, for the plug-ins' memory input:
// the file, its mapping and the view, closed when the holder goes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "unique_handle.h"

namespace core {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens an existing file for reading; others may read it too.
    bool Open(const char* path);
    // The size's low 32 bits; the high ones in *high.
    uint32_t Size(uint32_t* high) const;
    // Maps the whole file read-only; null on failure (an empty file cannot
    // be mapped).
    const void* Map();
    void Close();

    // Open, a size below 4 GiB, Map: the memory image of the file. False
    // when any of them fails.
    bool OpenImage(const char* path);
    const char* Data() const { return static_cast<const char*>(view_.get()); }
    uint32_t Length() const { return length_; }

private:
    base::UniqueFile file_;
    base::UniqueKernelHandle mapping_;
    base::UniqueView view_;
    uint32_t length_ = 0;
};

}  // namespace core
