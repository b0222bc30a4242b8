#include "shared_images.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace core {
namespace {

// The copy of a mapping's handle in the host of that generation.
struct InHost {
    uint32_t generation = 0;
    uint32_t handle = 0;
};

struct Image {
    const char* view;
    uint32_t size;
    HANDLE mapping;
    InHost hosts[kAllHostLanes] = {};  // by lane of every kind
};

struct Closed {
    int lane;
    InHost host;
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
    for (int lane = 0; lane < kAllHostLanes; ++lane) {
        if (found->hosts[lane].handle) g_closed.push_back({lane, found->hosts[lane]});
    }
    g_images.erase(found);
}

bool FindSharedImage(const void* input, uint32_t size, HANDLE host, int lane, uint32_t generation,
                     SharedImageInput* found) {
    const char* start = static_cast<const char*>(input);
    std::lock_guard<std::mutex> lock(g_lock);
    for (Image& image : g_images) {
        if (start < image.view || start > image.view + image.size) continue;
        const uint32_t offset = static_cast<uint32_t>(start - image.view);
        if (size > image.size - offset) return false;
        InHost& inHost = image.hosts[lane];
        if (inHost.generation != generation || !inHost.handle) {
            HANDLE copy = nullptr;
            if (!DuplicateHandle(GetCurrentProcess(), image.mapping, host, &copy, FILE_MAP_READ | SECTION_QUERY,
                                 FALSE, 0)) {
                return false;
            }
            inHost = {generation, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy))};
        }
        *found = {inHost.handle, offset, image.size};
        return true;
    }
    return false;
}

bool SharedCopy::Assign(const void* bytes, uint32_t size) {
    Reset();
    if (size == 0) return false;
    mapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr));
    if (!mapping_) return false;
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, size));
    if (!view_) {
        mapping_.reset();
        return false;
    }
    std::memcpy(const_cast<void*>(view_.get()), bytes, size);
    size_ = size;
    // The host is handed the mapping to read only (FindSharedImage).
    ShareImage(view_.get(), size_, mapping_.get());
    return true;
}

void SharedCopy::Reset() {
    if (view_) UnshareImage(view_.get());
    view_.reset();
    mapping_.reset();
    size_ = 0;
}

std::vector<uint32_t> TakeClosedSharedImages(int lane, uint32_t generation) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<uint32_t> handles;
    for (const Closed& closed : g_closed) {
        if (closed.lane == lane && closed.host.generation == generation) handles.push_back(closed.host.handle);
    }
    // The other lanes' stay for their next calls.
    g_closed.erase(std::remove_if(g_closed.begin(), g_closed.end(), [&](const Closed& c) { return c.lane == lane; }),
                   g_closed.end());
    return handles;
}

}  // namespace core
