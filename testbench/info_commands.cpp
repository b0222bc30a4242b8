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
#include "test_bench_commands.h"

namespace testbench {
namespace {

constexpr char kNoFileInformation[] = "ファイル情報が取得できない";
constexpr char kNoPictureInformation[] = "画像情報が取得できない";
constexpr char kCannotExtract[] = "ファイルが展開できない";

void ShowShellProperties(CPropList& page, int row) {
    base::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return;
    const char* path = page.Context()->CurrentPath();
    browser::UniqueItemIdList folder;
    if (!browser::ParseWithDesktop(desktop.get(), page.m_hWnd, path, folder)) {
        core::ShowMessageBox(page.m_hWnd, kNoFileInformation, path, MB_OK | MB_ICONINFORMATION);
        return;
    }
    browser::UniqueItemIdList item;
    const ITEMIDLIST* shown = folder.get();
    if (row >= 0) {
        const auto* child = reinterpret_cast<const ITEMIDLIST*>(page.RowItemData(row));
        if (child) {
            item.reset(ILCombine(folder.get(), child));
            if (item) shown = item.get();
        }
    }
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_INVOKEIDLIST;
    execute.lpVerb = "properties";
    execute.lpIDList = const_cast<ITEMIDLIST*>(shown);
    execute.nShow = 0;
    if (ShellExecuteExA(&execute)) return;
    core::ShowMessageBox(nullptr, core::SystemErrorText(GetLastError()).c_str(), "エラー", MB_OK);
}

}  // namespace

void ShowFileInformation(CPropList& page) {
    const int row = SelectedRow(page);
    if (!page.IsArchiveMode() || row < 0) {
        ShowShellProperties(page, page.IsArchiveMode() ? -1 : row);
        return;
    }
    core::AppContext& context = *page.Context();
    core::PluginModule* plugin = ArchivePlugin(context);
    if (!plugin) {
        ShowResultFor(page, susie::kReadError, kNoFileInformation);
        return;
    }
    susie::FileEntryRecord entry;
    if (!RowRecord(page, row, entry)) return;
    bool sharedName = false;
    {
        core::EntryTableView table(context.EntryTable());
        const size_t index = static_cast<size_t>(page.RowItemData(row));
        sharedName = table.Count() > index && checks::SharesFileName(&table[0], table.Count(), index);
    }
    const checks::FileInfoAnswer answer =
        checks::LookUpFileInfo(*plugin, {context.CurrentPath(), 0, 0}, entry, sharedName);
    if (answer.result != susie::kSuccess) {
        ShowResultFor(page, answer.result, kNoFileInformation);
        return;
    }
    const std::string asked = AskedNameText(answer);
    CFileInfoDlg(&answer.record, asked.c_str()).DoModal();
}

void ShowPictureInformation(CPropList& page) {
    const int row = SelectedRow(page);
    if (row < 0) return;
    core::AppContext& context = *page.Context();
    susie::PictureInfoRecord info = {};
    std::string name;
    int result = susie::kSuccess;
    if (!page.IsArchiveMode()) {
        if (!FolderRowPath(page, row, name)) {
            ShowResultFor(page, susie::kReadError, kNoPictureInformation);
            return;
        }
        core::PluginModule* plugin = ImagePluginForFile(context, name.c_str());
        if (!plugin) {
            ShowResultFor(page, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        result = plugin->GetPictureInfo(name.c_str(), 0, 0, &info);
    } else {
        core::PluginModule* archive = ArchivePlugin(context);
        susie::FileEntryRecord entry;
        if (!archive) {
            ShowResultFor(page, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        if (!RowRecord(page, row, entry)) return;
        name = std::string(core::CutAtCharBoundary(core::FieldText(entry.path), 259)) +
               std::string(core::FieldText(entry.filename));
        EntryMemory memory;
        result = memory.Fetch(*archive, context.CurrentPath(), entry);
        if (result != susie::kSuccess) {
            ShowResultFor(page, result, kCannotExtract);
            return;
        }
        core::PluginModule* plugin = ImagePluginForMemory(context, name.c_str(), memory);
        if (!plugin) {
            ShowResultFor(page, susie::kUnsupportedFormat, kNoPictureInformation);
            return;
        }
        result = plugin->GetPictureInfo(memory.Bytes(), static_cast<long>(memory.Size()), susie::kInputMemory, &info);
    }
    if (result != susie::kSuccess) {
        if (info.hInfo) LocalFree(info.hInfo);
        ShowResultFor(page, result, kNoPictureInformation);
        return;
    }
    CPictInfoDlg(&info, name.c_str()).DoModal();
    if (info.hInfo) LocalFree(info.hInfo);
}

}  // namespace testbench
