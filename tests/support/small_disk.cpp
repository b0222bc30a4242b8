/*
 * Mounts a small tmpfs on a folder and unmounts it again, watching the disk's size through Win32
 * to learn when each step has taken effect.
 */
#include "small_disk.h"

#include <windows.h>

#include "unix_shell.h"

namespace testing_support {
namespace {

// The size of the disk that holds folder, or 0.
ULONGLONG DiskSize(const std::string& folder) {
    ULARGE_INTEGER free, total, totalFree;
    std::string path = folder + "\\";
    if (!GetDiskFreeSpaceExA(path.c_str(), &free, &total, &totalFree)) return 0;
    return total.QuadPart;
}

// Polls every 10 ms, for about 3 seconds in all. A size of 0 means the query failed and counts as
// neither small nor large.
bool WaitForDiskSize(const std::string& folder, bool small, ULONGLONG limit) {
    for (int i = 0; i < 300; ++i) {
        ULONGLONG size = DiskSize(folder);
        if (size != 0 && (size <= limit) == small) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

SmallDisk::SmallDisk(std::string folder, unsigned kilobytes) : folder_(std::move(folder)), unixPath_(UnixPath(folder_)) {
    if (unixPath_.empty()) return;
    RunUnix("mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tarnwick-test '" + unixPath_ +
            "' 2>/dev/null");
    // 4 KB of slack, as tmpfs rounds its size up to whole pages: for 64 the limit is 69632 bytes.
    works_ = WaitForDiskSize(folder_, true, (kilobytes + 4) * 1024ull);
}

SmallDisk::~SmallDisk() {
    if (!works_) return;
    RunUnix("umount '" + unixPath_ + "'");
    // More than 1 MB is taken to mean that the disk beneath is visible again.
    WaitForDiskSize(folder_, false, 1 << 20);
}

}  // namespace testing_support
