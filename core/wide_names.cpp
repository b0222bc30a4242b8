#include "wide_names.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "mbcs.h"

namespace core {
namespace {

template <size_t N>
void NarrowField(const WCHAR (&from)[N], char (&to)[N]) {
    const size_t length = wcsnlen(from, N);
    char narrow[N * 2] = {};
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, static_cast<int>(length), narrow,
                                          sizeof narrow, "?", nullptr);
    const std::string_view cut = CutAtCharBoundary(std::string_view(narrow, bytes > 0 ? bytes : 0), N - 1);
    std::memset(to, 0, N);
    std::memcpy(to, cut.data(), cut.size());
}

}  // namespace

bool CodePageHolds(const std::wstring& text) {
    BOOL usedDefault = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                               nullptr, &usedDefault) > 0 &&
           !usedDefault;
}

std::wstring WideNameWhereNeeded(const char* path) {
    // Short names the system makes always hold a tilde; a path without one
    // is carried whole by its narrow form (or by none at all).
    if (!path || !std::strchr(path, '~')) return {};
    // The calls of one archive ask again and again.
    thread_local std::string lastPath;
    thread_local std::wstring lastWide;
    if (lastPath == path) return lastWide;
    std::wstring result;
    const std::wstring wide = ToWide(path);
    DWORD length = wide.empty() ? 0 : GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (length > 0) {
        std::wstring full(length, L'\0');
        length = GetLongPathNameW(wide.c_str(), full.data(), length);
        full.resize(length < full.size() ? length : 0);
        if (!full.empty() && !CodePageHolds(full)) result = std::move(full);
    }
    // Only what exists is kept: a folder made later is asked again.
    if (length > 0) {
        lastPath = path;
        lastWide = result;
    }
    return result;
}

susie::FileEntryRecord NarrowRecord(const susie::FileEntryRecordW& record) {
    susie::FileEntryRecord narrow{};
    std::memcpy(narrow.method, record.method, sizeof narrow.method);
    narrow.position = record.position;
    narrow.compsize = record.compsize;
    narrow.filesize = record.filesize;
    narrow.timestamp = record.timestamp;
    NarrowField(record.path, narrow.path);
    NarrowField(record.filename, narrow.filename);
    narrow.crc = record.crc;
    return narrow;
}

HLOCAL NarrowEntryTable(HLOCAL wideTable) {
    if (!wideTable) return nullptr;
    std::vector<susie::FileEntryRecord> records;
    if (const auto* wide = static_cast<const susie::FileEntryRecordW*>(LocalLock(wideTable))) {
        const size_t capacity = LocalSize(wideTable) / sizeof *wide;
        for (size_t i = 0; i < capacity && wide[i].method[0] != 0; ++i) records.push_back(NarrowRecord(wide[i]));
        LocalUnlock(wideTable);
    }
    LocalFree(wideTable);
    HLOCAL table = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, (records.size() + 1) * sizeof(susie::FileEntryRecord));
    if (table && !records.empty()) std::memcpy(table, records.data(), records.size() * sizeof(susie::FileEntryRecord));
    return table;
}

}  // namespace core
