// The frame of the cases that make the program write files: the output
// settings as the settings page stores them, a start with an archive or a
// folder opened and every row selected, the boxes of a run, the fixture
// plug-ins beside the program, and a scratch folder for the files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "program_test.h"
#include "test_support.h"

namespace e2e_output {

using Files = std::vector<std::string>;

inline constexpr char kProgressCaption[] = "ファイルの展開中...";
inline constexpr DWORD kQuietPeriod = 1000;

// OutPathType as the settings page stores it.
inline constexpr DWORD kDesktop = 0, kBesideFile = 1, kChosenFolder = 2;
// Bits of "flags": the batch options, with the Susie folder searched.
inline constexpr DWORD kArchiveFolder = 0x01, kNestedArchives = 0x02, kSubfolders = 0x04, kImagesOnly = 0x08,
                       kSearchSusieFolder = 0x10;

std::string Joined(const Files& files);

}  // namespace e2e_output

class OutputCase : public ProgramTest {
protected:
    void SetOutput(DWORD type, DWORD flags, const std::string& folder = "");
    void SetImageType(DWORD type);

    // Starts the program with `path` as its newest recent file or folder,
    // opens it and selects every row.
    void StartWith(const std::string& path, const std::string& title, bool folder = false);

    // The next message box of the run (or dialog with that caption), its
    // text; pressed away.
    std::string NextBox(const char* caption);

    // Copies a fixture plug-in into the start folder, where the program
    // finds it.
    void AddFixture(const std::string& name);

    testing_support::TempFolder work;
};
