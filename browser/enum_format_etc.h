// The formats of a data object, handed out one after another by the
// published contract of IEnumFORMATETC. The enumerator keeps copies of
// the formats it was made with, so later changes of the data object do
// not show in it.
#pragma once

#include <objidl.h>

#include <vector>

#include "ref_count.h"

class CEnumFormatEtc final : public base::RefCounted<IEnumFORMATETC> {
public:
    // A new enumerator over copies of formats, its cursor at `cursor`,
    // with one reference; null when it cannot be allocated.
    static CEnumFormatEtc* Create(const std::vector<FORMATETC>& formats, size_t cursor = 0);

    // Up to count formats from the cursor on; S_OK only when all count
    // came. Without `fetched` only one may be asked for.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    // Moves on only when count formats remain after the cursor.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    CEnumFormatEtc() = default;
    ~CEnumFormatEtc() override;

    std::vector<FORMATETC> m_formats;
    size_t m_cursor = 0;
};
