/*
 * Times a folder's listing in two passes: first each shell call a row needs, alone and outside the
 * page, then the page's own OpenFolder up to the first drawing of its rows. Both passes end in one
 * printed report, in microseconds per row. The first pass's item count also checks the second,
 * since success needs the page to hold as many rows as the enumeration gave.
 */
#include "folder_listing.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "shell_items.h"

namespace bench {
namespace {

// A round that takes longer than this is not repeated.
constexpr double kLongRound = 5.0;
constexpr int kRounds = 3;
// The per-item icon query costs milliseconds a row: only this many rows
// are asked, and the cost is given per row.
constexpr size_t kIconSample = 100;

// Times are in seconds per row, and stay 0 for an empty folder.
struct Parts {
    size_t rows = 0;
    double enumerate = 0, attributes = 0, names = 0, findData = 0, iconPerItem = 0, sort = 0;
};

template <typename F>
double PerRow(size_t count, F&& each) {
    double start = Seconds();
    for (size_t i = 0; i < count; ++i) each(i);
    // 100 calls in 0.25 s give 0.0025, printed as 2500.0 us; a count of 0 gives 0 instead of a
    // division by zero.
    return count ? (Seconds() - start) / static_cast<double>(count) : 0;
}

// Each shell call of a row, alone, over every item (the per-item icon
// over a sample).
bool MeasureParts(HWND owner, const char* path, Parts& parts) {
    base::ComPtr<IShellFolder> desktop, folder;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return false;
    browser::UniqueItemIdList folderId;
    if (!browser::BindFolder(desktop.get(), owner, path, folderId, folder)) return false;

    std::vector<browser::UniqueItemIdList> items;
    double start = Seconds();
    base::ComPtr<IEnumIDList> enumerator;
    // S_FALSE is a success code that can come without an enumerator, so only S_OK lets the loop
    // below use it.
    if (folder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                            enumerator.put()) != S_OK) {
        return false;
    }
    for (ITEMIDLIST* next = nullptr; enumerator->Next(1, &next, nullptr) == S_OK && next; next = nullptr) {
        // The vector's element takes over the ID list that Next allocated.
        items.emplace_back(next);
    }
    parts.rows = items.size();
    if (items.empty()) return true;
    parts.enumerate = (Seconds() - start) / static_cast<double>(items.size());

    parts.attributes = PerRow(items.size(), [&](size_t i) {
        // The call overwrites this mask with its answer, so it is set anew for each item.
        SFGAOF attributes = SFGAO_LINK | SFGAO_SHARE | SFGAO_GHOSTED;
        const ITEMIDLIST* item = items[i].get();
        folder->GetAttributesOf(1, &item, &attributes);
    });
    parts.names = PerRow(items.size(), [&](size_t i) {
        char name[260];
        browser::GetDisplayName(folder.get(), items[i].get(), SHGDN_INFOLDER, name, sizeof name);
    });
    parts.findData = PerRow(items.size(), [&](size_t i) {
        WIN32_FIND_DATAW found;
        SHGetDataFromIDListW(folder.get(), items[i].get(), SHGDFIL_FINDDATA, &found, sizeof found);
    });
    parts.iconPerItem = PerRow(std::min(items.size(), kIconSample), [&](size_t i) {
        // SHGFI_PIDL needs an ID list from the desktop down, so the folder's and the item's are
        // joined; that joining counts in the figure.
        browser::UniqueItemIdList absolute(ILCombine(folderId.get(), items[i].get()));
        SHFILEINFOW info;
        SHGetFileInfoW(reinterpret_cast<const wchar_t*>(absolute.get()), 0, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SMALLICON);
    });
    std::vector<const ITEMIDLIST*> order;
    // Only borrowed pointers are sorted, so items must outlive order.
    for (const auto& item : items) order.push_back(item.get());
    start = Seconds();
    std::stable_sort(order.begin(), order.end(), [&](const ITEMIDLIST* a, const ITEMIDLIST* b) {
        HRESULT hr = folder->CompareIDs(0, a, b);
        // The order is a signed 16-bit number in the result's low word: 0xFFFF becomes -1, meaning
        // a comes first. A failed comparison counts as not less.
        return SUCCEEDED(hr) && static_cast<short>(HRESULT_CODE(hr)) < 0;
    });
    parts.sort = (Seconds() - start) / static_cast<double>(items.size());
    return true;
}

}  // namespace

bool MeasureFolderListing(BenchSheet& sheet, const char* path) {
    Parts parts;
    if (!MeasureParts(sheet.page.m_hWnd, path, parts)) {
        std::printf("%s: could not be listed\n", path);
        return false;
    }
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double start = Seconds();
        if (sheet.page.OpenFolder(path) != 0) {
            std::printf("%s: OpenFolder failed\n", path);
            return false;
        }
        // The listing is done when the user sees its first rows.
        sheet.page.List().UpdateWindow();
        // Read before Pump, so messages still queued are not timed.
        double took = Seconds() - start;
        best = std::min(best, took);
        Pump();
        if (took > kLongRound) break;
    }
    const size_t listed = static_cast<size_t>(sheet.page.List().GetItemCount());
    const double rows = parts.rows ? static_cast<double>(parts.rows) : 1.0;
    // The peak covers the whole process so far, the separate shell calls included.
    const WorkingSet memory = ReadWorkingSet();
    std::printf("folder %6zu items (%zu rows)  listed and shown in %9.1f ms = %7.1f us/row  peak working set %6.1f MiB\n"
                "       alone, us/row: enumerate %.1f, attributes %.1f, display name %.1f, find data %.1f,"
                " icon per item %.1f, sort %.1f\n",
                parts.rows, listed, best * 1e3, best * 1e6 / rows, memory.peakMiB, parts.enumerate * 1e6,
                parts.attributes * 1e6, parts.names * 1e6, parts.findData * 1e6, parts.iconPerItem * 1e6,
                parts.sort * 1e6);
    std::fflush(stdout);
    return listed == parts.rows;
}

}  // namespace bench
