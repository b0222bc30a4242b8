/*
 * Adds delayed rendering and the drag itself to the stored-format data object. StoreGlobal and
 * OfferDelayed both go through SetData, the latter with a null handle, and GetData takes a null
 * handle in the copied medium as the sign to call RenderData. That tries global memory first and
 * then a stream, through virtual renderers that give nothing unless overridden. Formats have to be
 * stored or offered before StartDrag, which blocks until the drag is over.
 */
#include "data_source.h"

#include "drop_source.h"

namespace Dovra {

CDataSource::~CDataSource() { CoDisconnectObject(static_cast<IDataObject*>(this), 0); }

ULONG CDataSource::Release() { return CountDown(); }

HRESULT CDataSource::GetData(FORMATETC* format, STGMEDIUM* medium) {
    HRESULT result = CIDataObject::GetData(format, medium);
    if (FAILED(result)) return result;
    // hGlobal shares its place with the other handles and pointers of the medium, so this test
    // also covers streams and the other kinds.
    if (medium->hGlobal) return S_OK;
    // Offered without data. Nothing the renderer throws may reach the
    // receiver, which may be in another process.
    try {
        if (RenderData(*format, *medium)) return S_OK;
        // The format is known but the renderers had nothing for it, so the receiver gets the same
        // answer as for an unknown format.
        result = DV_E_FORMATETC;
    } catch (...) {
        result = E_OUTOFMEMORY;
    }
    *medium = STGMEDIUM{};
    return result;
}

bool CDataSource::RenderData(const FORMATETC& format, STGMEDIUM& medium) {
    if (format.tymed & TYMED_HGLOBAL) {
        HGLOBAL handle = nullptr;
        if (RenderGlobal(format, handle)) {
            medium.tymed = TYMED_HGLOBAL;
            medium.hGlobal = handle;
            medium.pUnkForRelease = nullptr;
            return true;
        }
    }
    if (format.tymed & TYMED_ISTREAM) {
        IStream* stream = nullptr;
        if (RenderStream(format, stream)) {
            medium.tymed = TYMED_ISTREAM;
            medium.pstm = stream;
            medium.pUnkForRelease = nullptr;
            return true;
        }
    }
    return false;
}

bool CDataSource::RenderGlobal(const FORMATETC&, HGLOBAL&) { return false; }

bool CDataSource::RenderStream(const FORMATETC&, IStream*&) { return false; }

FORMATETC CDataSource::DefaultFormat(CLIPFORMAT cfFormat) {
    return FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

HRESULT CDataSource::StoreGlobal(CLIPFORMAT cfFormat, HGLOBAL handle, const FORMATETC* format) {
    FORMATETC stored = format ? *format : DefaultFormat(cfFormat);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = handle;
    HRESULT result = SetData(&stored, &medium, TRUE);
    // SetData leaves the handle with its caller when it fails; freeing it here keeps the promise
    // that the source owns it either way.
    if (FAILED(result)) GlobalFree(handle);
    return result;
}

HRESULT CDataSource::OfferDelayed(CLIPFORMAT cfFormat, const FORMATETC* format) {
    FORMATETC stored = format ? *format : DefaultFormat(cfFormat);
    STGMEDIUM medium{};
    medium.tymed = stored.tymed;
    return SetData(&stored, &medium, TRUE);
}

DWORD CDataSource::StartDrag(DWORD okEffects, IDropSource* dropSource) {
    if (dropSource) {
        // Balances the Release after the loop, so a caller's drop source keeps its own reference
        // and one from Create is given up.
        dropSource->AddRef();
    } else {
        dropSource = CIDropSource::Create();
        if (!dropSource) return DROPEFFECT_NONE;
    }
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(this, dropSource, okEffects, &effect);
    dropSource->Release();
    return effect;
}

}  // namespace Dovra
