/*
 * Carries a test through one or more runs of the program: clears its registry settings, starts it
 * in the test's start folder, ends it and saves pictures of its windows. A successful start fills
 * the shared process and main window objects, which the ending, title and default screenshot steps
 * then use.
 */
#include "program_test.h"

#include <algorithm>

#include "registry.h"
#include "screenshot.h"

namespace {
// The screenshot folder as a Windows path: Wine shows the machine's root
// folder as drive Z:.
std::string ScreenshotFolder() {
    std::string folder = std::string("Z:") + E2E_SCREENSHOT_FOLDER;
    // With "/out/shots" the result is "Z:\out\shots", so the configured folder has to be an
    // absolute path.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}
}  // namespace

void ProgramTest::SetUp() { e2e::ClearProgramRegistry(); }

void ProgramTest::TearDown() {
    // Ended before the clearing, as a program still running could write settings back for the next
    // test to find.
    process.Terminate();
    e2e::ClearProgramRegistry();
}

std::string ProgramTest::ProgramPath() { return testing_support::ProgramFolder() + "tarnwick.exe"; }

::testing::AssertionResult ProgramTest::Start(const std::string& program) { return StartProgram(program, {}); }

::testing::AssertionResult ProgramTest::StartWith(const std::vector<std::wstring>& arguments) {
    return StartProgram(ProgramPath(), arguments);
}

::testing::AssertionResult ProgramTest::StartProgram(const std::string& program,
                                                     const std::vector<std::wstring>& arguments) {
    if (!process.Start(program, startFolder.Path(), arguments))
        return ::testing::AssertionFailure() << "cannot start " << program << " (error " << GetLastError() << ")";
    HWND window = process.WaitForMainWindow();
    if (!window) return ::testing::AssertionFailure() << "no main window of " << program << " appeared";
    // Set anew by each start, so a test that restarts the program goes on with the new window; a
    // failed start leaves the old one.
    main = e2e::MainWindow(window);
    return ::testing::AssertionSuccess();
}

std::optional<DWORD> ProgramTest::EndByCloseBox() {
    if (!main.PostCloseBox()) return std::nullopt;
    return process.WaitForExit();
}

std::optional<DWORD> ProgramTest::EndByCommand(int command) {
    // Empty when the command could not be posted, which keeps that apart from an exit code.
    if (!main.PostCommand(command)) return std::nullopt;
    return process.WaitForExit();
}

::testing::AssertionResult ProgramTest::TitleBecomes(const std::string& title) {
    if (e2e::WaitUntil([&] { return main.Title() == title; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the title is \"" << main.Title() << "\", not \"" << title << "\"";
}

void ProgramTest::SaveScreenshot(const std::string& name, HWND window) {
    const std::string folder = ScreenshotFolder();
    // Fails harmlessly when the folder exists; it makes only the last level, so the parent must be
    // there.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\" + name + ".png";
    EXPECT_TRUE(e2e::SaveWindowPng(window ? window : main.Handle(), path)) << "screenshot " << path;
}
