// The download as a user has it: unpacked into "C:\Program Files\タルンウィック
// テスト\" (a space, Japanese characters) and started from a shortcut whose
// working folder is elsewhere. The program finds our ZIP plug-in and the
// codec library beside it, and its help opens the manual beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2EPackage = ProgramTest;

// The unpacked package's folder (Package.Unpack put it there); the cases
// run through ctest, which names it.
std::string PackageFolder() {
    const char* folder = std::getenv("TARNWICK_UNPACKED_PACKAGE");
    return folder ? folder : "";
}

// While it lives, the system opens HTML and text files with the recorder,
// which notes each request in a log: Wine may have no browser, and what
// counts is the file the program asks for. The associations are the test
// prefix's; the old ones come back at the end.
class RecordedOpenRequests {
public:
    explicit RecordedOpenRequests(const testing_support::TempFolder& folder) : log_(folder / "requests.log") {
        const std::string command = "\"" + testing_support::ProgramFolder() + "open_request_recorder.exe\" \"" + log_ +
                                    "\" \"%1\"";
        RegSetValueA(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\shell\\open\\command").c_str(), REG_SZ,
                     command.c_str(), static_cast<DWORD>(command.size()));
        // A run that was killed left our class in place: the prefix's own
        // classes are the ones to come back then.
        for (const auto& [extension, ownClass] : {std::pair{".html", "htmlfile"}, std::pair{".txt", "txtfile"}}) {
            const std::string old = DefaultValue(extension);
            saved_.push_back({extension, old == kProgId ? ownClass : old});
            RegSetValueA(HKEY_CLASSES_ROOT, extension, REG_SZ, kProgId, sizeof kProgId - 1);
        }
    }
    ~RecordedOpenRequests() {
        for (const auto& [extension, value] : saved_)
            RegSetValueA(HKEY_CLASSES_ROOT, extension.c_str(), REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
    }
    RecordedOpenRequests(const RecordedOpenRequests&) = delete;
    RecordedOpenRequests& operator=(const RecordedOpenRequests&) = delete;

    // The files asked for so far, once there are `count` of them.
    std::vector<std::string> WaitFor(size_t count) const {
        std::vector<std::string> requests;
        e2e::WaitUntil([&] {
            requests.clear();
            const std::string text = testing_support::FileExists(log_) ? testing_support::ReadFile(log_) : "";
            for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                requests.push_back(text.substr(start, end - start));
            return requests.size() >= count;
        });
        return requests;
    }

private:
    static constexpr char kProgId[] = "Tarnwick.E2E.OpenRequest";
    static std::string DefaultValue(const char* key) {
        char value[MAX_PATH] = {};
        LONG size = sizeof value;
        return RegQueryValueA(HKEY_CLASSES_ROOT, key, value, &size) == ERROR_SUCCESS ? value : "";
    }
    std::string log_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The version resource's ProductVersion of a program file.
std::string ProductVersion(const std::string& path) {
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeA(path.c_str(), &ignored));
    if (data.empty() || !GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) return "";
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof *translation)
        return "";
    char query[64];
    wsprintfA(query, "\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language, translation->codePage);
    char* value = nullptr;
    return VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &size) ? value : "";
}

// A file moved out of the way for as long as this lives.
struct MovedAway {
    explicit MovedAway(std::string path) : path(std::move(path)) {
        moved = MoveFileA(this->path.c_str(), (this->path + ".away").c_str());
    }
    ~MovedAway() {
        if (moved) MoveFileA((path + ".away").c_str(), path.c_str());
    }
    MovedAway(const MovedAway&) = delete;
    MovedAway& operator=(const MovedAway&) = delete;
    std::string path;
    bool moved = false;
};

// "tarnwick-1.0.0" gives "1, 0, 0, 0", as the version resource spells it.
std::string VersionOfFolderName(const std::string& folder) {
    std::string version = folder.substr(folder.rfind("tarnwick-") + 9), text;
    int numbers = 1;
    for (char c : version) {
        if (c == '.') {
            text += ", ";
            ++numbers;
        } else {
            text += c;
        }
    }
    for (; numbers < 4; ++numbers) text += ", 0";
    return text;
}

TEST_F(E2EPackage, StartedFromAnotherFolderItOpensZipArchivesAndShowsTheirPictures) {
    const std::string folder = PackageFolder();
    ASSERT_FALSE(folder.empty()) << "run through ctest, which unpacks the package first";
    const std::string exe = folder + "\\tarnwick.exe";
    ASSERT_TRUE(testing_support::FileExists(exe)) << exe;
    EXPECT_NE(folder.find(' '), std::string::npos);
    // The package is named after the version that the program carries.
    EXPECT_EQ(ProductVersion(exe), VersionOfFolderName(folder));

    const std::string png = e2e_files::PngFile(e2e_files::ColourBars(120, 80), startFolder);
    ASSERT_FALSE(png.empty());
    const std::string archive = startFolder.Write("pictures.zip", ziptest::BuildZip({e2e_files::Stored("bars.png", png)}));
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive});
    ASSERT_TRUE(Start(exe));
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());

    // Our ZIP plug-in lists the archive...
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - pictures.zip"));
    ASSERT_EQ(list.RowCount(), 1);
    // ...and the codec library, the only image plug-in, shows its picture.
    ASSERT_TRUE(list.SelectOnly(0));
    ASSERT_TRUE(PostMessageA(main.Page(program::kListPage), WM_COMMAND, MAKEWPARAM(program::kOpenEntryCommand, 0), 0));
    std::vector<HWND> views;
    EXPECT_TRUE(e2e::WaitUntil([&] {
        views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
        return views.size() == 1 && e2e::TextOf(views[0]) == "bars.png (120x80x24 bit)";
    })) << views.size() << " views";
    EXPECT_TRUE(e2e::DialogsOf(process.Id(), main.Handle()).empty());

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// Help names the manual in the program's folder, not whatever manual the
// current folder has; without the manual it opens the readme there.
TEST_F(E2EPackage, HelpAsksTheSystemToOpenTheManualBesideTheProgram) {
    const std::string folder = PackageFolder();
    ASSERT_FALSE(folder.empty()) << "run through ctest, which unpacks the package first";
    testing_support::TempFolder logFolder;
    RecordedOpenRequests requests(logFolder);
    startFolder.Write("manual.html", "<p>another program's manual</p>");
    startFolder.Write("readme.txt", "another program's readme");
    ASSERT_TRUE(Start(folder + "\\tarnwick.exe"));

    ASSERT_TRUE(main.PostCommand(program::kHelpCommand));
    EXPECT_EQ(requests.WaitFor(1), (std::vector<std::string>{folder + "\\manual.html"}));
    EXPECT_TRUE(e2e::DialogsOf(process.Id(), main.Handle()).empty());

    {
        const MovedAway manual(folder + "\\manual.html");
        ASSERT_TRUE(manual.moved);
        ASSERT_TRUE(main.PostCommand(program::kHelpCommand));
        EXPECT_EQ(requests.WaitFor(2), (std::vector<std::string>{folder + "\\manual.html", folder + "\\readme.txt"}));
    }

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

}  // namespace
