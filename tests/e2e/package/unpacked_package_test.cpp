// The download as a user has it: unpacked into
// "C:\Program Files (x86)\タルンウィック テスト\" (spaces, brackets, Japanese
// characters), where 64-bit Windows keeps 32-bit programs, and started from
// a shortcut whose working folder is elsewhere. The program finds our ZIP
// plug-in, the codec library and the plug-in host beside it (a picture shows
// and converts), its help opens the manual beside it, and the console
// checker works from there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "file_tree.h"
#include "fixture_picture.h"
#include "list_view_remote.h"
#include "message_boxes.h"
#include "output_case.h"
#include "png_file.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using namespace e2e_output;
using E2EPackage = OutputCase;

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

TEST_F(E2EPackage, StartedFromAnotherFolderItOpensZipArchivesShowsAndConvertsTheirPictures) {
    const std::string folder = PackageFolder();
    ASSERT_FALSE(folder.empty()) << "run through ctest, which unpacks the package first";
    const std::string exe = folder + "\\tarnwick.exe";
    ASSERT_TRUE(testing_support::FileExists(exe)) << exe;
    EXPECT_NE(folder.find(' '), std::string::npos);
    // The package is named after the version that the program carries.
    EXPECT_EQ(ProductVersion(exe), VersionOfFolderName(folder));

    const std::string png = e2e_files::PngFile(e2e_files::ColourBars(120, 80), startFolder);
    ASSERT_FALSE(png.empty());
    // A width whose rows need no padding, so that decoded rows compare whole.
    const e2e::Pixels photo = e2e_files::ColourBars(64, 48);
    const std::string archive = startFolder.Write(
        "pictures.zip", ziptest::BuildZip({e2e_files::Stored("bars.png", png),
                                           e2e_files::Deflated("photos/photo.bmp", e2e_files::BmpFile(photo))}));
    const std::string out = work / "converted";
    SetOutput(kChosenFolder, kSearchSusieFolder | kArchiveFolder, out);
    SetImageType(2);  // PNG: the pixels come back as they were
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive});
    ASSERT_TRUE(Start(exe));
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());

    // Our ZIP plug-in lists the archive...
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - pictures.zip (axzip.spi)"));
    ASSERT_EQ(list.RowCount(), 2);
    // ...the codec library, the only image plug-in, shows a picture...
    ASSERT_TRUE(list.SelectOnly(0));
    ASSERT_TRUE(PostMessageA(main.Page(program::kListPage), WM_COMMAND, MAKEWPARAM(program::kOpenEntryCommand, 0), 0));
    std::vector<HWND> views;
    EXPECT_TRUE(e2e::WaitUntil([&] {
        views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
        return views.size() == 1 && e2e::TextOf(views[0]) == "bars.png (120x80x24 bit, pixlode.dll)";
    })) << views.size() << " views";
    EXPECT_TRUE(e2e::DialogsOf(process.Id(), main.Handle()).empty());

    // ...and "画像に変換(&C)" writes another as PNG where the settings say.
    ASSERT_TRUE(list.SelectOnly(1));
    ASSERT_TRUE(PostMessageA(main.Page(program::kListPage), WM_COMMAND, MAKEWPARAM(program::kConvertCommand, 0), 0));
    const Files expected = {"pictures\\photos\\photo.png"};
    EXPECT_TRUE(e2e::WaitUntil([&] { return testing_support::FilesBelow(out) == expected; }))
        << Joined(testing_support::FilesBelow(out));
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::DialogsOf(process.Id(), main.Handle()).empty(); }));
    e2e::Pixels converted;
    ASSERT_TRUE(e2e::ReadPicture(out + "\\" + expected[0], converted));
    EXPECT_EQ(testing_support::FormatOf(out + "\\" + expected[0]), "png");
    EXPECT_EQ(converted.width, photo.width);
    EXPECT_EQ(converted.height, photo.height);
    EXPECT_TRUE(converted.bytes == photo.bytes) << "the converted picture's pixels differ";

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
}

// What a console program printed and its exit code.
struct ConsoleRun {
    bool started = false;
    DWORD exitCode = 0;
    std::string output;
};

// Runs a command line in `folder` and waits for its end, with its output
// (standard output and errors) in a file of `scratch`: a pipe would stay
// open for as long as any process started from it holds its end, and the
// host that the checker starts may hold it.
ConsoleRun RunConsole(const std::string& folder, std::string commandLine, const testing_support::TempFolder& scratch) {
    ConsoleRun run;
    const std::string outputPath = scratch / "console-output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info = {};
    run.started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.c_str(), &startup, &info);
    CloseHandle(output);
    if (!run.started) return run;
    // A minute is far more than the checker needs.
    if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Read with every sharing allowed: the host the checker started may
    // still hold the file as its own standard output.
    HANDLE written = CreateFileA(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (written == INVALID_HANDLE_VALUE) return run;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(written, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    CloseHandle(written);
    return run;
}

// The console checker, run in the unpacked folder as a plug-in author
// would, loads our ZIP plug-in there and answers.
TEST_F(E2EPackage, TheConsoleCheckerAnswersInTheUnpackedFolder) {
    const std::string folder = PackageFolder();
    ASSERT_FALSE(folder.empty()) << "run through ctest, which unpacks the package first";
    const ConsoleRun run = RunConsole(folder, "\"" + folder + "\\tarnwick-check.exe\" info axzip.spi", work);
    ASSERT_TRUE(run.started) << GetLastError();
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("Type    : 00AM"), std::string::npos) << run.output;
    const size_t exports = run.output.find("Exports :");
    ASSERT_NE(exports, std::string::npos) << run.output;
    const std::string exported = run.output.substr(exports, run.output.find('\n', exports) - exports);
    for (const char* name : {" GetArchiveInfo", " GetFileInfo", " GetFile"})
        EXPECT_NE(exported.find(name), std::string::npos) << name << " in " << exported;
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
