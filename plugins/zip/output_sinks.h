// Where GetFile puts an entry's bytes: a local-memory block handed to the
// caller, or a file in the folder the caller names.
#pragma once

#include <windows.h>

#include <string>

#include "unique_handle.h"
#include "zip_entry_data.h"

namespace axzip {

// Grows with the bytes really unpacked, never beyond the entry's stated
// size, so a header that claims gigabytes costs nothing until the data
// delivers them.
class LocalMemorySink final : public OutputSink {
public:
    LocalMemorySink(uint64_t statedSize, uint64_t compressedSize);

    Status Write(std::span<const uint8_t> bytes) override;

    // The bytes as a local-memory block for the caller to free; null when
    // no memory could be had. An empty entry gives a block too.
    HLOCAL Release();

private:
    Status Grow(size_t needed);

    base::UniqueLocal block_;
    size_t capacity_ = 0;
    size_t size_ = 0;
    uint64_t statedSize_;
    uint64_t firstCapacity_;
};

// For an entry whose data is checked but goes nowhere: a folder entry.
class DiscardingSink final : public OutputSink {
public:
    Status Write(std::span<const uint8_t>) override { return Status::kOk; }
};

// Writes into a new temporary file beside the target and puts it in the
// target's place only when the whole entry has arrived, so a failed entry
// leaves an existing file of that name as it was. The temporary file is
// deleted unless Keep succeeds.
class FileSink final : public OutputSink {
public:
    FileSink(const std::wstring& folder, const std::wstring& target);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool IsOpen() const { return static_cast<bool>(file_); }
    Status Write(std::span<const uint8_t> bytes) override;

    // Sets the file's times from timestamp (seconds since 1970 UTC; 0 keeps
    // the system's) and moves it to the target.
    Status Keep(uint32_t timestamp);

private:
    std::wstring temporary_;
    std::wstring target_;
    base::UniqueFile file_;
    bool kept_ = false;
};

}  // namespace axzip
