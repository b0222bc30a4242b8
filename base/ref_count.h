// The reference counting of a small COM object of our own, for one
// interface: AddRef and Release change the count by one and return the new
// count, and Release destroys the object (made with new) at 0;
// QueryInterface answers for IUnknown and that interface with the object
// itself, and for nothing else.
//
//   class CThing final : public base::RefCounted<IDropSource> { ... the interface's own methods ... };
//
// An object that does not live on the heap overrides Release with
// CountDown, which never destroys.
//
// The objects are used on the user-interface thread only (inside the OLE
// drag loop), so the count is a plain number, not an interlocked one.
#pragma once

#include <objbase.h>

namespace base {

template <typename Interface>
class RefCounted : public Interface {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = CountDown();
        if (left == 0) delete this;
        return left;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    ULONG CountDown() { return static_cast<ULONG>(--count_); }

private:
    LONG count_ = 0;
};

}  // namespace base
