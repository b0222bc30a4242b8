// The data object of a drag: formats stored with their media, handed to
// whoever asks by the published contract of IDataObject. A stored format
// and its medium belong to the object; each request gets its own copy of
// the medium (global memory duplicated, interfaces with a reference more).
//
// Only getting data is offered: no advise sinks, no rendering into a
// caller's medium (GetDataHere), no enumeration of the formats one could
// set.
#pragma once

#include <objidl.h>

#include <vector>

#include "ref_count.h"

// Release destroys the object at a count of 0 (objects made with new).
class CIDataObject : public base::RefCounted<IDataObject> {
public:
    CIDataObject() = default;
    // Releases every stored medium.
    ~CIDataObject() override;

    // The first stored format whose tymed shares a bit with the request's
    // and whose aspect and clipboard format equal it; lindex and ptd are
    // not compared.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    // Adds the pair after those stored, also for a format stored already;
    // release: the object takes the medium over, else it keeps a copy.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

private:
    // Parallel: m_media[i] is the medium stored under m_formats[i].
    std::vector<FORMATETC> m_formats;
    std::vector<STGMEDIUM> m_media;
};

namespace ole_formats {

// A copy of format whose target device (when there is one) is a copy of
// its own from the task allocator, as the receiver of a FORMATETC frees
// it. False when that copy cannot be allocated.
bool CopyFormat(const FORMATETC& format, FORMATETC& copy);
// Frees what CopyFormat allocated.
void FreeFormat(FORMATETC& format);

}  // namespace ole_formats
