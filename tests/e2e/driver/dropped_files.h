// Files dropped onto a window of another process, as the shell drops them:
// WM_DROPFILES with a drop handle that the target reads with DragQueryFile
// and frees with DragFinish.
//
// A drop handle is a global memory handle holding a DROPFILES block and the
// names after it, and it must be readable in the target's address space:
// the system does not carry it across with the posted message. So the block
// is written into the target's memory (VirtualAllocEx, WriteProcessMemory)
// and its address posted as the handle. GlobalLock of an address that is no
// movable handle returns the address itself, so DragQueryFile reads the
// block. DragFinish's GlobalFree of it fails harmlessly, since the block is
// not in the process's heap (Wine checks the address against its heap
// first: "block region not found", then "LocalFree invalid handle"; the
// program goes on taking drops and ends as usual), and the block is
// released here instead. The
// block starts a little into its pages, so that whatever looks in front of
// the address for a heap header reads mapped memory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "unique_handle.h"

namespace e2e {

class DroppedFiles {
public:
    // Builds the drop of `paths` (ANSI, code page 932) at `point` of the
    // target's client area in the memory of the target's process.
    DroppedFiles(HWND target, const std::vector<std::string>& paths, POINT point = {10, 10});
    // Releases the block: keep the object until the drop has visibly been
    // handled, since the target reads the block while it handles it.
    ~DroppedFiles();
    DroppedFiles(const DroppedFiles&) = delete;
    DroppedFiles& operator=(const DroppedFiles&) = delete;

    bool IsUsable() const { return block_ != nullptr; }

    // Posts WM_DROPFILES: once, since the target's DragFinish ends the drop.
    bool Post();

private:
    HWND target_;
    base::UniqueKernelHandle process_;
    void* block_ = nullptr;
    bool posted_ = false;
};

}  // namespace e2e
