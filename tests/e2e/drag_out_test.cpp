// Dragging rows out of the real program's list into a drop target of this
// process, with the mouse: a folder listing's rows arrive as the files
// themselves, and a receiver that reports a move deletes none of them;
// an archive's entries are extracted only for the drop, each under its own
// name, those that cannot be had left out, and deleted when the drag is
// over; a cancelled drag writes nothing; and a drop of an archive drag onto
// the page itself opens nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "file_drop_window.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "mouse_drag.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::FilesBelow;
using testing_support::ReadFile;
using Files = std::vector<std::string>;

constexpr DWORD kQuietPeriod = 1000;
// Where the drop target stands: clear of the main window, which the
// program centres on the screen.
constexpr RECT kDropArea = {16, 16, 296, 216};
constexpr POINT kDropPoint = {140, 100};

class E2EDragOut : public ProgramTest {
protected:
    // Starts the program with `path` as its newest recent file or folder,
    // opens it and selects every row.
    void StartWith(const std::string& path, const std::string& title, bool folder = false) {
        e2e::WriteRecentList(folder ? e2e::kRecentFoldersKey : e2e::kRecentFilesKey, folder ? 4 : 8, {path});
        ASSERT_TRUE(Start());
        before = AllDragFolders();
        ASSERT_TRUE(main.PostCommand(folder ? program::kRecentFolderCommand : program::kRecentFileCommand));
        ASSERT_TRUE(TitleBecomes("Tarnwick - " + title));
        list = std::make_unique<e2e::RemoteListView>(main.Control(program::kList));
        ASSERT_TRUE(e2e::WaitUntil([&] { return list->RowCount() > 0; }));
        ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_CONTROL, 'A'}));
        ASSERT_TRUE(e2e::WaitUntil([&] { return static_cast<int>(list->SelectedRows().size()) == list->RowCount(); }));
    }

    // Drags from a point of the row onto `target` at `to`.
    bool DragRow(int row, HWND target, POINT to, e2e::DragEnd end = e2e::DragEnd::kDrop) {
        const RECT rect = list->RowRect(row);
        const POINT from = {rect.left + 24, (rect.top + rect.bottom) / 2};
        return e2e::DragWithMouse(main.Control(program::kList), from, target, to, end);
    }

    // The folders the program's drags made in its work folder: the work
    // folders are "~SPI…" in the temporary folder, a drag's folder in one
    // of them is named after the program's process (whose number an
    // earlier process may have had: what was there at the start is not
    // counted).
    std::vector<std::string> DragFolders() const {
        std::vector<std::string> made;
        for (const std::string& folder : AllDragFolders())
            if (std::find(before.begin(), before.end(), folder) == before.end()) made.push_back(folder);
        return made;
    }
    std::vector<std::string> AllDragFolders() const {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "~drag%lx-", process.Id());
        std::vector<std::string> found;
        for (const std::string& work : Folders(std::string(temp) + "~SPI*")) {
            for (const std::string& drag : Folders(std::string(temp) + work + "\\" + prefix + "*"))
                found.push_back(work + "\\" + drag);
        }
        return found;
    }

    testing_support::TempFolder work;
    testing_support::TempFolder received;
    std::unique_ptr<e2e::RemoteListView> list;
    std::vector<std::string> before;

private:
    static std::vector<std::string> Folders(const std::string& pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(pattern.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    }
};

TEST_F(E2EDragOut, FolderRowsArriveAsTheFilesThemselvesAndAReportedMoveDeletesNothing) {
    const std::string listed = work.MakeFolder("listed");
    const std::string text = work.Write("listed\\a.txt", "alpha");
    const std::string trail = work.Write("listed\\表.dat", std::string(3000, 'x'));
    StartWith(listed, listed, true);
    const std::vector<int> selected = list->SelectedRows();
    e2e::FileDropWindow target(received.Path(), kDropArea, DROPEFFECT_MOVE);
    ASSERT_TRUE(target.IsUsable());

    ASSERT_TRUE(DragRow(0, target.Handle(), kDropPoint));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !target.Drops().empty(); }));
    const auto drop = target.Drops()[0];
    EXPECT_TRUE(drop.gotData);
    EXPECT_EQ(drop.allowedEffects, DWORD{DROPEFFECT_COPY});
    Files paths = drop.paths;
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (Files{text, trail}));
    EXPECT_EQ(FilesBelow(received.Path()), (Files{"a.txt", "表.dat"}));
    EXPECT_EQ(ReadFile(received / "表.dat"), std::string(3000, 'x'));

    // The receiver said it moved them: the program deletes nothing.
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(FilesBelow(listed), (Files{"a.txt", "表.dat"}));
    EXPECT_EQ(list->SelectedRows(), selected);
    EXPECT_EQ(main.Title(), "Tarnwick - " + listed);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EDragOut, ArchiveEntriesAreExtractedForTheDropUnderTheirOwnNamesAndGoneAfterIt) {
    ASSERT_TRUE(CopyFileA(testing_support::FixturePath("fx_archive_faulty.spi").c_str(),
                          (startFolder / "fx_archive_faulty.spi").c_str(), FALSE));
    // Two entries of one name in different folders; a folder record; one
    // that the plug-in cannot give, one whose block is shorter than its
    // record, one whose name is a device; and one too large for memory,
    // which comes through the plug-in's own output.
    const std::string archive = work.Write(
        "drag.fx", testing_support::FixtureArchive({{"one\\same.txt", "first"},
                                                    {"two\\same.txt", "second"},
                                                    {"empty\\", ""},
                                                    {"fail.txt", "x"},
                                                    {"short.txt", "0123456789"},
                                                    {"sub\\CON.txt", "device"},
                                                    {"big.bin", std::string(4096, 'b')},
                                                    {"表\\能.txt", "trail bytes"}}));
    StartWith(archive, "drag.fx (fx_archive_faulty.spi)");
    const std::vector<int> selected = list->SelectedRows();
    const Files rows = [&] {
        Files names;
        for (int row = 0; row < list->RowCount(); ++row) names.push_back(list->CellText(row, 0));
        return names;
    }();
    e2e::FileDropWindow target(received.Path(), kDropArea);
    ASSERT_TRUE(target.IsUsable());
    // Nothing is extracted before the receiver asks for the data, and the
    // page takes no dropped files while the drag runs.
    const HWND page = main.Page(program::kListPage);
    const LONG pageStyle = GetWindowLongA(page, GWL_EXSTYLE);
    ASSERT_TRUE(pageStyle & WS_EX_ACCEPTFILES);
    int foldersAtEnter = -1;
    LONG pageStyleAtEnter = 0;
    target.OnEnter([&] {
        foldersAtEnter = static_cast<int>(DragFolders().size());
        pageStyleAtEnter = GetWindowLongA(page, GWL_EXSTYLE);
    });

    ASSERT_TRUE(DragRow(1, target.Handle(), kDropPoint));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !target.Drops().empty(); }));
    const auto drop = target.Drops()[0];
    EXPECT_EQ(foldersAtEnter, 0);
    EXPECT_EQ(pageStyleAtEnter, pageStyle & ~WS_EX_ACCEPTFILES);
    ASSERT_TRUE(drop.gotData);
    EXPECT_EQ(FilesBelow(received.Path()), (Files{"big.bin", "same (2).txt", "same.txt", "能.txt"}));
    EXPECT_EQ(ReadFile(received / "same.txt"), "first");
    EXPECT_EQ(ReadFile(received / "same (2).txt"), "second");
    EXPECT_EQ(ReadFile(received / "big.bin"), std::string(4096, 'b'));
    EXPECT_EQ(ReadFile(received / "能.txt"), "trail bytes");

    // The list named the drag's own files in the work folder, in the
    // order of the rows; they and their folder are gone after the drag.
    ASSERT_EQ(drop.paths.size(), 4u);
    EXPECT_TRUE(e2e::WaitUntil([&] { return DragFolders().empty(); }));
    for (const std::string& path : drop.paths) EXPECT_FALSE(FileExists(path)) << path;

    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(list->SelectedRows(), selected);
    EXPECT_EQ(list->RowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(list->CellText(0, 0), rows[0]);
    EXPECT_EQ(main.Title(), "Tarnwick - drag.fx (fx_archive_faulty.spi)");
    EXPECT_EQ(GetWindowLongA(page, GWL_EXSTYLE), pageStyle);
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

TEST_F(E2EDragOut, ACancelledDragWritesNothing) {
    const std::string archive = work.Write("pics.zip", e2e_files::SmallZip("note.txt"));
    StartWith(archive, "pics.zip (axzip.spi)");
    e2e::FileDropWindow target(received.Path(), kDropArea);
    ASSERT_TRUE(target.IsUsable());
    // While the drag runs over the target, before anything is asked of it.
    std::vector<std::string> duringDrag;
    target.OnEnter([&] {
        for (const std::string& folder : DragFolders()) duringDrag.push_back(folder);
    });

    for (e2e::DragEnd end : {e2e::DragEnd::kEscape, e2e::DragEnd::kRightButton}) {
        SCOPED_TRACE(static_cast<int>(end));
        const int enters = target.Enters();
        ASSERT_TRUE(DragRow(0, target.Handle(), kDropPoint, end));
        // The drag came over the target, and ended there without a drop.
        EXPECT_TRUE(e2e::WaitUntil([&] { return target.Enters() > enters; }));
        EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
        EXPECT_TRUE(target.Drops().empty());
        EXPECT_TRUE(duringDrag.empty());
        EXPECT_TRUE(DragFolders().empty());
        EXPECT_TRUE(FilesBelow(received.Path()).empty());
    }
    EXPECT_EQ(list->SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// (Wine's drag loop hands no drop to a window that has no drop target of
// its own, whatever its style; that the page refuses dropped files while
// its drag runs is seen in the case above.)
TEST_F(E2EDragOut, AnArchiveDragDroppedOnThePageItselfOpensNothing) {
    // A nested archive, which the page would list if it took the drop.
    const std::string inner = e2e_files::SmallZip("inside.txt");
    const std::string archive =
        work.Write("outer.zip", ziptest::BuildZip({e2e_files::Stored("inner.zip", inner),
                                                   e2e_files::Stored("readme.txt", "text")}));
    StartWith(archive, "outer.zip (axzip.spi)");
    const HWND listWindow = main.Control(program::kList);
    RECT client{};
    ASSERT_TRUE(GetClientRect(listWindow, &client));
    const RECT last = list->RowRect(list->RowCount() - 1);
    ASSERT_TRUE(DragRow(0, listWindow, {client.right / 2, last.bottom + 40}));
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
    EXPECT_EQ(main.Title(), "Tarnwick - outer.zip (axzip.spi)");
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->CellText(0, 0), "inner.zip");
    EXPECT_TRUE(DragFolders().empty());
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
