// The frame of the cases that make the program write files.
#include "output_case.h"

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "registry.h"

namespace e2e_output {

std::string Joined(const Files& files) {
    std::string text;
    for (const std::string& f : files) text += f + "; ";
    return text;
}

}  // namespace e2e_output

// Stores three values under the program's configuration key: the OutPathType number, the "flags"
// bits and the folder text. The header's default leaves OutPath an empty string.
void OutputCase::SetOutput(DWORD type, DWORD flags, const std::string& folder) {
    e2e::WriteDword(e2e::kConfigKey, "OutPathType", type);
    e2e::WriteDword(e2e::kConfigKey, "flags", flags);
    e2e::WriteString(e2e::kConfigKey, "OutPath", folder);
}

void OutputCase::SetImageType(DWORD type) { e2e::WriteDword(e2e::kConfigKey, "OutImageType", type); }

// The recent list is written with `path` as its single entry, so the recent command can open
// nothing else. A failed ASSERT here leaves just this helper; the calling test runs on unless it
// checks for the failure itself.
void OutputCase::StartWith(const std::string& path, const std::string& title, bool folder) {
    e2e::WriteRecentList(folder ? e2e::kRecentFoldersKey : e2e::kRecentFilesKey, folder ? 4 : 8, {path});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.PostCommand(folder ? program::kRecentFolderCommand : program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - " + title));
    e2e::RemoteListView list(main.Control(program::kList));
    // Rows must exist before the keys are sent. With an empty list the last wait would hold at
    // once, as 0 selected equals 0 rows.
    ASSERT_TRUE(e2e::WaitUntil([&] { return list.RowCount() > 0; }));
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return static_cast<int>(list.SelectedRows().size()) == list.RowCount(); }));
}

std::string OutputCase::NextBox(const char* caption) {
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), caption);
    // A missing box comes back as text, so the caller's comparison fails with a readable value.
    if (!box) return "(no box)";
    // The text is read before OK is pressed, since the window is gone afterwards. Waiting for its
    // end keeps a following call with the same caption from finding this box again.
    std::string text = e2e::MessageBoxText(box);
    e2e::PressButton(box, IDOK);
    e2e::WaitUntilGone(box);
    return text;
}

void OutputCase::AddFixture(const std::string& name) {
    ASSERT_TRUE(CopyFileA(testing_support::FixturePath(name).c_str(), (startFolder / name).c_str(), FALSE));
}
