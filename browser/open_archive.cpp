// OpenArchive: a file, or the memory image of an entry, opened with the
// plug-in that accepts it. An image plug-in's picture goes to a new image
// view; an archive plug-in's entry table goes to the context and becomes
// the rows of the list.
#include <string>

#include "entry_table.h"
#include "image_view.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "prop_list.h"
#include "registry_keys.h"
#include "skip_progress.h"
#include "suspended_drawing.h"
#include "susie_plugin.h"
#include "unique_handle.h"
#include "wait_cursor.h"

namespace {

// The name of a nested archive's copy when the entry's name is no plain
// file name, so that the copy stays in the work folder.
constexpr char kNestedArchiveFallbackName[] = "nested-archive";

// Shows the picture in a new view; a non-zero result is the plug-in's. A
// picture the view cannot show is no failure of the open.
int ShowPicture(const core::PluginModule& plugin, const char* name, uint32_t sizeOrOffset, const void* image) {
    HLOCAL infoHandle = nullptr, bitsHandle = nullptr;
    int result = image ? plugin.GetPicture(static_cast<const char*>(image), static_cast<long>(sizeOrOffset),
                                           susie::kInputMemory, &infoHandle, &bitsHandle, core::SkipProgress, 0)
                       : plugin.GetPicture(name, static_cast<long>(sizeOrOffset), 0, &infoHandle, &bitsHandle,
                                           core::SkipProgress, 0);
    // Whatever the plug-in allocated is freed, also when it then failed.
    base::UniqueLocal info(infoHandle), bits(bitsHandle);
    if (result != susie::kSuccess) return result;

    base::LocalLock<const BITMAPINFO> header(info.get());
    base::LocalLock<const void> rows(bits.get());
    if (!header || !rows) return susie::kSuccess;
    auto* view = new CImageView;
    if (!view->Create(nullptr, nullptr, core::GetFileNamePart(name), WS_OVERLAPPEDWINDOW)) {
        delete view;  // no window, so no final message that would delete it
        return susie::kSuccess;
    }
    // The sizes of the plug-in's blocks bound what the view lets GDI read.
    if (view->SetDib(header.get(), LocalSize(info.get()), rows.get(), LocalSize(bits.get()), name)) {
        view->ShowWindow(SW_SHOWNORMAL);
    }
    return susie::kSuccess;
}

// A nested archive's bytes in a copy of their own, named after the entry,
// or when that is no plain file name or too long, kNestedArchiveFallbackName.
// The copy's path, or empty.
std::string CopyNestedArchive(browser::WorkCopies& copies, const char* workFolder, const char* name,
                              const void* image, uint32_t size) {
    std::string_view fileName = core::GetFileNamePart(name);
    std::string copy;
    if (core::IsPlainFileName(fileName)) copy = copies.Make(workFolder, fileName, image, size);
    if (copy.empty()) copy = copies.Make(workFolder, kNestedArchiveFallbackName, image, size);
    return copy;
}

}  // namespace

int CPropList::OpenArchive(const char* name, uint32_t sizeOrOffset, const void* image) {
    // A copy: name may be one of the context's own paths, which the listing
    // rewrites.
    const std::string input = name ? name : "";
    core::PluginModule* plugin =
        image ? core::SelectForImage(m_context->Catalogue(), input.c_str(), image, sizeOrOffset)
              : core::SelectForFile(m_context->Catalogue(), input.c_str(), sizeOrOffset);
    if (!plugin) return susie::kUnsupportedFormat;

    tk::CWaitCursor wait;
    switch (plugin->Type()) {
    case susie::kTypeImage:
        if (int result = ShowPicture(*plugin, input.c_str(), sizeOrOffset, image)) return result;
        break;
    case susie::kTypeArchive: {
        HLOCAL table = nullptr;
        // Only whether a table came back counts, not the result code;
        // except that a plug-in that could not have the memory for the
        // table says so.
        int result = susie::kSuccess;
        std::string location = input;
        if (!image) {
            result = plugin->GetArchiveInfo(input.c_str(), static_cast<long>(sizeOrOffset), 0, &table);
        } else {
            // A memory image is read from a copy of its own, as a file.
            location =
                CopyNestedArchive(m_nestedArchiveCopies, m_context->WorkFolder(), input.c_str(), image, sizeOrOffset);
            if (!location.empty()) result = plugin->GetArchiveInfo(location.c_str(), 0, 0, &table);
        }
        if (!table) {
            if (image) m_nestedArchiveCopies.Remove(location);
            return result == susie::kNoMemory ? susie::kNoMemory : susie::kReadError;
        }
        if (image) m_context->NoteNestedCopy(location);
        {
            browser::SuspendedDrawing suspended(*this, m_list);
            // The old rows go before their table does.
            DeleteAllRows();
            m_context->SetEntryTable(table);
            m_rows.ShowArchive(core::EntryTableView(table).Count());
            ShowRows();
        }
        ActivateAfterListing();
        SetLocation(location.c_str(), nullptr);
        break;
    }
    default:
        return susie::kUnsupportedFormat;
    }

    if (!image && !m_context->IsInWorkFolder(input.c_str())) {
        m_context->RecentFiles().AddToList(input);
        m_context->RecentFiles().WriteToRegistry(TW_REG_APP_KEY);
    }
    return susie::kSuccess;
}
