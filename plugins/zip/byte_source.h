// Where an archive is read from: a memory image, or a file read piece by
// piece. The parser asks only for the ranges it needs, so a listing reads
// the end of a file and its central directory, never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zip_status.h"

namespace axzip {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual uint64_t Size() const = 0;

    // The size bytes at offset: a view of the source's own memory when it has
    // some, otherwise read into scratch (and valid until scratch changes).
    // kBroken when the range lies outside the source, since only the archive's
    // own offsets and sizes lead there; kReadError when reading failed.
    virtual Status Fetch(uint64_t offset, size_t size, std::vector<uint8_t>& scratch,
                         std::span<const uint8_t>& out) = 0;

    bool Contains(uint64_t offset, uint64_t size) const {
        return offset <= Size() && size <= Size() - offset;
    }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Size() const override { return bytes_.size(); }

    Status Fetch(uint64_t offset, size_t size, std::vector<uint8_t>&,
                 std::span<const uint8_t>& out) override {
        if (!Contains(offset, size)) return Status::kBroken;
        out = bytes_.subspan(static_cast<size_t>(offset), size);
        return Status::kOk;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace axzip
