// Plug-ins that claim a file and then fail on it, in the real program: the
// next plug-in that accepts the file or the entry takes it, in each
// operation, and the title of the window that shows it names that one;
// when all fail, the message is the first one's and the failure list names
// those asked. An entry that no plug-in takes from memory is offered once
// more by file. The test bench keeps to the plug-in under tes
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dropped_files.h"
#include "file_drop_window.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "fixture_picture.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "mouse_drag.h"
#include "output_case.h"
#include "program_ids.h"
#include "registry.h"

namespace {

using namespace e2e_output;
using testing_support::FilesBelow;
using testing_support::FixtureArchive;
using testing_support::FixturePicture;
using testing_support::ReadFile;

constexpr char kCrashCaption[] = "プラグインが異常終了しました";

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(932, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}

class E2EFallback : public OutputCase {
protected:
    // The plug-ins, those named first in this order, in place of any the
    // start folder held.
    void Install(const std::vector<std::string>& first, const std::vector<std::string>& others) {
        for (const std::string& name : FilesBelow(startFolder.Path())) DeleteFileA((startFolder / name).c_str());
        for (const std::string& name : first) AddFixture(name);
        for (const std::string& name : others) AddFixture(name);
        e2e::WritePluginOrder(first);
    }

    // Drops the file on the list page; answers a crash report on the way.
    // The title of the picture's view once one shows (the views are
    // closed), or the text of the box that came instead.
    std::string Drop(const std::string& path) {
        e2e::DroppedFiles drop(main.Page(program::kListPage), {path});
        if (!drop.Post()) return "(not dropped)";
        return ViewOrBox();
    }
    std::string ViewOrBox() {
        std::string seen;
        e2e::WaitUntil([&] {
            for (HWND view : e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass)) {
                seen = e2e::TextOf(view);
                PostMessageA(view, WM_CLOSE, 0, 0);
                e2e::WaitUntilGone(view);
                return true;
            }
            for (HWND box : e2e::DialogsOf(process.Id(), main.Handle())) {
                const std::string caption = e2e::TextOf(box);
                const std::string text = e2e::MessageBoxText(box);
                e2e::PressButton(box, IDOK);
                e2e::WaitUntilGone(box);
                if (caption == kCrashCaption) continue;  // the run goes on
                seen = caption + ": " + text;
                return true;
            }
            return false;
        });
        return seen;
    }

    // "/batch OUT IN": its exit code.
    DWORD Batch(const std::string& out, const std::string& in) {
        e2e::ProgramProcess batch;
        if (!batch.Start(ProgramPath(), startFolder.Path(), {L"/batch", Wide(out), Wide(in)})) return 99;
        return batch.WaitForExit().value_or(98);
    }

    // Drags the list's first row onto a drop window; the files it received.
    Files DragFirstRow() {
        testing_support::TempFolder received;
        e2e::FileDropWindow target(received.Path(), {16, 16, 296, 216});
        if (!target.IsUsable()) return {"(no drop window)"};
        e2e::RemoteListView list(main.Control(program::kList));
        const RECT rect = list.RowRect(0);
        if (!e2e::DragWithMouse(main.Control(program::kList), {rect.left + 24, (rect.top + rect.bottom) / 2},
                                target.Handle(), {140, 100}, e2e::DragEnd::kDrop) ||
            !e2e::WaitUntil([&] { return !target.Drops().empty(); }))
            return {"(no drop)"};
        // The drag is over once the program has removed its folder of the
        // drag's files in its work folder.
        EXPECT_TRUE(e2e::WaitUntil([&] { return !DragFolderLeft(); }));
        return FilesBelow(received.Path());
    }
    bool DragFolderLeft() const {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        const std::string drag = "~drag" + [&] {
            char id[16];
            std::snprintf(id, sizeof id, "%lx-", process.Id());
            return std::string(id);
        }();
        WIN32_FIND_DATAA found;
        HANDLE works = FindFirstFileA((std::string(temp) + "~SPI*").c_str(), &found);
        if (works == INVALID_HANDLE_VALUE) return false;
        bool left = false;
        do {
            WIN32_FIND_DATAA inner;
            HANDLE drags = FindFirstFileA((std::string(temp) + found.cFileName + "\\" + drag + "*").c_str(), &inner);
            if (drags != INVALID_HANDLE_VALUE) {
                left = true;
                FindClose(drags);
            }
        } while (!left && FindNextFileA(works, &found));
        FindClose(works);
        return left;
    }
};

// Archive plug-ins that claim the fixtures' pictures and archives come
// first and fail: with an error, with a table of no entries, with a crash.
// Each operation on whole files goes on to the plug-in that reads them.
TEST_F(E2EFallback, AFileThatTheFirstPluginsFailOnGoesToTheNextInEachOperation) {
    const std::string picture = FixturePicture(2, 1);
    const std::string archive = FixtureArchive({{"a.txt", "alpha"}, {"in.fxi", picture}});
    struct Case {
        const char* operation;
        std::vector<std::string> impostors;
        std::function<void()> run;
    };
    const std::vector<std::string> failing = {"fx_impostor_error.spi", "fx_impostor_empty.spi"};
    const Case cases[] = {
        {"a dropped picture opens", failing,
         [&] {
             ASSERT_TRUE(Start());
             EXPECT_EQ(Drop(work.Write("pic.fxi", picture)), "pic.fxi (2x1x24 bit, fx_image.spi)");
         }},
        {"a dropped picture opens after a crash", {"fx_impostor_crash.spi"},
         [&] {
             ASSERT_TRUE(Start());
             EXPECT_EQ(Drop(work.Write("pic.fxi", picture)), "pic.fxi (2x1x24 bit, fx_image.spi)");
         }},
        {"a dropped archive is listed", failing,
         [&] {
             ASSERT_TRUE(Start());
             e2e::DroppedFiles drop(main.Page(program::kListPage), {work.Write("arc.fx", archive)});
             ASSERT_TRUE(drop.Post());
             EXPECT_TRUE(TitleBecomes("Tarnwick - arc.fx (fx_archive.spi)"));
         }},
        {"an archive of a folder listing is extracted", failing,
         [&] {
             const std::string folder = work.MakeFolder("in");
             work.Write("in\\arc.fx", archive);
             SetOutput(kChosenFolder, kArchiveFolder | kSubfolders, work / "out");
             StartWith(folder, folder, true);
             ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
             EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(work / "out").size() == 2; }));
             EXPECT_EQ(ReadFile(work / "out\\arc\\a.txt"), "alpha");
         }},
        {"a picture of a folder listing is converted", failing,
         [&] {
             const std::string folder = work.MakeFolder("in");
             work.Write("in\\pic.fxi", picture);
             SetOutput(kChosenFolder, kSubfolders, work / "out");
             SetImageType(0);
             StartWith(folder, folder, true);
             ASSERT_TRUE(main.PostCommand(program::kConvertCommand));
             EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(work / "out") == Files{"pic.bmp"}; }))
                 << Joined(FilesBelow(work / "out"));
         }},
        {"a folder is converted in a batch", failing,
         [&] {
             const std::string folder = work.MakeFolder("in");
             work.Write("in\\arc.fx", archive);
             work.Write("in\\pic.fxi", picture);
             SetOutput(kChosenFolder, kArchiveFolder | kSubfolders);
             SetImageType(0);
             EXPECT_EQ(Batch(work / "out", folder), 0u);
             EXPECT_EQ(FilesBelow(work / "out"), (Files{"arc\\a.txt", "arc\\in.bmp", "pic.bmp"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        TearDown();
        SetUp();
        testing_support::RemoveTree(work / "in");
        testing_support::RemoveTree(work / "out");
        Install(c.impostors, {"fx_image.spi", "fx_archive.spi"});
        c.run();
        if (process.IsRunning()) {
            EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
        }
    }
}

// The plug-in that listed an archive cannot give two of its entries (an
// error, a block shorter than the record): the other plug-in that lists
// the archive gives them, in each operation on entries.
TEST_F(E2EFallback, AnEntryThatTheListingPluginCannotGiveComesFromTheNextInEachOperation) {
    const std::string picture = FixturePicture(2, 1);
    const std::string archive = FixtureArchive({{"fail.fxi", picture}, {"short.txt", "0123456789"}});
    struct Case {
        const char* operation;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a picture entry opens",
         [&] {
             e2e::RemoteListView list(main.Control(program::kList));
             ASSERT_TRUE(list.SelectOnly(0));
             ASSERT_TRUE(main.PostCommand(program::kOpenEntryCommand));
             EXPECT_EQ(ViewOrBox(), "fail.fxi (2x1x24 bit, fx_image.spi)");
         }},
        {"the entries are extracted",
         [&] {
             ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
             EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(work / "out").size() == 2; }));
             EXPECT_EQ(ReadFile(work / "out\\fail.fxi"), picture);
             EXPECT_EQ(ReadFile(work / "out\\short.txt"), "0123456789");
         }},
        {"the picture entry is converted",
         [&] {
             ASSERT_TRUE(main.PostCommand(program::kConvertCommand));
             EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(work / "out") == Files{"fail.bmp"}; }))
                 << Joined(FilesBelow(work / "out"));
         }},
        {"the entries are dragged out",
         [&] { EXPECT_EQ(DragFirstRow(), (Files{"fail.fxi", "short.txt"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        TearDown();
        SetUp();
        testing_support::RemoveTree(work / "out");
        Install({"fx_archive_faulty.spi"}, {"fx_archive.spi", "fx_image.spi"});
        SetOutput(kChosenFolder, kSubfolders, work / "out");
        SetImageType(0);
        StartWith(work.Write("faulty.fx", archive), "faulty.fx (fx_archive_faulty.spi)");
        c.run();
        // The progress dialog goes; nothing comes after it.
        EXPECT_TRUE(e2e::WaitUntil([&] {
            for (HWND dialog : e2e::DialogsOf(process.Id(), main.Handle()))
                if (e2e::TextOf(dialog) == kProgressCaption) return false;
            return true;
        }));
        EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
    // In a batch the archive is listed by the plug-in that lists it first too.
    testing_support::RemoveTree(work / "out");
    EXPECT_EQ(Batch(work / "out", work / "faulty.fx"), 0u);
    EXPECT_EQ(FilesBelow(work / "out"), (Files{"fail.bmp", "short.txt"}));
}

// When every plug-in that claims the file fails, the message is the first
// one's result and the failure list names the plug-ins asked.
TEST_F(E2EFallback, WhenAllFailTheFirstResultIsToldAndThePluginsAskedAreListed) {
    Install({"fx_impostor_error.spi"}, {});
    ASSERT_TRUE(CopyFileA((startFolder / "fx_impostor_error.spi").c_str(), (startFolder / "fx_impostor_other.spi").c_str(),
                          FALSE));
    const std::string folder = work.MakeFolder("in");
    const std::string picture = work.Write("in\\pic.fxi", FixturePicture(2, 1));
    ASSERT_TRUE(Start());
    // The message a plug-in gets that gave no table.
    EXPECT_EQ(Drop(picture), "ファイル読み込みエラー: ファイルが開けません");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});

    SetOutput(kChosenFolder, kSubfolders, work / "out");
    StartWith(folder, folder, true);
    ASSERT_TRUE(main.PostCommand(program::kExtractCommand));
    EXPECT_EQ(NextBox("展開できない"), "pic.fxi (fx_impostor_error.spi, fx_impostor_other.spi で試しました)\n");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// A plug-in that knows its files only by reading them by name takes an
// entry of an archive once it is offered as the entry's copy in the work
// folder.
TEST_F(E2EFallback, AnEntryThatOnlyAPluginReadingByNameAcceptsOpensFromItsCopy) {
    Install({}, {"fx_archive.spi", "fx_image_by_name.spi"});
    StartWith(work.Write("arc.fx", FixtureArchive({{"pic.fxi", FixturePicture(2, 1)}})), "arc.fx (fx_archive.spi)");
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.SelectOnly(0));
    ASSERT_TRUE(main.PostCommand(program::kOpenEntryCommand));
    EXPECT_EQ(ViewOrBox(), "pic.fxi (2x1x24 bit, fx_image_by_name.spi)");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
