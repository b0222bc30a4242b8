// The drop source of a drag: how the drag ends is told by the keys and
// buttons, by the published contract of IDropSource. Escape, or the other
// button pressed as well, cancels; releasing the button drops.
#pragma once

#include <ole2.h>

#include "ref_count.h"

class CIDropSource final : public IDropSource {
public:
    // A new drop source with one reference; null when it cannot be allocated.
    static CIDropSource* Create();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Whether the drag ended in a drop.
    bool Dropped() const { return m_dropped; }

private:
    CIDropSource() = default;
    ~CIDropSource() = default;
    CIDropSource(const CIDropSource&) = delete;
    CIDropSource& operator=(const CIDropSource&) = delete;

    base::RefCount m_refs;
    bool m_dropped = false;
};
