// The reference count of a small COM object of our own, and the
// QueryInterface answer such an object gives: the object itself for
// IUnknown and for its one interface, nothing else.
//
//   ULONG AddRef() override { return refs_.Add(); }
//   ULONG Release() override {
//       ULONG left = refs_.Drop();
//       if (left == 0) delete this;
//       return left;
//   }
//   HRESULT QueryInterface(REFIID iid, void** out) override { return base::QueryOwnInterface<IFoo>(this, iid, out); }
//
// The objects are used on the user-interface thread only (inside the OLE
// drag loop), so the count is a plain number, not an interlocked one.
#pragma once

#include <objbase.h>

namespace base {

class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    // The new count.
    ULONG Add() { return static_cast<ULONG>(++count_); }
    ULONG Drop() { return static_cast<ULONG>(--count_); }
    LONG Count() const { return count_; }

private:
    LONG count_ = 0;
};

template <typename Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

}  // namespace base
