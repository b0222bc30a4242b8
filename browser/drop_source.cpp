/*
 * Decides at each query of the OLE drag loop whether the drag goes on, is cancelled or drops, and
 * leaves the cursors to OLE.
 */
#include "drop_source.h"

#include <new>

CIDropSource* CIDropSource::Create() {
    CIDropSource* created = new (std::nothrow) CIDropSource;
    if (created) created->AddRef();
    return created;
}

HRESULT CIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    const DWORD buttons = keyState & (MK_LBUTTON | MK_RBUTTON);
    if (escapePressed || buttons == (MK_LBUTTON | MK_RBUTTON)) return DRAGDROP_S_CANCEL;
    // Either button alone keeps the drag going.
    if (buttons) return S_OK;
    m_dropped = true;
    return DRAGDROP_S_DROP;
}

HRESULT CIDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }
