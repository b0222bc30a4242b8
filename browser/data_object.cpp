/*
 * Keeps pairs of format and medium and answers OLE's requests from them. SetData puts a pair in,
 * GetData searches the formats in stored order and hands out a copy of the matching medium, and
 * EnumFormatEtc gives out an enumerator over the formats. CopyFormat and FreeFormat manage the
 * target device inside a FORMATETC and serve the enumerator as well. The two vectors must stay
 * equal in length, since an index found in one is used in the other.
 */
#include "data_object.h"

#include <ole2.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "enum_format_etc.h"

namespace ole_formats {

bool CopyFormat(const FORMATETC& format, FORMATETC& copy) {
    copy = format;
    if (!format.ptd) return true;
    // The assignment above copied only the pointer; without a block of its own, both structures
    // would free the same target device. On failure copy.ptd is null, so there is nothing left to
    // free.
    copy.ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(format.ptd->tdSize));
    if (!copy.ptd) return false;
    std::memcpy(copy.ptd, format.ptd, format.ptd->tdSize);
    return true;
}

void FreeFormat(FORMATETC& format) {
    CoTaskMemFree(format.ptd);
    format.ptd = nullptr;
}

}  // namespace ole_formats

namespace {

// A copy of a stored medium for one request: memory handles duplicated,
// interfaces shared with a reference more; the copy's owner releases it
// with ReleaseStgMedium. False when the copy cannot be made.
bool CopyMedium(const STGMEDIUM& stored, CLIPFORMAT format, STGMEDIUM& copy) {
    // The medium starts as TYMED_NULL and gets its real tymed only after the data has been copied,
    // so a failed copy names no data to release.
    copy = STGMEDIUM{};
    switch (stored.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The union's handles are all one pointer wide; hGlobal stands for
        // each of them. A null handle (a format offered without data) gives
        // a null copy.
        if (stored.hGlobal) {
            copy.hGlobal = static_cast<HGLOBAL>(OleDuplicateData(stored.hGlobal, format, 0));
            if (!copy.hGlobal) return false;
        }
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        // The stored interface itself is handed out, not a clone, so all receivers of a stream
        // share one seek position.
        copy.pstm = stored.pstm;  // pstg shares the place
        if (copy.pstm) copy.pstm->AddRef();
        break;
    case TYMED_FILE:
        if (stored.lpszFileName) {
            size_t bytes = (std::wcslen(stored.lpszFileName) + 1) * sizeof(WCHAR);
            copy.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!copy.lpszFileName) return false;
            std::memcpy(copy.lpszFileName, stored.lpszFileName, bytes);
        }
        break;
    default:  // TYMED_NULL
        break;
    }
    copy.tymed = stored.tymed;
    // The releasing object goes along with the copy, and the reference added here is the one
    // ReleaseStgMedium gives back for it.
    copy.pUnkForRelease = stored.pUnkForRelease;
    if (copy.pUnkForRelease) copy.pUnkForRelease->AddRef();
    return true;
}

}  // namespace

CIDataObject::~CIDataObject() {
    for (STGMEDIUM& medium : m_media) ReleaseStgMedium(&medium);
    for (FORMATETC& format : m_formats) ole_formats::FreeFormat(format);
}

HRESULT CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // A request that matches nothing leaves a null handle behind instead of whatever the caller
    // had there.
    medium->hGlobal = nullptr;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const FORMATETC& stored = m_formats[i];
        // Tymed is a set of bits: a request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4) matches a
        // format stored with TYMED_HGLOBAL (1). With several matches the earliest stored wins.
        if ((stored.tymed & format->tymed) && stored.dwAspect == format->dwAspect &&
            stored.cfFormat == format->cfFormat) {
            return CopyMedium(m_media[i], stored.cfFormat, *medium) ? S_OK : E_OUTOFMEMORY;
        }
    }
    return DV_E_FORMATETC;
}

HRESULT CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

// Succeeds at the first stored format that shares a tymed bit and has the same clipboard format.
// Otherwise the error describes the last stored format: DV_E_CLIPFORMAT if its tymed matched,
// DV_E_TYMED if not, which is also the answer when nothing is stored.
HRESULT CIDataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    if (!(format->dwAspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    HRESULT answer = DV_E_TYMED;
    for (const FORMATETC& stored : m_formats) {
        if (stored.tymed & format->tymed) {
            if (stored.cfFormat == format->cfFormat) return S_OK;
            answer = DV_E_CLIPFORMAT;
        } else {
            answer = DV_E_TYMED;
        }
    }
    return answer;
}

HRESULT CIDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
    if (!out) return E_INVALIDARG;
    // The same format, for any device: the renderings here depend on none.
    if (in) *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium) return E_INVALIDARG;
    FORMATETC storedFormat;
    if (!ole_formats::CopyFormat(*format, storedFormat)) return E_OUTOFMEMORY;
    STGMEDIUM storedMedium;
    if (release) {
        // A plain copy of the structure moves ownership: from a successful return on, the caller
        // must not release the medium.
        storedMedium = *medium;
    } else if (!CopyMedium(*medium, format->cfFormat, storedMedium)) {
        ole_formats::FreeFormat(storedFormat);
        return E_OUTOFMEMORY;
    }
    try {
        // Both reserves come before either push_back. With the room already there, the two appends
        // cannot throw, so the vectors never end up with different lengths.
        m_formats.reserve(m_formats.size() + 1);
        m_media.reserve(m_media.size() + 1);
    } catch (const std::bad_alloc&) {
        ole_formats::FreeFormat(storedFormat);
        // A medium given to keep is the caller's again when the call fails.
        if (!release) ReleaseStgMedium(&storedMedium);
        return E_OUTOFMEMORY;
    }
    m_formats.push_back(storedFormat);
    m_media.push_back(storedMedium);
    return S_OK;
}

HRESULT CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator gets copies of the formats, so a later SetData neither changes nor
    // invalidates it.
    CEnumFormatEtc* formats = CEnumFormatEtc::Create(m_formats);
    if (!formats) return E_OUTOFMEMORY;
    *out = formats;
    return S_OK;
}

HRESULT CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT CIDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT CIDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }
