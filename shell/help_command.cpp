#include "help_command.h"

#include <shellapi.h>

#include <string>

#include "start_folders.h"

namespace shell {

namespace {

bool OpenWithTheSystem(HWND owner, const std::string& file) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(owner, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace

void OpenHelp(HWND owner) {
    // Without the program's folder (a path too long to read) the bare names
    // are all there is.
    const std::string folder = core::ProgramFolder();
    if (!OpenWithTheSystem(owner, folder + "manual.html")) OpenWithTheSystem(owner, folder + "readme.txt");
}

}  // namespace shell
