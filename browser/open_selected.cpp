// Opening the first selected row (double-click, "開く(&O)") and a dropped
// file or folder, or one named on the command line. Both end in the listings: a folder is listed, anything
// else is offered to the plug-ins; a row the plug-ins cannot open is handed
// to the system's program for it.
#include "prop_list.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "archive_readers.h"
#include "entry_table.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "result_message.h"
#include "shell_items.h"
#include "skip_progress.h"
#include "susie_plugin.h"
#include "unique_handle.h"

using base::ComPtr;
using browser::UniqueItemIdList;

namespace {

constexpr char kCannotOpen[] = "ファイルが開けません";
constexpr size_t kPathSize = 520;
// A chain of shortcuts longer than this is taken for one that leads back to
// itself, and dropping it opens nothing.
constexpr int kLongestShortcutChain = 16;

// The system's default verb on path, for a file the plug-ins could not
// open with pluginResult: 0 when it started something, else pluginResult,
// so that a plug-in that accepted the file but failed on it is reported
// with its own code, and one that no plug-in accepted with 2.
int HandToSystem(HWND owner, const char* path, int pluginResult) {
    auto started = reinterpret_cast<INT_PTR>(ShellExecuteA(owner, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL));
    return started > 32 ? susie::kSuccess : pluginResult;
}

// The target of the shortcut file name, as a parsing name.
bool FollowShortcut(IShellFolder* desktop, const char* name, char* target, size_t size) {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())))
        return false;
    ComPtr<IPersistFile> file;
    std::wstring wide = core::ToWide(name);
    if (FAILED(link.As(file)) || wide.empty() || FAILED(file->Load(wide.c_str(), STGM_READ))) return false;
    if (FAILED(link->Resolve(nullptr, SLR_UPDATE))) return false;
    ITEMIDLIST* id = nullptr;
    if (FAILED(link->GetIDList(&id)) || !id) return false;
    UniqueItemIdList targetId(id);
    return browser::GetDisplayName(desktop, targetId.get(), SHGDN_FORPARSING, target, size);
}

// A shortcut's target is a folder when the desktop can bind it as one.
// Wine's shell cannot bind the identifier list a shortcut stores, though it
// names it; the list the desktop parses from that name is tried as well.
bool CanBindAsFolder(IShellFolder* desktop, HWND owner, const ITEMIDLIST* target, const char* name) {
    ComPtr<IShellFolder> folder;
    if (SUCCEEDED(desktop->BindToObject(target, nullptr, IID_IShellFolder, folder.put_void()))) return true;
    UniqueItemIdList parsed;
    return browser::ParseWithDesktop(desktop, owner, name, parsed) &&
           SUCCEEDED(desktop->BindToObject(parsed.get(), nullptr, IID_IShellFolder, folder.put_void()));
}

}  // namespace

void CPropList::OpenSelected() {
    int row = m_list.GetFirstSelected();
    if (row < 0) return;
    if (IsArchiveMode()) {
        OpenSelectedEntry(row);
    } else {
        OpenSelectedItem(row);
    }
}

void CPropList::OpenSelectedItem(int row) {
    // Only rows listed by OpenFolder carry identifier lists.
    if (!m_rows.AreFolderItems()) return;
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return;
    UniqueItemIdList folderId;
    ComPtr<IShellFolder> folder;
    if (!browser::BindFolder(desktop.get(), m_hWnd, m_context->CurrentPath(), folderId, folder)) return;

    const auto* item = reinterpret_cast<const ITEMIDLIST*>(RowItemData(row));
    if (!item) return;
    SFGAOF attributes = browser::kFolderKindAttributes | SFGAO_FILESYSTEM | SFGAO_LINK;
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) return;

    UniqueItemIdList target;
    bool isFolder = false;
    if (attributes & SFGAO_LINK) {
        ComPtr<IShellLinkA> link;
        ITEMIDLIST* id = nullptr;
        if (FAILED(folder->GetUIObjectOf(m_hWnd, 1, &item, IID_IShellLinkA, nullptr, link.put_void())) ||
            FAILED(link->GetIDList(&id)) || !id) {
            return;
        }
        target.reset(id);
    } else {
        target.reset(ILCombine(folderId.get(), item));
        if (!target) return;
        isFolder = browser::IsListableFolder(attributes);
    }

    char path[kPathSize];
    if (!browser::GetDisplayName(desktop.get(), target.get(), SHGDN_FORPARSING, path, sizeof path)) return;
    if (attributes & SFGAO_LINK) isFolder = CanBindAsFolder(desktop.get(), m_hWnd, target.get(), path);

    // Either listing replaces the rows, and with them `item`.
    int result;
    if (isFolder) {
        result = OpenFolder(path);
    } else {
        result = OpenArchive(path, 0, nullptr);
        if (result != susie::kSuccess) result = HandToSystem(m_hWnd, path, result);
    }
    if (result != susie::kSuccess) core::ShowResult(m_context->OwnerWindow(), result, kCannotOpen);
}

void CPropList::OpenSelectedEntry(int row) {
    const std::string archive = m_context->CurrentPath();
    core::PluginCandidates candidates = core::ListedArchivePlugins(*m_context, archive);
    core::PluginModule* plugin = candidates.Next();
    if (!plugin) {
        core::ShowResult(m_context->OwnerWindow(), susie::kUnsupportedFormat, kCannotOpen);
        return;
    }

    // The record is copied out and the table unlocked before anything else
    // runs: a nested listing replaces (and frees) the table.
    susie::FileEntryRecord record;
    {
        core::EntryTableView table(m_context->EntryTable());
        const susie::FileEntryRecord* found = table.At(static_cast<size_t>(RowItemData(row)));
        if (!found) return;
        record = *found;
    }
    const std::string fileName(core::FieldText(record.filename));
    const std::string name = core::EntryName(record);

    // From the plug-in that listed the archive, or when it fails, from each
    // other that has the entry in its own table.
    base::UniqueLocal handle;
    core::ArchiveReaders others(candidates, archive);
    core::FallbackLog log;
    int result = core::TryEntryInTurn(
        *plugin, record, &others, log, [&](const core::PluginModule& reader, const susie::FileEntryRecord& own) {
            HLOCAL received = nullptr;
            const int got = reader.GetFile(archive.c_str(), static_cast<long>(own.position),
                                           reinterpret_cast<char*>(&received), susie::kOutputMemory,
                                           core::SkipProgress, 0);
            // Whatever the plug-in allocated is freed, also when it then failed.
            base::UniqueLocal block(received);
            if (got != susie::kSuccess) return got;
            if (!block) return static_cast<int>(susie::kMemoryError);
            // One smaller than its record says holds a cut entry.
            if (base::LocalBytes(block.get()).size() < own.filesize) return static_cast<int>(susie::kBrokenData);
            handle = std::move(block);
            record.filesize = own.filesize;
            return static_cast<int>(susie::kSuccess);
        });
    if (result == susie::kSuccess && handle) {
        base::LocalBytes bytes(handle.get());
        // The plug-in's block may be larger than the entry; one smaller
        // than the record says holds a cut entry: broken data, of which
        // nothing is opened or handed on.
        const DWORD size = record.filesize;
        // An image is never null here: a null image would make OpenArchive
        // read name as a file.
        const char* image = bytes.data();
        if (bytes.size() < size) {
            result = susie::kBrokenData;
        } else if (!image) {
            result = susie::kMemoryError;
        } else {
            result = OpenArchive(name.c_str(), size, image);
            // The copy is named after the record's file name, which is
            // outside input: a name with a drive, a root, a separator or
            // ".." would place it elsewhere, so it is not copied at all.
            if (result != susie::kSuccess && core::IsPlainFileName(fileName)) {
                std::string copy = m_handedOnCopies.Make(m_context->WorkFolder(), fileName, image, size);
                if (!copy.empty()) result = HandToSystem(m_hWnd, copy.c_str(), result);
            }
        }
    }
    if (result != susie::kSuccess) core::ShowResult(m_context->OwnerWindow(), result, kCannotOpen);
}

LRESULT CPropList::OnDropFiles(UINT, WPARAM wParam, LPARAM, bool&) {
    // Only the first name counts; one too long for the buffer would come
    // back cut, naming another file, and is not opened.
    char name[kPathSize] = {};
    auto drop = reinterpret_cast<HDROP>(wParam);
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    if (length != 0 && length < sizeof name) DragQueryFileA(drop, 0, name, sizeof name);
    DragFinish(drop);
    if (name[0] != '\0') OpenPath(name);
    return 0;
}

bool CPropList::OpenPath(const char* path) {
    char name[kPathSize];
    const size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof name) return false;
    std::memcpy(name, path, length + 1);

    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return false;
    for (int step = 0; step < kLongestShortcutChain; ++step) {
        UniqueItemIdList id;
        SFGAOF attributes = browser::kFolderKindAttributes | SFGAO_FILESYSTEM | SFGAO_LINK;
        if (!browser::ParseWithDesktop(desktop.get(), m_hWnd, name, id, &attributes)) return false;
        if (!(attributes & SFGAO_LINK)) {
            int result = browser::IsListableFolder(attributes) ? OpenFolder(name) : OpenArchive(name, 0, nullptr);
            if (result != susie::kSuccess) core::ShowResult(m_context->OwnerWindow(), result, kCannotOpen);
            return true;
        }
        char target[kPathSize];
        if (!FollowShortcut(desktop.get(), name, target, sizeof target)) return false;
        std::memcpy(name, target, std::strlen(target) + 1);
    }
    return false;
}
