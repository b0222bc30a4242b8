// One move-only holder for every kind of handle the program owns. A traits
// type names the empty value and how to close it; copying is a compile error.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>

namespace base {

// The object is in one of two states: handle_ equals Traits::Empty() and nothing is owned, or it
// holds a handle that this object alone has to close.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    // Takes over h, so the caller must not close it as well.
    explicit UniqueHandle(Handle h) : handle_(h) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // release() empties other before reset() closes the handle held here, so the two objects
        // never own the same handle.
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    // Compares with the traits' empty value, not with null: a UniqueFile holding
    // INVALID_HANDLE_VALUE tests false although that value is not zero.
    explicit operator bool() const { return handle_ != Traits::Empty(); }

    // Gives the handle up without closing it; from here on the caller has to.
    Handle release() { return std::exchange(handle_, Traits::Empty()); }
    void reset(Handle h = Traits::Empty()) {
        // The new value is stored before the old one is closed. h must not be the handle already
        // held, which would be closed and yet kept.
        Handle old = std::exchange(handle_, h);
        if (old != Traits::Empty()) Traits::Close(old);
    }
    // For APIs that return a handle through a pointer argument.
    Handle* put() {
        // Closes what is held first, because the API overwrites handle_ directly and the old
        // handle would leak.
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::Empty();
};

struct FileHandleTraits {  // CreateFile: the empty value is INVALID_HANDLE_VALUE
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::CloseHandle(h); }
};
struct KernelHandleTraits {  // threads, events, mappings: the empty value is null
    using Handle = HANDLE;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::CloseHandle(h); }
};
// Search handles end with FindClose, not CloseHandle, so they need traits of their own.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::FindClose(h); }
};
// FreeLibrary gives back one load of the module, so a handle from GetModuleHandle, which adds
// none, does not belong here.
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::FreeLibrary(h); }
};
struct LocalTraits {
    using Handle = HLOCAL;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::LocalFree(h); }
};
struct GlobalTraits {
    using Handle = HGLOBAL;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::GlobalFree(h); }
};
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::RegCloseKey(h); }
};
// DeleteObject fails while the object is selected into a device context, so select the previous
// one back first.
struct GdiObjectTraits {
    using Handle = HGDIOBJ;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::DeleteObject(h); }
};
// A menu assigned to a window is destroyed with that window; call release() once it is attached.
struct MenuTraits {
    using Handle = HMENU;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::DestroyMenu(h); }
};
struct IconTraits {  // icons of one's own (LoadImage without LR_SHARED, CreateIcon...)
    using Handle = HICON;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::DestroyIcon(h); }
};
struct ViewTraits {
    using Handle = const void*;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { ::UnmapViewOfFile(h); }
};

using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueLocal = UniqueHandle<LocalTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueView = UniqueHandle<ViewTraits>;

// A locked local or global memory block, unlocked when the lock goes away.
template <typename T, typename H, LPVOID(WINAPI* Lock)(H), BOOL(WINAPI* Unlock)(H)>
class ScopedLock {
public:
    explicit ScopedLock(H h) : handle_(h), data_(h ? static_cast<T*>(Lock(h)) : nullptr) {}
    ~ScopedLock() {
        if (data_) Unlock(handle_);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    T* get() const { return data_; }
    H handle() const { return handle_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    H handle_;
    T* data_;
};

// The alias has the same name as the system function, hence the leading :: on the arguments.
template <typename T = void>
using LocalLock = ScopedLock<T, HLOCAL, ::LocalLock, ::LocalUnlock>;
template <typename T = void>
using GlobalLock = ScopedLock<T, HGLOBAL, ::GlobalLock, ::GlobalUnlock>;

// The bytes of a local-memory block, locked while this lives: the one way
// the program reads a block of bytes that a plug-in returned. A block of
// size 0 is an empty run of bytes at a valid address, whether the system
// locks it or not (a movable block of size 0 is a discarded handle, whose
// lock gives null): an empty entry is an empty file, never a failure.
class LocalBytes {
public:
    explicit LocalBytes(HLOCAL block) : lock_(block), size_(block ? LocalSize(block) : 0) {}

    // Null only for no block, or for a block of bytes that does not lock.
    const char* data() const { return lock_ ? lock_.get() : (size_ == 0 && lock_.handle() ? "" : nullptr); }
    size_t size() const { return size_; }
    explicit operator bool() const { return data() != nullptr; }

private:
    LocalLock<const char> lock_;
    size_t size_;
};

// A block a plug-in returned, ours to free, its bytes locked while held
// (LocalBytes): the one holder of such blocks, so that a block is always
// unlocked before it is freed.
class LockedBlock {
public:
    LockedBlock() = default;
    explicit LockedBlock(HLOCAL block) { reset(block); }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    // Takes block (null: none) and locks it; the block held before is
    // unlocked and freed.
    void reset(HLOCAL block = nullptr) {
        bytes_.reset();
        block_.reset(block);
        if (block) bytes_.emplace(block);
    }
    HLOCAL get() const { return block_.get(); }
    // As LocalBytes gives them: null for no block or one that does not lock.
    const char* data() const { return bytes_ ? bytes_->data() : nullptr; }
    size_t size() const { return bytes_ ? bytes_->size() : 0; }
    explicit operator bool() const { return data() != nullptr; }

private:
    UniqueLocal block_;
    std::optional<LocalBytes> bytes_;  // declared after the block: unlocked before it goes
};

}  // namespace base
