#include "dropped_files.h"

#include <shlobj.h>

namespace e2e {

namespace {
// Where the DROPFILES block starts inside the allocated pages; a multiple
// of 8, so that the address is taken for a pointer, not a movable handle.
constexpr SIZE_T kBlockOffset = 64;

// DROPFILES, then each name with its NUL, then the NUL that ends the list.
std::vector<char> DropBlock(const std::vector<std::string>& paths, POINT point) {
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.pt = point;
    header.fNC = FALSE;
    header.fWide = FALSE;
    std::vector<char> block(reinterpret_cast<const char*>(&header), reinterpret_cast<const char*>(&header + 1));
    for (const std::string& path : paths) {
        block.insert(block.end(), path.begin(), path.end());
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}
}  // namespace

DroppedFiles::DroppedFiles(HWND target, const std::vector<std::string>& paths, POINT point) : target_(target) {
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
    if (!process_) return;
    const std::vector<char> block = DropBlock(paths, point);
    void* pages = VirtualAllocEx(process_.get(), nullptr, kBlockOffset + block.size(), MEM_COMMIT | MEM_RESERVE,
                                 PAGE_READWRITE);
    if (!pages) return;
    SIZE_T written = 0;
    if (!WriteProcessMemory(process_.get(), static_cast<char*>(pages) + kBlockOffset, block.data(), block.size(),
                            &written) ||
        written != block.size()) {
        VirtualFreeEx(process_.get(), pages, 0, MEM_RELEASE);
        return;
    }
    block_ = pages;
}

DroppedFiles::~DroppedFiles() {
    if (block_) VirtualFreeEx(process_.get(), block_, 0, MEM_RELEASE);
}

bool DroppedFiles::Post() {
    if (!block_ || posted_) return false;
    posted_ = true;
    const auto drop = reinterpret_cast<WPARAM>(static_cast<char*>(block_) + kBlockOffset);
    return PostMessageA(target_, WM_DROPFILES, drop, 0);
}

}  // namespace e2e
