// What the program was started to do, from its command line:
//
//   tarnwick.exe [PATH...]                open the first path as if it had
//                                         been dropped on the list page
//   tarnwick.exe /batch OUTFOLDER PATH... convert the archives and folders
//                                         into OUTFOLDER with the saved
//                                         settings, without the main window
//
// Explorer's "送る", "プログラムから開く" and a drop on the program's icon all
// start it the first way. The line is read as UTF-16, so that a name the
// system's code page cannot hold still reaches the program.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct StartRequest {
    enum class Mode {
        kOpen,        // the main window, opening paths.front() when there is one
        kBatch,       // the batch conversion of paths into outputFolder
        kBatchUsage,  // "/batch" with no output folder or no path
    };
    Mode mode = Mode::kOpen;
    // Full paths, made so against the current directory of this start.
    std::vector<std::wstring> paths;
    std::wstring outputFolder;
};

inline constexpr wchar_t kBatchSwitch[] = L"/batch";

// commandLine as GetCommandLineW gives it, the program's own name first.
StartRequest ReadCommandLine(const wchar_t* commandLine);

// path as the program's calls take it, in the system's code page: the path
// itself, or where it holds characters the code page lacks, its short
// name (which exists only for a file or folder that exists, and not on
// every volume). False when neither can be had; shown then holds the path
// with such characters replaced, for a message.
bool ToProgramPath(const std::wstring& path, std::string& programPath, std::string* shown = nullptr);

}  // namespace shell
