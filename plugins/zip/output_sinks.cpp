/*
 * Collects an entry's unpacked bytes, either in a local-memory block that grows as they arrive or
 * in a temporary file that is moved over its target at the end. Write runs as often as there is
 * data, then Release or Keep hands the result over. A FileSink constructor cannot return a status,
 * so IsOpen has to be asked before the first Write.
 */
#include "output_sinks.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace axzip {
namespace {

// Keeps small entries from starting too low: 10,000 compressed bytes stated as 1,000,000 start at
// 40,000 + 65,536 = 105,536.
constexpr uint64_t kSlack = 64 * 1024;

FILETIME UnixTimeToFileTime(uint32_t seconds) {
    const uint64_t ticks = 116'444'736'000'000'000ULL + static_cast<uint64_t>(seconds) * 10'000'000ULL;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

LocalMemorySink::LocalMemorySink(uint64_t statedSize, uint64_t compressedSize)
    // Most entries unpack to less than four times their compressed size:
    // reserve that much at first, the stated size when it is smaller.
    : statedSize_(statedSize), firstCapacity_(std::min(statedSize, compressedSize * 4 + kSlack)) {}

Status LocalMemorySink::Grow(size_t needed) {
    // Doubling keeps the number of moves low: 105,536 grows to 211,072, and so on up to the stated
    // size.
    uint64_t wanted = capacity_ == 0 ? firstCapacity_ : std::min<uint64_t>(statedSize_, capacity_ * 2ULL);
    wanted = std::max<uint64_t>(wanted, needed);
    if (wanted > std::numeric_limits<size_t>::max() / 2) return Status::kNoMemory;
    const size_t size = static_cast<size_t>(wanted);
    // LMEM_MOVEABLE lets the block change address; without it a fixed block could grow only in
    // place. On failure the old block stays valid and owned.
    HLOCAL grown = block_ ? LocalReAlloc(block_.get(), size, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, size);
    if (!grown) return Status::kNoMemory;
    // LocalReAlloc has already disposed of the old block, so it must be let go, not freed again.
    block_.release();
    block_.reset(grown);
    capacity_ = size;
    return Status::kOk;
}

Status LocalMemorySink::Write(std::span<const uint8_t> bytes) {
    if (bytes.size() > capacity_ - size_) AXZIP_RETURN_IF_FAILED(Grow(size_ + bytes.size()));
    std::memcpy(static_cast<uint8_t*>(block_.get()) + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return Status::kOk;
}

HLOCAL LocalMemorySink::Release() {
    if (!block_) {
        // An empty entry gets a block too, of no bytes where the system allows.
        block_.reset(LocalAlloc(LMEM_FIXED, 0));
        if (!block_) block_.reset(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 1));
    } else if (capacity_ > size_ && size_ > 0) {
        // A failed shrink does no harm: the larger block is handed over instead.
        if (HLOCAL shrunk = LocalReAlloc(block_.get(), size_, LMEM_MOVEABLE)) {
            block_.release();
            block_.reset(shrunk);
        }
    }
    return block_.release();
}

FileSink::FileSink(const std::wstring& folder, const std::wstring& target) : target_(target) {
    wchar_t temporary[MAX_PATH];
    // A unique number of 0 makes the system create the file, hence TRUNCATE_EXISTING below.
    if (GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"axz", 0, temporary) == 0) return;
    temporary_ = temporary;
    file_.reset(CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        DeleteFileW(temporary);
        temporary_.clear();
    }
}

FileSink::~FileSink() {
    // The handle shares no delete access, so it must be closed before the file can be deleted.
    file_.reset();
    if (!kept_ && !temporary_.empty()) DeleteFileW(temporary_.c_str());
}

Status FileSink::Write(std::span<const uint8_t> bytes) {
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return Status::kWriteError;
    }
    return Status::kOk;
}

Status FileSink::Keep(uint32_t timestamp) {
    if (timestamp != 0) {
        const FILETIME time = UnixTimeToFileTime(timestamp);
        // A failure here is ignored: the entry's bytes matter more than its times.
        SetFileTime(file_.get(), &time, nullptr, &time);
    }
    file_.reset();
    // Without MOVEFILE_COPY_ALLOWED this works only within one volume. If it fails, kept_ stays
    // false and the destructor deletes the temporary file.
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return Status::kWriteError;
    }
    kept_ = true;
    return Status::kOk;
}

}  // namespace axzip
