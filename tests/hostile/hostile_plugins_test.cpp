// Every hostile plug-in against every operation that can reach it. For each
// pair: the program is still usable afterwards, nothing was written outside
// the folders it writes into, and a plug-in that crashed or hung was
// reported once, naming itself.
//
// To cover a new operation, add it to kOperations and to the rows' reach
// (the set of operations that call the export the plug-in misbehaves in).
// Each operation runs as its command does, on the rows it needs: the
// hostile file selected in a folder listing, and for an archive, its
// entries selected in the archive's own listing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "drag_out.h"
#include "file_filter.h"
#include "hostile_files.h"
#include "image_view_class.h"
#include "list_page_fixture.h"
#include "program_commands.h"
#include "plugin_failure.h"
#include "plugin_host.h"
#include "resource.h"
#include "spi_configs_dlg.h"
#include "susie_plugin.h"

using browser_testing::ListPageTest;

namespace {

enum Operation {
    kOpen, kDrop, kFolderRow, kNestedOpen, kFileTypes, kReload, kPluginSettings, kExtract, kConvert,
    kBatchArchive, kBatchFolder, kDragOut, kFileInformation, kPictureInformation, kApiTests, kSpeed
};
const Operation kOperations[] = {kOpen, kDrop, kFolderRow, kNestedOpen, kFileTypes, kReload, kPluginSettings,
                                 kExtract, kConvert, kBatchArchive, kBatchFolder, kDragOut, kFileInformation,
                                 kPictureInformation, kApiTests, kSpeed};
const char* const kOperationNames[] = {"open", "drop", "folder row", "nested open", "file types", "reload",
                                       "plug-in settings", "extract", "convert", "batch archive", "batch folder",
                                       "drag out", "file information", "picture information", "api tests",
                                       "speed"};

const std::set<Operation> kReadingOperations = {kOpen, kDrop, kFolderRow, kNestedOpen};
const std::set<Operation> kNone = {};
std::set<Operation> operator+(std::set<Operation> a, const std::set<Operation>& b) {
    a.insert(b.begin(), b.end());
    return a;
}
// Where the plug-in is asked, by the export it misbehaves in.
const std::set<Operation> kSelecting = kReadingOperations + std::set<Operation>{
    kExtract, kConvert, kBatchArchive, kBatchFolder, kPictureInformation, kApiTests, kSpeed};
const std::set<Operation> kDecoding = kReadingOperations + std::set<Operation>{kConvert, kBatchFolder, kApiTests,
                                                                               kSpeed};
// Every operation that opens or reads the archive.
const std::set<Operation> kListing = kReadingOperations + std::set<Operation>{
    kExtract, kConvert, kBatchArchive, kBatchFolder, kDragOut, kFileInformation, kPictureInformation, kApiTests,
    kSpeed};
const std::set<Operation> kFetching = {kNestedOpen, kExtract, kConvert, kBatchArchive, kBatchFolder, kDragOut,
                                       kPictureInformation, kApiTests, kSpeed};

struct Row {
    const char* fixture;
    std::string file;  // what the operations open
    std::set<Operation> reach;  // where the plug-in misbehaves and must be reported
};

std::vector<Row> Rows() {
    using hostile_testing::Archive;
    using hostile_testing::Picture;
    const std::string picture = Picture();
    // Entries of a type the system has no program for: nothing is started.
    const std::string archive = Archive({{"a.twx", "abc"}, {"sub\\b.fx", Picture()}});
    auto data = [](uint32_t options, std::vector<std::pair<std::string, std::string>> entries) {
        return Archive(entries, options);
    };
    const std::vector<std::pair<std::string, std::string>> badNames = {
        {"..\\..\\up.twx", "x"}, {"C:\\drive.twx", "x"}, {"\\root.twx", "x"}, {"dir/slash.twx", "x"},
        {"ok.twx", "x"}};
    return {
        {"fx_hostile_av_issupported.spi", picture, kSelecting},
        {"fx_hostile_av_pictureinfo.spi", picture, {kPictureInformation}},
        {"fx_hostile_av_picture.spi", picture, kDecoding},
        {"fx_hostile_stack_picture.spi", picture, kDecoding},
        {"fx_hostile_div_picture.spi", picture, kDecoding},
        {"fx_hostile_garbage_picture.spi", picture, kDecoding},
        {"fx_hostile_loop_picture.spi", picture, kDecoding},
        {"fx_hostile_av_archive.spi", archive, kListing},
        {"fx_hostile_stack_archive.spi", archive, kListing},
        {"fx_hostile_loop_archive.spi", archive, kListing},
        // GetFile is reached by what fetches entries of its own archive.
        {"fx_hostile_av_file.spi", archive, kFetching},
        {"fx_hostile_div_file.spi", archive, kFetching},
        // Fails while being loaded: reported by the reload that finds it,
        // the one before each operation.
        {"fx_hostile_av_load.spi", picture, std::set<Operation>(std::begin(kOperations), std::end(kOperations))},
        // Its file types are asked as it is found, and kept: the same.
        {"fx_hostile_av_patterns.spi", picture, std::set<Operation>(std::begin(kOperations), std::end(kOperations))},
        {"fx_hostile_loop_patterns.spi", picture, std::set<Operation>(std::begin(kOperations), std::end(kOperations))},
        {"fx_hostile_av_config.spi", picture, {kPluginSettings}},
        {"fx_hostile_bad_dib.spi", picture, kNone},
        {"fx_bad_info.spi", picture, kNone},
        {"fx_info_endless.spi", picture, kNone},
        {"fx_hostile_data_archive.spi", data(fixture::kOmitEndRecord | fixture::kUnterminatedNames, badNames), kNone},
        {"fx_hostile_data_archive.spi", data(fixture::kNullHandles, badNames), kNone},
        {"fx_hostile_data_archive.spi", data(fixture::kShortBlocks, badNames), kNone},
        {"fx_hostile_data_archive.spi", data(0, badNames), kNone},
    };
}

// The names of the files in a folder, and below it.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : FilesBelow(folder + "\\" + name)) names.insert(name + "\\" + inner);
        } else {
            names.insert(name);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// The names in a folder itself, files and folders.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// Presses "設定" on the row of one plug-in, then OK, in the dialog the
// settings page opens.
std::string g_settingsTarget;
BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM found) {
    if (!GetDlgItem(window, IDC_PLUGIN_LIST)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}
void CALLBACK PressSettings(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    KillTimer(nullptr, timer);
    HWND list = GetDlgItem(dialog, IDC_PLUGIN_LIST);
    LVFINDINFOA find = {};
    find.flags = LVFI_STRING;
    find.psz = g_settingsTarget.c_str();
    const int row = static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(&find)));
    if (row >= 0) {
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_SETTINGS, BN_CLICKED), 0);
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Closes the information dialogs the test bench shows, and image views.
BOOL CALLBACK CloseShownWindow(HWND window, LPARAM) {
    char text[128] = {}, kind[64] = {};
    GetWindowTextA(window, text, sizeof text);
    GetClassNameA(window, kind, sizeof kind);
    const std::string title = text;
    if (title == "ファイル情報 -GetFileInfo()" || title == "画像情報 -GetPictureInfo()") {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (std::string(kind) == kImageViewClassName) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}
void CALLBACK CloseShownWindows(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), CloseShownWindow, 0);
}

// A good archive beside the hostile file, for the operations of several
// items: it is still done after the hostile one failed.
constexpr char kNextArchive[] = "zz_next.fxa";
const std::set<Operation> kSeveralItems = {kExtract, kBatchFolder};

// Each row with the 32-bit plug-in (.spi) and with its 64-bit build (.sph),
// which runs in the 64-bit host.
const char* const kKinds[] = {".spi", ".sph"};

class HostilePlugins : public ListPageTest, public ::testing::WithParamInterface<std::tuple<size_t, const char*>> {
protected:
    // A command of the page, as its menus give it.
    void Command(WORD id) { hostile_testing::RunPageCommand(Page(), id); }

    void SetUp() override {
        ListPageTest::SetUp();
        hostile_testing::AddProgramCommands(Page());
        core::SetPluginTimeLimit(300);
        Context().Settings().OutPathType = 2;
        Context().Settings().OutPath = output / "out";
        Context().Settings().performanceCount = 3;
    }
    void TearDown() override {
        core::SetPluginTimeLimit(30000);
        ListPageTest::TearDown();
    }

    // A fresh copy of the plug-in in the chosen search folder (a plug-in
    // that failed is not asked again in this run, by path), found by a
    // reload.
    std::string InstallFresh(const char* fixture, const std::string& folder) {
        CreateDirectoryA(folder.c_str(), nullptr);
        std::string path = folder + "\\" + fixture;
        CopyFileA(testing_support::FixturePath(fixture).c_str(), path.c_str(), FALSE);
        Context().Settings().searchUserFolder = true;
        Context().Settings().SearchPath = folder;
        Context().Reload();
        return path;
    }

    // The hostile file as the only selected row of its folder's listing;
    // with andNext, the good archive beside it too.
    bool SelectInFolder(bool andNext = false) {
        if (Page().OpenFolder(files.Path().c_str()) != 0) return false;
        int row = FindRow(hostileName);
        if (row < 0) return false;
        SelectOnly(row);
        if (andNext) List().SetItemState(FindRow(kNextArchive), LVIS_SELECTED, LVIS_SELECTED);
        return true;
    }
    // The hostile archive's own listing, when it opens.
    bool OpenOwnArchive(const std::string& hostileFile) {
        return hostileName == "hostile.fxa" && Page().OpenArchive(hostileFile.c_str(), 0, nullptr) == 0;
    }
    void SelectAll() { ListView_SetItemState(List().m_hWnd, -1, LVIS_SELECTED, LVIS_SELECTED); }
    // The picture entry of the hostile archive, selected.
    bool SelectPictureEntry() {
        int row = FindRow("b.fx");
        if (row < 0) return false;
        SelectOnly(row);
        return true;
    }

    void Run(Operation operation, const std::string& hostileFile) {
        UINT_PTR closer = SetTimer(nullptr, 0, 50, CloseShownWindows);
        RunCommand(operation, hostileFile);
        KillTimer(nullptr, closer);
        CloseShownWindows(nullptr, 0, 0, 0);
        Pump();
    }

    void RunCommand(Operation operation, const std::string& hostileFile) {
        switch (operation) {
        case kOpen:
            // What the open command does with the file the dialog gave (its
            // own box for the result is no plug-in's).
            Page().OpenArchive(hostileFile.c_str(), 0, nullptr);
            break;
        case kDrop: Drop({hostileFile}); break;
        case kFolderRow: {
            ASSERT_EQ(Page().OpenFolder(files.Path().c_str()), 0);
            int row = FindRow(hostileName);
            ASSERT_GE(row, 0);
            SelectOnly(row);
            Page().OpenSelected();
            break;
        }
        case kNestedOpen: {
            // The hostile file as an entry of an archive that a good plug-in reads.
            std::string outer = files.Write(
                "outer.fxa", FixtureArchive({{"inner" + hostileName.substr(hostileName.find('.')),
                                              testing_support::ReadFile(hostileFile)}}));
            ASSERT_EQ(Page().OpenArchive(outer.c_str(), 0, nullptr), 0);
            SelectOnly(0);
            Page().OpenSelected();
            // And every entry of its own archive, when it is one.
            if (Page().OpenArchive(hostileFile.c_str(), 0, nullptr) == 0) {
                for (int i = 0, n = List().GetItemCount(); i < n && Context().EntryTable(); ++i) {
                    SelectOnly(i);
                    Page().OpenSelected();
                    if (!Context().EntryTable()) break;
                }
            }
            break;
        }
        case kFileTypes:
            LocalFree(shell::BuildFilter(Context().Catalogue(), shell::kFilterImagePlugins |
                                                                    shell::kFilterArchivePlugins |
                                                                    shell::kFilterPatternPairs));
            break;
        case kReload: Context().Reload(); break;
        case kPluginSettings:
            SetTimer(nullptr, 0, 50, PressSettings);
            shell::CSpiConfigsDlg(&Context()).DoModal(sheet->m_hWnd);
            break;
        case kExtract:
            // The file in its folder (an archive extracted whole), then
            // every entry of its own listing.
            if (SelectInFolder(true)) Command(ID_FILE_EXTRACT);
            if (OpenOwnArchive(hostileFile)) {
                SelectAll();
                Command(ID_FILE_EXTRACT);
            }
            break;
        case kConvert:
            if (SelectInFolder()) Command(ID_FILE_CONVERT);
            if (OpenOwnArchive(hostileFile)) {
                SelectAll();
                Command(ID_FILE_CONVERT);
            }
            break;
        case kBatchArchive: hostile_testing::RunBatch(Page(), operations::ConvertArchiveFile, hostileFile); break;
        case kBatchFolder: hostile_testing::RunBatch(Page(), operations::ConvertFolderTree, files.Path()); break;
        case kDragOut:
            // What a receiver's request for the file list makes the drag's
            // data source do (the rows of a folder listing are no plug-in's).
            if (OpenOwnArchive(hostileFile)) {
                SelectAll();
                hostile_testing::DragOutSelected(Page());
            }
            break;
        case kFileInformation:
            // A folder row's information is the shell's.
            if (OpenOwnArchive(hostileFile)) {
                SelectOnly(0);
                Command(ID_LIST_FILE_INFO);
            }
            break;
        case kPictureInformation:
            if (SelectInFolder()) Command(ID_SPI_GET_PICTURE_INFO);
            if (OpenOwnArchive(hostileFile) && SelectPictureEntry()) Command(ID_SPI_GET_PICTURE_INFO);
            break;
        case kApiTests:
            if (SelectInFolder()) Command(ID_SPI_GET_PREVIEW);
            if (OpenOwnArchive(hostileFile) && SelectPictureEntry()) {
                Command(ID_SPI_GET_PREVIEW);
                Command(ID_SPI_MEMORY_GET_ARCHIVE_INFO);
                Command(ID_SPI_FILE_GET_FILE_INFO);
                Command(ID_SPI_MEMORY_GET_FILE_INFO);
                SelectAll();
                for (WORD test : {ID_SPI_FILE_GET_FILE_TO_MEMORY, ID_SPI_FILE_GET_FILE_TO_FILE,
                                  ID_SPI_MEMORY_GET_FILE_TO_MEMORY, ID_SPI_MEMORY_GET_FILE_TO_FILE}) {
                    Command(test);
                }
            }
            break;
        case kSpeed:
            // A folder's file with file input (an archive measured as one),
            // an archive's picture entry with memory input.
            if (SelectInFolder()) Command(ID_SPI_MEASURE_SPEED);
            if (OpenOwnArchive(hostileFile) && SelectPictureEntry()) Command(ID_SPI_MEASURE_SPEED);
            break;
        }
    }

    // A good archive still opens and lists its rows.
    void ExpectStillUsable() {
        std::string good = files.Write("good.fxa", FixtureArchive({{"x.txt", "x"}, {"y.txt", "yy"}}));
        boxes.Clear();
        EXPECT_EQ(Page().OpenArchive(good.c_str(), 0, nullptr), 0) << Shown();
        EXPECT_EQ(List().GetItemCount(), 2);
        DeleteFileA(good.c_str());
    }

    std::string Shown() const {
        std::string shown;
        for (const auto& box : boxes.Boxes()) shown += "[" + box.caption + ": " + box.text + "] ";
        return shown;
    }

    testing_support::TempFolder output;
    std::string hostileName;
};

TEST_P(HostilePlugins, TheProgramGoesOnAndAFailureIsReportedOnce) {
    Row row = Rows()[std::get<0>(GetParam())];
    const std::string fixture = hostile_testing::OfKind(row.fixture, std::get<1>(GetParam()));
    row.fixture = fixture.c_str();
    SCOPED_TRACE(row.fixture);
    hostileName = row.file == hostile_testing::Picture() ? "hostile.fx" : "hostile.fxa";
    testing_support::TempFolder searchFolders;
    const std::string temp = searchFolders.Path().substr(0, searchFolders.Path().rfind('\\'));

    for (Operation operation : kOperations) {
        SCOPED_TRACE(kOperationNames[operation]);
        const std::string hostileFile = files.Write(hostileName, row.file);
        files.Write(kNextArchive, FixtureArchive({{"next.txt", "next"}}));
        boxes.Clear();
        const std::string path = InstallFresh(row.fixture, searchFolders / kOperationNames[operation]);
        const std::set<std::string> filesBefore = FilesBelow(files.Path());
        const std::set<std::string> tempBefore = FilesIn(temp), aboveBefore = FilesIn(temp + "\\..");
        g_settingsTarget = row.fixture;

        Run(operation, hostileFile);

        size_t reports = std::count_if(boxes.Boxes().begin(), boxes.Boxes().end(), [&](const auto& box) {
            return box.caption == core::kPluginFailureCaption && box.text.find(path) != std::string::npos;
        });
        const std::string shown = Shown();
        EXPECT_EQ(reports, row.reach.count(operation) ? 1u : 0u) << shown;

        // Written only where the program writes: its work folder.
        std::set<std::string> filesAfter = FilesBelow(files.Path());
        filesAfter.erase("outer.fxa");
        EXPECT_EQ(filesAfter, filesBefore);
        // And nothing beside the work folder, in the folder above it, or where
        // a drive or root name would put it.
        std::set<std::string> tempAfter = FilesIn(temp);
        for (const std::string& name : tempAfter) {
            if (!tempBefore.count(name)) ADD_FAILURE() << "written: " << temp << "\\" << name;
        }
        EXPECT_EQ(FilesIn(temp + "\\.."), aboveBefore);
        // What the operations write goes into the output folder, and no
        // higher.
        for (const std::string& name : FilesBelow(output.Path())) {
            EXPECT_EQ(name.rfind("out\\", 0), 0u) << "written: " << output / name;
        }
        if (kSeveralItems.count(operation)) {
            EXPECT_EQ(testing_support::ReadFile(output / "out\\zz_next\\next.txt"), "next");
        }
        testing_support::RemoveTree(output / "out");
        for (const char* escaped : {"C:\\drive.twx", "C:\\root.twx", "C:\\up.twx"}) {
            EXPECT_FALSE(testing_support::FileExists(escaped)) << escaped;
        }

        ExpectStillUsable();
        DeleteFileA(hostileFile.c_str());
        DeleteFileA((files / "outer.fxa").c_str());
        DeleteFileA((files / kNextArchive).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostilePlugins,
                         ::testing::Combine(::testing::Range<size_t>(0, Rows().size()), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) {
                             const size_t row = std::get<0>(info.param);
                             std::string name = Rows()[row].fixture;
                             name = name.substr(0, name.find('.')) + "_" + std::to_string(row);
                             return name + "_" + (std::get<1>(info.param) + 1);
                         });

}  // namespace
