// OpenArchive: a file, or the memory image of an entry, opened with the
// plug-in that accepts it, or when that one fails, the next that accepts it.
// An image plug-in's picture goes to a new image view; an archive plug-in's
// entry table goes to the context and becomes the rows of the list.
#include <string>

#include "dib_header.h"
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

// Shows the picture in a new view, named after the file and the plug-in
// that decoded it; a non-zero result is the plug-in's, or kBrokenData for
// blocks that do not make the picture their header describes (the next
// plug-in may do better).
int ShowPicture(const core::PluginModule& plugin, const char* name, uint32_t sizeOrOffset, const void* image,
                const std::string& byFile) {
    HLOCAL infoHandle = nullptr, bitsHandle = nullptr;
    int result = !byFile.empty() ? plugin.GetPicture(byFile.c_str(), 0, 0, &infoHandle, &bitsHandle,
                                                     core::SkipProgress, 0)
                 : image ? plugin.GetPicture(static_cast<const char*>(image), static_cast<long>(sizeOrOffset),
                                             susie::kInputMemory, &infoHandle, &bitsHandle, core::SkipProgress, 0)
                         : plugin.GetPicture(name, static_cast<long>(sizeOrOffset), 0, &infoHandle, &bitsHandle,
                                             core::SkipProgress, 0);
    // Whatever the plug-in allocated is freed, also when it then failed.
    base::UniqueLocal info(infoHandle), bits(bitsHandle);
    if (result != susie::kSuccess) return result;

    base::LocalLock<const BITMAPINFO> header(info.get());
    base::LocalLock<const void> rows(bits.get());
    if (!header || !rows ||
        !base::IsConsistentDib(header.get(), LocalSize(info.get()), rows.get(), LocalSize(bits.get()))) {
        return susie::kBrokenData;
    }
    auto* view = new CImageView;
    if (!view->Create(nullptr, nullptr, core::GetFileNamePart(name), WS_OVERLAPPEDWINDOW)) {
        delete view;  // no window, so no final message that would delete it
        return susie::kSuccess;
    }
    // The sizes of the plug-in's blocks bound what the view lets GDI read.
    if (view->SetDib(header.get(), LocalSize(info.get()), rows.get(), LocalSize(bits.get()), name,
                     core::GetFileNamePart(plugin.Path().c_str()))) {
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
    core::PluginCatalogue& catalogue = m_context->Catalogue();
    core::PluginCandidates candidates = image ? core::PluginCandidates::OfImage(catalogue, input.c_str(), image, sizeOrOffset)
                                              : core::PluginCandidates::OfFile(catalogue, input.c_str(), sizeOrOffset);
    core::PluginModule* plugin = candidates.Next();
    // An entry's copy in the work folder, named after it: what an archive
    // plug-in reads a nested archive from, and what the entry is offered as
    // once more, by file, when no plug-in takes it from memory (some read
    // the file by its name instead of the buffer).
    std::string copy;
    bool byFile = false;
    auto makeCopy = [&] {
        if (copy.empty())
            copy = CopyNestedArchive(m_nestedArchiveCopies, m_context->WorkFolder(), input.c_str(), image, sizeOrOffset);
        return !copy.empty();
    };
    if (!plugin && image && makeCopy()) {
        candidates = core::PluginCandidates::OfFile(catalogue, copy.c_str(), 0);
        plugin = candidates.Next();
        byFile = true;
    }

    tk::CWaitCursor wait;
    // Each plug-in that accepts the input in turn, until one reads it; a
    // table that came with an error is kept for when none reads it whole.
    base::UniqueLocal partialTable;
    const core::PluginModule* partialPlugin = nullptr;
    HLOCAL table = nullptr;
    bool shown = false;
    const int result = candidates.TryInTurn([&](const core::PluginModule& plugin) -> int {
        switch (plugin.Type()) {
        case susie::kTypeImage: {
            const int got =
                ShowPicture(plugin, input.c_str(), sizeOrOffset, byFile ? nullptr : image, byFile ? copy : std::string());
            shown = got == susie::kSuccess;
            return got;
        }
        case susie::kTypeArchive: {
            // A memory image is read from its copy, as a file.
            if (image && !makeCopy()) return susie::kWriteError;
            HLOCAL got = nullptr;
            const int listed = plugin.GetArchiveInfo(image ? copy.c_str() : input.c_str(),
                                                     image ? 0 : static_cast<long>(sizeOrOffset), 0, &got);
            base::UniqueLocal owned(got);
            const core::EntryTableView view(got);
            const bool valid = view.IsValid();
            // A table of no entries may be a plug-in's answer to a file
            // that is not its own: the next one may list it.
            if (valid && listed == susie::kSuccess && view.Count() > 0) {
                table = owned.release();
                return susie::kSuccess;
            }
            if (valid && !partialTable) {
                partialTable = std::move(owned);
                partialPlugin = &plugin;
            }
            // Only whether a table came back counts for the message; except
            // that a plug-in that could not have the memory for it says so.
            if (listed == susie::kSuccess || (!got && listed != susie::kNoMemory)) return susie::kReadError;
            return listed;
        }
        default: return susie::kUnsupportedFormat;
        }
    });
    const core::PluginModule* listed = candidates.Taken();
    if (shown) {
        if (!copy.empty()) m_nestedArchiveCopies.Remove(copy);
        if (!image && !m_context->IsInWorkFolder(input.c_str())) AddToRecentFiles(input);
        return susie::kSuccess;
    }
    if (!table && partialTable) {
        table = partialTable.release();
        listed = partialPlugin;
    }
    if (!table) {
        if (!copy.empty()) m_nestedArchiveCopies.Remove(copy);
        return result;
    }

    const std::string location = image ? copy : input;
    if (image) m_context->NoteNestedCopy(location);
    {
        browser::SuspendedDrawing suspended(*this, m_list);
        // The old rows go before their table does.
        DeleteAllRows();
        m_context->SetEntryTable(table, listed->Path());
        m_rows.ShowArchive(core::EntryTableView(table).Count());
        ShowRows();
    }
    ActivateAfterListing();
    SetLocation(location.c_str(), nullptr, core::GetFileNamePart(listed->Path().c_str()));
    if (!image && !m_context->IsInWorkFolder(input.c_str())) AddToRecentFiles(input);
    return susie::kSuccess;
}

void CPropList::AddToRecentFiles(const std::string& path) {
    m_context->RecentFiles().AddToList(path);
    m_context->RecentFiles().WriteToRegistry(TW_REG_APP_KEY);
}
