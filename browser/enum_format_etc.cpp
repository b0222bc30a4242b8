/*
 * Walks a private copy of a format list for OLE. Create fills the list and sets the cursor, Next,
 * Skip and Reset move the cursor, and Clone is another Create starting at the current position.
 * Each entry owns its target device, freed by the destructor, and the cursor never passes the end
 * of the list.
 */
#include "enum_format_etc.h"

#include <new>

#include "data_object.h"

CEnumFormatEtc* CEnumFormatEtc::Create(const std::vector<FORMATETC>& formats, size_t cursor) {
    CEnumFormatEtc* created = new (std::nothrow) CEnumFormatEtc;
    if (!created) return nullptr;
    created->AddRef();
    try {
        // With the room reserved, push_back below cannot throw and lose a copied target device. On
        // a failure, Release drops the only reference and the destructor frees the entries copied
        // so far.
        created->m_formats.reserve(formats.size());
    } catch (const std::bad_alloc&) {
        created->Release();
        return nullptr;
    }
    for (const FORMATETC& format : formats) {
        FORMATETC copy;
        if (!ole_formats::CopyFormat(format, copy)) {
            created->Release();
            return nullptr;
        }
        created->m_formats.push_back(copy);
    }
    created->m_cursor = cursor < formats.size() ? cursor : formats.size();
    return created;
}

CEnumFormatEtc::~CEnumFormatEtc() {
    for (FORMATETC& format : m_formats) ole_formats::FreeFormat(format);
}

HRESULT CEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (count == 0 || !formats) return S_FALSE;
    // A caller may leave out fetched only when asking for one format; otherwise it could not tell
    // how many it got.
    if (m_cursor >= m_formats.size() || (!fetched && count != 1)) return S_FALSE;
    ULONG copied = 0;
    while (copied < count && m_cursor < m_formats.size()) {
        // The receiver frees each target device it is given.
        if (!ole_formats::CopyFormat(m_formats[m_cursor], formats[copied])) break;
        ++copied;
        ++m_cursor;
    }
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG count) {
    // Cannot wrap, as the cursor is at most the size. With 5 formats and the cursor at 3, skipping
    // 3 is refused and the cursor stays at 3.
    if (m_formats.size() - m_cursor < count) return S_FALSE;
    m_cursor += count;
    return S_OK;
}

HRESULT CEnumFormatEtc::Reset() {
    m_cursor = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = Create(m_formats, m_cursor);
    return *out ? S_OK : E_OUTOFMEMORY;
}
