// The read-only memory image of a whole file.
#include "mapped_file.h"

#include "shared_images.h"

namespace core {

bool MappedFile::Open(const char* path) {
    Close();
    file_.reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    return static_cast<bool>(file_);
}

uint32_t MappedFile::Size(uint32_t* high) const {
    DWORD upper = 0;
    DWORD low = file_ ? GetFileSize(file_.get(), &upper) : 0;
    if (high) *high = upper;
    return low;
}

const void* MappedFile::Map() {
    if (!file_) return nullptr;
    if (!mapping_) mapping_.reset(CreateFileMappingA(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping_) return nullptr;
    if (!view_) {
        view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
        // The plug-in host maps the same file rather than get a copy.
        uint32_t high = 0;
        const uint32_t size = Size(&high);
        if (view_ && high == 0) ShareImage(view_.get(), size, mapping_.get());
    }
    return view_.get();
}

void MappedFile::Close() {
    if (view_) UnshareImage(view_.get());
    view_.reset();
    mapping_.reset();
    file_.reset();
    length_ = 0;
}

bool MappedFile::OpenImage(const char* path) {
    if (!Open(path)) return false;
    uint32_t high = 0;
    uint32_t low = Size(&high);
    if (high != 0 || !Map()) {
        Close();
        return false;
    }
    length_ = low;
    return true;
}

}  // namespace core
