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

namespace core {

// view: the whole of mapping, size bytes of it readable. The holder keeps
// both open until it calls UnshareImage.
void ShareImage(const void* view, uint32_t size, HANDLE mapping);
void UnshareImage(const void* view);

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
