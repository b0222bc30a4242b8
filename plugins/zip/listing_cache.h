// The central directories of the archive files read last, kept so that the
// calls a host makes for each entry of an archive in turn (GetFile,
// GetFileInfo) find their entry without reading the directory again.
//
// A kept directory serves only the very version of the file it was read
// from: the key is the file's full path, the archive's start in it, and the
// file's number on its volume, size and last-write time, which each call
// reads afresh from the file it opens. A file rewritten, replaced or
// deleted between calls therefore misses, and is read again (or fails to
// open) as without the cache. No file stays open between calls: a host may
// delete or rewrite its archive at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "directory_index.h"
#include "zip_directory.h"
#include "zip_status.h"

namespace axzip {

// What tells one version of an archive file from another.
struct FileVersion {
    std::wstring fullPath;
    uint64_t archiveStart = 0;
    uint64_t fileIndex = 0;  // the file's number on its volume
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // in 100-nanosecond ticks

    bool operator==(const FileVersion&) const = default;
};

// A directory as read, with its indices, each built when first asked for.
class Listing {
public:
    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    CentralDirectory directory;
    Status inside = Status::kOk;  // CheckEntriesInside for the archive's start

    const HeaderIndex& Headers() const;
    const NameIndex& Names() const;
    const NameIndexW& WideNames() const;
    // About how much memory the listing holds, its indices included.
    size_t Footprint() const;

private:
    mutable std::once_flag headersBuilt_;
    mutable std::once_flag namesBuilt_;
    mutable std::once_flag wideNamesBuilt_;
    mutable std::unique_ptr<HeaderIndex> headers_;
    mutable std::unique_ptr<NameIndex> names_;
    mutable std::unique_ptr<NameIndexW> wideNames_;
};

// The listing kept for exactly this version; null when there is none.
std::shared_ptr<const Listing> FindListing(const FileVersion& version);

// Keeps listing for version, as the newest; the oldest listings go when
// there are too many or they hold too much memory.
void KeepListing(const FileVersion& version, std::shared_ptr<const Listing> listing);

}  // namespace axzip
