// IsSupported's second argument as a plug-in reads it. Most hosts pass the
// address of the file's first bytes (kHeaderSize of them, padded with
// zeros); older 32-bit ones pass the handle of the open file instead. The
// two are told apart by the high word: a handle is a small number, and no
// address below 64 KB is ever valid in a Windows process. A 64-bit host
// always passes the bytes, so there a small value is no header at all.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "susie_plugin.h"

namespace susie {

inline bool IsBelowFirst64K(const void* dw) {
    return (reinterpret_cast<uintptr_t>(dw) >> 16) == 0;
}

// The first bytes of the file, from whichever form dw takes. Through a
// handle they are read from the start of the file, whatever its position,
// and the position is put back afterwards: the host goes on using the
// handle. Nothing is read (size 0) when the handle cannot be read, and in a
// 64-bit build for any value below 64 KB.
class SupportedHeader {
public:
    explicit SupportedHeader(const void* dw) {
        if (!IsBelowFirst64K(dw)) {
            data_ = static_cast<const unsigned char*>(dw);
            size_ = kHeaderSize;
            return;
        }
        data_ = head_;
#ifndef _WIN64
        ReadHead(static_cast<HANDLE>(const_cast<void*>(dw)));
#endif
    }
    SupportedHeader(const SupportedHeader&) = delete;
    SupportedHeader& operator=(const SupportedHeader&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void ReadHead(HANDLE file) {
        LARGE_INTEGER position = {}, start = {};
        if (!SetFilePointerEx(file, start, &position, FILE_CURRENT)) return;
        if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
            DWORD got = 0;
            while (size_ < kHeaderSize &&
                   ReadFile(file, head_ + size_, static_cast<DWORD>(kHeaderSize - size_), &got, nullptr) &&
                   got != 0) {
                size_ += got;
            }
        }
        SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    }

    unsigned char head_[kHeaderSize] = {};
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace susie
