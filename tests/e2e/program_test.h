// The frame of every end-to-end case: the registry of a first run, a
// folder to start the program in, the running program and its main window,
// and the folder of the screenshots.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main_window.h"
#include "process.h"
#include "test_support.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;     // clears the program's registry keys
    void TearDown() override;  // ends a program the case left running, clears the keys again

    // bin\tarnwick.exe, beside this test program and our ZIP plug-in
    // axzip.spi, which the program finds in its own folder.
    static std::string ProgramPath();

    // Starts the program (or the copy named) in startFolder and waits until
    // its main window is shown and ready for input.
    ::testing::AssertionResult Start(const std::string& program = ProgramPath());
    // The same with arguments on its command line.
    ::testing::AssertionResult StartWith(const std::vector<std::wstring>& arguments);
    // Ends it by the close box or by a menu command; the exit code, or
    // nothing when it did not end in time.
    std::optional<DWORD> EndByCloseBox();
    std::optional<DWORD> EndByCommand(int command);

    // Waits until the main window's title reads `title`.
    ::testing::AssertionResult TitleBecomes(const std::string& title);

    // Leaves a picture of the window (the main window unless another is
    // named) as NAME.png in the build folder's "screenshots", for people to
    // look at.
    void SaveScreenshot(const std::string& name, HWND window = nullptr);

    ::testing::AssertionResult StartProgram(const std::string& program, const std::vector<std::wstring>& arguments);

    // The program's current directory at start, where it looks for
    // plug-ins first.
    testing_support::TempFolder startFolder;
    e2e::ProgramProcess process;
    e2e::MainWindow main;
};
