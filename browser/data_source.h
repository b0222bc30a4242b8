// A data object that can offer a format before it has the data: the data
// is rendered only when a receiver asks for it (RenderGlobal,
// RenderStream), and on every request anew. It lives on the stack of the
// code that drags: Release only counts, and the object goes when that code
// ends. StartDrag runs the OLE drag loop with it.
//
//   Dovra::CDataSource source;
//   source.StoreGlobal(CF_HDROP, block);  // owned by the source from now on
//   source.StartDrag(DROPEFFECT_COPY);
#pragma once

#include <ole2.h>

#include "data_object.h"

namespace Dovra {

class CDataSource : public CIDataObject {
public:
    CDataSource() = default;
    // Cuts off a receiver in another process that still holds the object,
    // which would otherwise call into it after it has gone.
    ~CDataSource() override;

    ULONG STDMETHODCALLTYPE Release() override;
    // A format offered without data is rendered for this request.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;

    // Fills medium for the request, in global memory or as a stream, as the
    // request allows and the renderers below give; the receiver owns it.
    virtual bool RenderData(const FORMATETC& format, STGMEDIUM& medium);
    // The data of format as new global memory or a new stream; false here,
    // for derived classes to override.
    virtual bool RenderGlobal(const FORMATETC& format, HGLOBAL& out);
    virtual bool RenderStream(const FORMATETC& format, IStream*& out);

    // Stores handle under format, or under the plain format of cfFormat in
    // global memory (DefaultFormat). The source owns the handle from now
    // on, whether this succeeds or not.
    HRESULT StoreGlobal(CLIPFORMAT cfFormat, HGLOBAL handle, const FORMATETC* format = nullptr);
    // Offers format (or DefaultFormat) without data.
    HRESULT OfferDelayed(CLIPFORMAT cfFormat, const FORMATETC* format = nullptr);

    // The OLE drag loop with this source and dropSource (or a drop source
    // of its own); the effect the drag ended with. Returns when the user
    // has dropped or cancelled.
    DWORD StartDrag(DWORD okEffects, IDropSource* dropSource = nullptr);

    // { cfFormat, no target device, content, lindex -1, global memory }.
    static FORMATETC DefaultFormat(CLIPFORMAT cfFormat);
};

}  // namespace Dovra
