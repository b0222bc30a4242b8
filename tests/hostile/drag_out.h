// Dragging the list page's selected rows out, as far as a receiver's
// request for the file list takes it: the drag's data source extracts the
// entries and names the files.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "list_drop_source.h"
#include "prop_list.h"
#include "test_support.h"

namespace hostile_testing {

// The files the list names, in its order: each one's path and bytes, read
// before the drag ends (the files go with its source).
inline std::vector<std::pair<std::string, std::string>> DragOutSelected(CPropList& page) {
    operations::CListDropSource source(page.Context(), page.TakeSelection().indices);
    std::vector<std::pair<std::string, std::string>> files;
    if (source.OfferDelayed(CF_HDROP) != S_OK) {
        ADD_FAILURE() << "the file list is not offered";
        return files;
    }
    FORMATETC request = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (source.GetData(&request, &medium) != S_OK) return files;
    HDROP drop = static_cast<HDROP>(medium.hGlobal);
    for (UINT i = 0, n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
        char path[MAX_PATH] = {};
        DragQueryFileA(drop, i, path, sizeof path);
        files.emplace_back(path, testing_support::ReadFile(path));
    }
    ReleaseStgMedium(&medium);
    return files;
}

}  // namespace hostile_testing
