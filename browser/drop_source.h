// The drop source of a drag: how the drag ends is told by the keys and
// buttons, by the published contract of IDropSource. Escape, or the other
// button pressed as well, cancels; releasing the button drops.
#pragma once

#include <ole2.h>

#include "ref_count.h"

class CIDropSource final : public base::RefCounted<IDropSource> {
public:
    // A new drop source with one reference; null when it cannot be allocated.
    static CIDropSource* Create();

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Whether the drag ended in a drop.
    bool Dropped() const { return m_dropped; }

private:
    CIDropSource() = default;
    ~CIDropSource() override = default;

    bool m_dropped = false;
};
