#include "shared_images.h"

#include <algorithm>
#include <mutex>

namespace core {
namespace {

struct Image {
    const char* view;
    uint32_t size;
    HANDLE mapping;
    // The copy of the mapping's handle in the host of that generation.
    uint32_t generation = 0;
    uint32_t hostHandle = 0;
};

struct Closed {
    uint32_t generation;
    uint32_t hostHandle;
};

std::mutex g_lock;
std::vector<Image> g_images;  // under g_lock
std::vector<Closed> g_closed;

}  // namespace

void ShareImage(const void* view, uint32_t size, HANDLE mapping) {
    if (!view || !mapping || size == 0) return;
    std::lock_guard<std::mutex> lock(g_lock);
    g_images.push_back({static_cast<const char*>(view), size, mapping});
}

void UnshareImage(const void* view) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = std::find_if(g_images.begin(), g_images.end(), [&](const Image& i) { return i.view == view; });
    if (found == g_images.end()) return;
    if (found->hostHandle) g_closed.push_back({found->generation, found->hostHandle});
    g_images.erase(found);
}

bool FindSharedImage(const void* input, uint32_t size, HANDLE host, uint32_t generation, SharedImageInput* found) {
    const char* start = static_cast<const char*>(input);
    std::lock_guard<std::mutex> lock(g_lock);
    for (Image& image : g_images) {
        if (start < image.view || start > image.view + image.size) continue;
        const uint32_t offset = static_cast<uint32_t>(start - image.view);
        if (size > image.size - offset) return false;
        if (image.generation != generation || !image.hostHandle) {
            HANDLE copy = nullptr;
            if (!DuplicateHandle(GetCurrentProcess(), image.mapping, host, &copy, FILE_MAP_READ | SECTION_QUERY,
                                 FALSE, 0)) {
                return false;
            }
            image.generation = generation;
            image.hostHandle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy));
        }
        *found = {image.hostHandle, offset, image.size};
        return true;
    }
    return false;
}

std::vector<uint32_t> TakeClosedSharedImages(uint32_t generation) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<uint32_t> handles;
    for (const Closed& closed : g_closed) {
        if (closed.generation == generation) handles.push_back(closed.hostHandle);
    }
    g_closed.clear();
    return handles;
}

}  // namespace core
