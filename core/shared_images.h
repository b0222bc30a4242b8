// Memory images the plug-in host maps for itself. A holder of a read-only
// file mapping names its view here; memory input that lies inside the view
// then reaches the host as the mapping, duplicated into the host once, not
// as a copy of the bytes at every call (an archive's entries are read one
// call each, every one of them given the rest of the image).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "plugin_host.h"
#include "unique_handle.h"

namespace core {

// view: the whole of mapping, size bytes of it readable. The holder keeps
// both open until it calls UnshareImage.
void ShareImage(const void* view, uint32_t size, HANDLE mapping);
void UnshareImage(const void* view);

// A copy of some bytes in a mapping of its own, shared as an image while it
// holds them: memory input kept for a later call (a picture waiting for a
// conversion pool's thread) reaches the host as the mapping, not as one
// more copy through its data area.
class SharedCopy {
public:
    SharedCopy() = default;
    ~SharedCopy() { Reset(); }
    SharedCopy(const SharedCopy&) = delete;
    SharedCopy& operator=(const SharedCopy&) = delete;

    // False when no mapping of that size could be had (nothing is held then).
    bool Assign(const void* bytes, uint32_t size);
    void Reset();
    const char* Data() const { return static_cast<const char*>(view_.get()); }
    uint32_t Size() const { return size_; }

private:
    base::UniqueHandle<base::KernelHandleTraits> mapping_;
    base::UniqueView view_;
    uint32_t size_ = 0;
};

// For the plug-in host's client, under the lane's call lock.
struct SharedImageInput {
    uint32_t handle = 0;  // the mapping's handle in the host
    uint32_t offset = 0;  // where the input starts in the view
    uint32_t size = 0;    // the view's size
};

// lane: of every kind (kAllHostLanes). Whether [input, input + size) lies
// in a shared image; the mapping is duplicated into host (the lane's, of
// that generation) unless it already was.
bool FindSharedImage(const void* input, uint32_t size, HANDLE host, int lane, uint32_t generation,
                     SharedImageInput* found);
// The host's handles of images let go of since the lane's last call, for
// the lane's host of that generation to close; those of earlier hosts ended
// with them.
std::vector<uint32_t> TakeClosedSharedImages(int lane, uint32_t generation);

}  // namespace core
