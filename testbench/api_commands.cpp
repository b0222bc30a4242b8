// The "&SPI" menu's calls of one plug-in function: GetPreview shown in an
// image view, and GetArchiveInfo and GetFileInfo compared with the entry
// table ("Match!" or "Not match!" and where the records first differ).
#include <string>

#include "archive_comparison.h"
#include "entry_table.h"
#include "image_view.h"
#include "info_texts.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "message_box.h"
#include "result_message.h"
#include "selected_entry.h"
#include "skip_progress.h"
#include "spi_commands.h"

namespace testbench {
namespace {

constexpr char kArchiveInfo[] = "GetArchiveInfo";
constexpr char kFileInfo[] = "GetFileInfo";
constexpr char kTableLabel[] = "エントリ一覧";

// The picture in a new image view; false when the view cannot show it.
bool ShowInView(HLOCAL info, HLOCAL bits, const char* name) {
    base::LocalLock<const BITMAPINFO> header(info);
    base::LocalLock<const void> rows(bits);
    // A block that cannot be locked counts as a picture that cannot be shown.
    if (!header || !rows) return false;
    // On the heap, since the view outlives this call: once Create has succeeded it goes with its
    // window, and only the failed branch deletes it here.
    auto* view = new CImageView;
    if (!view->Create(nullptr, nullptr, nullptr, WS_OVERLAPPEDWINDOW)) {
        delete view;  // no window, so no final message that would delete it
        return false;
    }
    // False: the window, and the view with it, is gone.
    if (!view->SetDib(header.get(), LocalSize(info), rows.get(), LocalSize(bits), name)) return false;
    // Shown only once the picture is in, so a refused one does not flash up an empty window.
    view->ShowWindow(SW_SHOWNORMAL);
    return true;
}

// below: a line under the verdict, when there is one.
void ShowVerdict(HWND page, const checks::Comparison& comparison, const char* caption, const char* actualLabel,
                 const std::string& below = "") {
    std::string text = checks::VerdictText(comparison, kTableLabel, actualLabel);
    if (!below.empty()) text += "\n" + below;
    core::ShowMessageBox(page, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void ShowPreview(core::AppContext& context, const core::Selection& selection, HWND) {
    if (!HasFirstRow(selection)) return;
    // name and memory are declared out here because input only points into them and is used after
    // the branches.
    std::string name;
    EntryMemory memory;
    core::PluginModule* plugin = nullptr;
    checks::PluginInput input;
    if (!selection.archiveView) {
        if (!FirstRowPath(selection, name)) return;
        plugin = ImagePluginForFile(context, name.c_str());
        // Outside the archive view the plug-in gets a path, with length and flag 0; inside it, the
        // unpacked bytes with their size and kInputMemory.
        input = {name.c_str(), 0, 0};
    } else {
        core::PluginModule* archive = ArchivePlugin(context);
        susie::FileEntryRecord entry;
        if (!archive || !FirstRowRecord(context, selection, entry)) return;
        name = std::string(core::FieldText(entry.filename));
        // Fetch gives 0 for success, so the body runs only with an error to report.
        if (int result = memory.Fetch(*archive, context.CurrentPath(), entry)) {
            ShowResultFor(context, result, name.c_str());
            return;
        }
        plugin = ImagePluginForMemory(context, name.c_str(), memory);
        input = {memory.Bytes(), static_cast<long>(memory.Size()), susie::kInputMemory};
    }
    if (!plugin) {
        ShowResultFor(context, susie::kUnsupportedFormat, name.c_str());
        return;
    }
    HLOCAL infoHandle = nullptr, bitsHandle = nullptr;
    int result =
        plugin->GetPreview(input.buffer, input.length, input.flag, &infoHandle, &bitsHandle, core::SkipProgress, 0);
    // Taken over before the result is checked, so that blocks left by a call that failed are
    // released as well.
    base::UniqueLocal info(infoHandle), bits(bitsHandle);
    if (result != susie::kSuccess) {
        ShowResultFor(context, result, name.c_str());
        return;
    }
    // The plug-in succeeded here but the view did not, which the user is told as kNotImplemented
    // under the picture's name.
    if (!ShowInView(info.get(), bits.get(), name.c_str())) ShowResultFor(context, susie::kNotImplemented, name.c_str());
}

void CompareArchiveInfo(core::AppContext& context, const core::Selection& selection, HWND page) {
    if (!selection.archiveView) return;
    core::MappedFile image;
    if (!image.OpenImage(context.CurrentPath())) {
        ShowResultFor(context, susie::kReadError, kArchiveInfo);
        return;
    }
    core::PluginModule* plugin = ArchivePlugin(context);
    if (!plugin) {
        ShowResultFor(context, susie::kUnsupportedFormat, kArchiveInfo);
        return;
    }
    core::EntryTableView table(context.EntryTable());
    // An empty table has no element 0 to take the address of, so it is passed as null with a count
    // of 0. table stays in scope while the comparison reads it.
    checks::Comparison comparison =
        checks::CompareArchiveInfo(*plugin, {image.Data(), static_cast<long>(image.Length()), susie::kInputMemory},
                                   table.Count() ? &table[0] : nullptr, table.Count());
    // A failed call leaves nothing to compare: its result is shown instead of a verdict.
    if (comparison.result != susie::kSuccess) {
        ShowResultFor(context, comparison.result, kArchiveInfo);
        return;
    }
    ShowVerdict(page, comparison, kArchiveInfo, "メモリ入力");
}

void CompareFileInfo(core::AppContext& context, const core::Selection& selection, HWND page, bool memoryInput) {
    if (!selection.archiveView) return;
    core::PluginModule* plugin = ArchivePlugin(context);
    if (!plugin) {
        ShowResultFor(context, susie::kUnsupportedFormat, kFileInfo);
        return;
    }
    // Declared outside the branch: input points into the mapping, which has to last until the
    // comparison is done.
    core::MappedFile image;
    // The path form, with length and flag 0, stands unless memory input is asked for, so only then
    // is the file mapped.
    checks::PluginInput input{context.CurrentPath(), 0, 0};
    if (memoryInput) {
        if (!image.OpenImage(context.CurrentPath())) {
            ShowResultFor(context, susie::kReadError, kFileInfo);
            return;
        }
        input = {image.Data(), static_cast<long>(image.Length()), susie::kInputMemory};
    }
    core::EntryTableView table(context.EntryTable());
    checks::Comparison comparison =
        checks::CompareFileInfo(*plugin, input, table.Count() ? &table[0] : nullptr, table.Count());
    if (comparison.result != susie::kSuccess) {
        ShowResultFor(context, comparison.result, kFileInfo);
        return;
    }
    // The line on the forms is left out when FormsAnsweredText gives an empty string.
    ShowVerdict(page, comparison, kFileInfo, memoryInput ? "GetFileInfo (メモリ入力)" : "GetFileInfo (ファイル入力)",
                FormsAnsweredText(comparison));
}

}  // namespace testbench
