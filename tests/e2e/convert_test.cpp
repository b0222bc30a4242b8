// "画像に変換(&C)" and the batch conversions of "一括変換(&C)" in the real
// program, with the real codec library: selected entries of an archive to
// BMP, JPEG and PNG; an archive holding a nested archive by the batch
// options; a folder tree with and without its sub-folders; and a plug-in
// whose names try to leave the output folder, whose blocks are shorter than
// its records say and whose GetFile fails.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "fixture_archive.h"
#include "fixture_picture.h"
#include "folder_browser.h"
#include "message_boxes.h"
#include "open_file_dialog.h"
#include "output_case.h"
#include "program_ids.h"
#include "test_files.h"

namespace {

using namespace e2e_output;
using testing_support::FilesBelow;
using testing_support::FormatOf;
using testing_support::ReadFile;

constexpr char kComplaint[] = "変換できない";

// Built once and handed out by reference: each entry made from it holds the same bytes, so a file
// that must come out unchanged can be compared with this string directly.
const std::string& Bars() {
    static const std::string bmp = e2e_files::BmpFile(e2e_files::ColourBars(64, 48));
    return bmp;
}

class E2EConvert : public OutputCase {
protected:
    // A fresh folder with a sub-folder "sub" on the test prefix's desktop,
    // gone with the case: Wine's folder browser does not reach a folder as
    // deep as the temporary ones when told to select it.
    std::string DesktopFolder(const std::string& name) {
        char desktop[MAX_PATH] = {};
        EXPECT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop)));
        const std::string folder = std::string(desktop) + "\\" + name;
        testing_support::RemoveTree(folder);
        EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
        desktopFolders_.push_back(folder);
        return folder;
    }
    void TearDown() override {
        for (const std::string& folder : desktopFolders_) testing_support::RemoveTree(folder);
        OutputCase::TearDown();
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    // Waits until exactly these files are below folder and the run is over.
    void WaitFor(const std::string& folder, const Files& files) {
        EXPECT_TRUE(e2e::WaitUntil([&] { return FilesBelow(folder) == files; })) << Joined(FilesBelow(folder));
        EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::DialogsOf(process.Id(), main.Handle()).empty(); }));
    }
    // "アーカイブ(&F)" with the archive chosen in its open dialog.
    void ConvertArchive(const std::string& archive) {
        ASSERT_TRUE(main.PostCommand(program::kBatchConvertArchiveCommand));
        HWND dialog = e2e::WaitForOpenFileDialog(process.Id(), main.Handle());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(e2e::TextOf(dialog), "指定ファイルを展開します");
        ASSERT_TRUE(e2e::ChooseFile(dialog, archive));
    }
    // "フォルダ(&D)" with the folder chosen in the folder browser, shown in
    // the manual's picture of it unless told otherwise.
    void ConvertFolder(const std::string& folder, bool forTheManual = true) {
        ASSERT_TRUE(main.PostCommand(program::kBatchConvertFolderCommand));
        HWND browser = e2e::WaitForFolderBrowser(process.Id(), main.Handle());
        ASSERT_TRUE(browser);
        ASSERT_TRUE(e2e::SelectFolder(browser, folder));
        if (forTheManual) SaveScreenshot("convert-folder-browser", browser);
        ASSERT_TRUE(e2e::PressButton(browser, IDOK));
    }

private:
    std::vector<std::string> desktopFolders_;
};

TEST_F(E2EConvert, SelectedEntriesBecomeBmpJpegAndPngFiles) {
    const std::string archive = work.Write(
        "pics.zip", ziptest::BuildZip({e2e_files::Stored("photos/bars.bmp", Bars()),
                                       e2e_files::Deflated("notes.txt", "no picture"),
                                       e2e_files::Stored("readme", Bars())}));
    const char* extensions[] = {"bmp", "jpg", "png"};
    for (DWORD type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const std::string ext = extensions[type];
        const std::string out = work / ("out-" + ext);
        SetOutput(kChosenFolder, kSearchSusieFolder | kArchiveFolder, out);
        SetImageType(type);
        StartWith(archive, "pics.zip (axzip.spi)");
        ASSERT_TRUE(main.PostCommand(program::kConvertCommand));
        WaitFor(out, {"pics\\photos\\bars." + ext, "pics\\readme." + ext});
        EXPECT_EQ(FormatOf(out + "\\pics\\photos\\bars." + ext), ext);
        EXPECT_EQ(FormatOf(out + "\\pics\\readme." + ext), ext);
        if (type == 2) {
            EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));
        }
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
}

// One archive goes through three sets of options. Without kNestedArchives, docs/inner.zip comes
// out as a file; with it, its entries land in docs\inner. kImagesOnly drops a.txt and readme.txt,
// and type 3 keeps pictures as BMP.
TEST_F(E2EConvert, AnArchiveHoldingANestedArchiveByEachBatchOption) {
    const std::string inner = ziptest::BuildZip({e2e_files::Stored("a.txt", "alpha"),
                                                 e2e_files::Stored("pic.bmp", Bars())});
    const std::string outer = work.Write(
        "outer.zip", ziptest::BuildZip({e2e_files::Stored("top.bmp", Bars()), e2e_files::Stored("docs/inner.zip", inner),
                                        e2e_files::Deflated("readme.txt", "read me")}));
    struct Case {
        const char* name;
        DWORD flags;
        DWORD type;
        Files expected;
    };
    const Case cases[] = {
        {"all", kArchiveFolder | kNestedArchives, 2,
         {"outer\\docs\\inner\\a.txt", "outer\\docs\\inner\\pic.png", "outer\\readme.txt", "outer\\top.png"}},
        {"flat", kArchiveFolder, 1, {"outer\\docs\\inner.zip", "outer\\readme.txt", "outer\\top.jpg"}},
        {"pictures", kArchiveFolder | kNestedArchives | kImagesOnly, 3, {"outer\\docs\\inner\\pic.bmp", "outer\\top.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = work / (std::string("out\\") + c.name);  // made by the run
        SetOutput(kChosenFolder, kSearchSusieFolder | c.flags, out);
        SetImageType(c.type);
        ASSERT_TRUE(Start());
        ConvertArchive(outer);
        WaitFor(out, c.expected);
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
    // A nested archive that is not opened must be copied byte for byte.
    EXPECT_EQ(ReadFile(work / "out\\flat\\outer\\docs\\inner.zip"), inner);
    // "変換しない" with pictures only: the pictures as they were.
    EXPECT_EQ(ReadFile(work / "out\\pictures\\outer\\top.bmp"), Bars());
    EXPECT_EQ(FormatOf(work / "out\\all\\outer\\docs\\inner\\pic.png"), "png");
}

TEST_F(E2EConvert, AFolderTreeWithAndWithoutItsSubFolders) {
    const std::string pics = DesktopFolder("e2e-convert-tree");
    auto write = [&](const std::string& name, const std::string& bytes) { WriteFile(pics + "\\" + name, bytes); };
    write("a.bmp", Bars());
    write("notes.txt", "left alone");
    write("sub\\b.zip", ziptest::BuildZip({e2e_files::Stored("c.bmp", Bars())}));
    for (bool subfolders : {true, false}) {
        SCOPED_TRACE(subfolders);
        const std::string out = work / (subfolders ? "out-tree" : "out-flat");
        SetOutput(kChosenFolder, kSearchSusieFolder | kArchiveFolder | kNestedArchives | (subfolders ? kSubfolders : 0),
                  out);
        SetImageType(2);
        ASSERT_TRUE(Start());
        ConvertFolder(pics);
        WaitFor(out, subfolders ? Files{"a.png", "sub\\b\\c.png"} : Files{"a.png"});
        EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    }
    EXPECT_EQ(FormatOf(work / "out-tree\\sub\\b\\c.png"), "png");
}

TEST_F(E2EConvert, AFolderWithNothingToConvertIsSaidSoWithItsPath) {
    // The run names the folder it was given: a folder browser that could
    // not select the folder the user meant gives another. Its picture lies
    // in a sub-folder, which the settings leave out.
    const std::string folder = DesktopFolder("e2e-convert-nothing");
    WriteFile(folder + "\\sub\\a.bmp", Bars());
    const std::string out = work / "out";
    SetOutput(kChosenFolder, kSearchSusieFolder, out);
    ASSERT_TRUE(Start());
    ConvertFolder(folder, false);
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), kComplaint);
    ASSERT_TRUE(box);
    SaveScreenshot("convert-folder-nothing", box);
    EXPECT_EQ(NextBox(kComplaint), "このフォルダには、変換できるアーカイブも画像もありません。\n" + folder +
                                       "\n「サブフォルダも展開」がオフなので、サブフォルダは見ていません。");
    EXPECT_TRUE(FilesBelow(out).empty());
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// Bad entries must not stop the run: good.fxi comes last in the archive and ok.fxi follows a bad
// name in the nested one, yet both have to be converted.
TEST_F(E2EConvert, AMisbehavingPluginsEntriesAreListedAndNothingLandsOutsideTheOutputFolder) {
    AddFixture("fx_archive_faulty.spi");
    AddFixture("fx_image.spi");
    const std::string picture = testing_support::FixturePicture(32, 24);
    const std::string nested = testing_support::FixtureArchive({{"..\\..\\..\\evil0.fxi", picture}, {"ok.fxi", picture}});
    const std::string archive = work.Write(
        "bad.fx", testing_support::FixtureArchive({{"..\\..\\evil1.fxi", picture},
                                                   {"sub\\..\\..\\evil2.txt", "x"},
                                                   {"C:\\evil3.fxi", picture},
                                                   {"short.fxi", picture},
                                                   {"fail.fxi", picture},
                                                   {"inner.fx", nested},
                                                   {"good.fxi", picture}}));
    // Two levels below the work folder, so that names climbing out would still land where the
    // listing below sees them. From deep\out\bad, "..\..\evil1.fxi" leads to deep; from
    // deep\out\bad\inner, "..\..\..\evil0.fxi" leads there too.
    const std::string out = work / "deep\\out";
    SetOutput(kChosenFolder, kSearchSusieFolder | kArchiveFolder | kNestedArchives, out);
    SetImageType(2);
    ASSERT_TRUE(Start());
    ConvertArchive(archive);
    // One box lists all the failures in archive order, a line for each, with the names of the
    // archives leading to the entry in front: evil0.fxi stands behind "bad.fx: inner.fx: ".
    EXPECT_EQ(NextBox(kComplaint), "bad.fx: ..\\..\\evil1.fxi\nbad.fx: sub\\..\\..\\evil2.txt\nbad.fx: C:\\evil3.fxi\n"
                                   "bad.fx: short.fxi\nbad.fx: fail.fxi\nbad.fx: inner.fx: ..\\..\\..\\evil0.fxi\n");
    // The whole work folder is listed, not just the output folder, so the source archive appears
    // as well.
    EXPECT_EQ(FilesBelow(work.Path()), (Files{"bad.fx", "deep\\out\\bad\\good.png", "deep\\out\\bad\\inner\\ok.png"}));
    // An absolute name would land outside the work folder, where the listing cannot show it. The
    // extension is the one a conversion to type 2 gives.
    EXPECT_FALSE(testing_support::FileExists("C:\\evil3.png"));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
