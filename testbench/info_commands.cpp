// "ファイル情報(&F)" and "Get&PictureInfo": the plug-in's record of the
// selected row in a dialog; for a folder row, or with nothing selected,
// the shell's own properties sheet.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "archive_comparison.h"
#include "com_ptr.h"
#include "entry_table.h"
#include "info_dialogs.h"
#include "info_texts.h"
#include "mbcs.h"
#include "message_box.h"
#include "system_error.h"
#include "result_message.h"
#include "selected_entry.h"
#include "shell_items.h"
#include "spi_commands.h"

namespace testbench {
namespace {

constexpr char kNoFileInformation[] = "ファイル情報が取得できない";
constexpr char kNoPictureInformation[] = "画像情報が取得できない";
constexpr char kCannotExtract[] = "ファイルが展開できない";

// The shell's properties of path (a folder, a file) or, when row is not
// empty, of the row in it.
void ShowShellProperties(HWND page, const std::string& path, const std::string& row) {
    base::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return;
    browser::UniqueItemIdList folder;
    if (!browser::ParseWithDesktop(desktop.get(), page, path.c_str(), folder)) {
        core::ShowMessageBox(page, kNoFileInformation, path.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    browser::UniqueItemIdList item;
    const ITEMIDLIST* shown = folder.get();
    // When the row cannot be parsed, shown stays on the folder and the sheet is the folder's. Both
    // lists are locals of this function, so shown stays valid during the call below.
    if (!row.empty() && browser::ParseWithDesktop(desktop.get(), page, row.c_str(), item)) shown = item.get();
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    // This mask makes the shell take the item from lpIDList and find the verb through the item's
    // shortcut menu handler, which is where "properties" is offered.
    execute.fMask = SEE_MASK_INVOKEIDLIST;
    execute.lpVerb = "properties";
    execute.lpIDList = const_cast<ITEMIDLIST*>(shown);
    execute.nShow = 0;
    if (ShellExecuteExA(&execute)) return;
    core::ShowMessageBox(nullptr, core::SystemErrorText(GetLastError()).c_str(), "エラー", MB_OK);
}

}  // namespace

// Only a row of the archive view is asked of the plug-in. In the archive view without a selection,
// row stays empty and the sheet is that of selection.location itself.
void ShowFileInformation(core::AppContext& context, const core::Selection& selection, HWND page) {
    if (!selection.archiveView || !HasFirstRow(selection)) {
        std::string row;
        // The result can be ignored: on failure row is left empty, which ShowShellProperties takes
        // as the location alone.
        if (!selection.archiveView) FirstRowPath(selection, row);
        ShowShellProperties(page, selection.location, row);
        return;
    }
    core::PluginModule* plugin = ArchivePlugin(context);
    if (!plugin) {
        ShowResultFor(context, susie::kReadError, kNoFileInformation);
        return;
    }
    susie::FileEntryRecord entry;
    if (!FirstRowRecord(context, selection, entry)) return;
    bool sharedName = false;
    {
        core::EntryTableView table(context.EntryTable());
        const size_t index = selection.indices.front();
        // The count is tested first, so that &table[0] is not formed for an empty table or a stale
        // index. The braces end the view before the plug-in is asked below.
        sharedName = table.Count() > index && checks::SharesFileName(&table[0], table.Count(), index);
    }
    // sharedName tells the lookup that the file name alone does not single out this entry.
    const checks::FileInfoAnswer answer =
        checks::LookUpFileInfo(*plugin, {context.CurrentPath(), 0, 0}, entry, sharedName);
    if (answer.result != susie::kSuccess) {
        ShowResultFor(context, answer.result, kNoFileInformation);
        return;
    }
    // The dialog keeps bare pointers, so the text needs a named string that lives until DoModal
    // returns; the same goes for answer.
    const std::string asked = AskedNameText(answer);
    CFileInfoDlg(&answer.record, asked.c_str(), core::GetFileNamePart(plugin->Path().c_str())).DoModal();
}

// For a file row, the image plug-in reads the file by its path. For an archive row, the archive
// plug-in first extracts the entry to memory, and the image plug-in is chosen for those bytes and
// reads them there. Both ways meet at the result check, with name, pluginName and info filled for
// the dialog.
void ShowPictureInformation(core::AppContext& context, const core::Selection& selection, HWND) {
    if (!HasFirstRow(selection)) return;
    // Zeroed so that hInfo is null unless the plug-in sets it; the clean-up below relies on that.
    susie::PictureInfoRecord info = {};
    std::string name;
    // A copy, because the plug-in pointers exist only inside the branches while the dialog opens
    // after them.
    std::string pluginName;
    int result = susie::kSuccess;
    if (!selection.archiveView) {
        if (!FirstRowPath(selection, name)) {
            ShowResultFor(context, susie::kReadError, kNoPictureInformation);
            return;
        }
        core::PluginModule* plugin = ImagePluginForFile(context, name.c_str());
        if (!plugin) {
            ShowResultFor(context, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        result = plugin->GetPictureInfo(name.c_str(), 0, 0, &info);
        pluginName = core::GetFileNamePart(plugin->Path().c_str());
    } else {
        core::PluginModule* archive = ArchivePlugin(context);
        susie::FileEntryRecord entry;
        if (!archive) {
            ShowResultFor(context, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        if (!FirstRowRecord(context, selection, entry)) return;
        // The path part is cut at a character boundary, so a double-byte character is not split
        // before the file name is appended.
        name = std::string(core::CutAtCharBoundary(core::FieldText(entry.path), 259)) +
               std::string(core::FieldText(entry.filename));
        // The bytes are needed twice, for choosing the plug-in and for GetPictureInfo, and go with
        // this branch; the dialog does not use them.
        EntryMemory memory;
        result = memory.Fetch(*archive, context.CurrentPath(), entry);
        if (result != susie::kSuccess) {
            ShowResultFor(context, result, kCannotExtract);
            return;
        }
        core::PluginModule* plugin = ImagePluginForMemory(context, name.c_str(), memory);
        if (!plugin) {
            ShowResultFor(context, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        // In memory mode the first argument is the data and the second its length, where the file
        // call above passes the path and 0.
        result = plugin->GetPictureInfo(memory.Bytes(), static_cast<long>(memory.Size()), susie::kInputMemory, &info);
        pluginName = core::GetFileNamePart(plugin->Path().c_str());
    }
    if (result != susie::kSuccess) {
        // A plug-in may have set hInfo although it reports an error, so the handle is freed on
        // this way out too.
        if (info.hInfo) LocalFree(info.hInfo);
        ShowResultFor(context, result, kNoPictureInformation);
        return;
    }
    CPictInfoDlg(&info, name.c_str(), pluginName.c_str()).DoModal();
    // Freed only after DoModal returns, since the dialog reads the text from this handle whenever
    // its button is pressed.
    if (info.hInfo) LocalFree(info.hInfo);
}

}  // namespace testbench
