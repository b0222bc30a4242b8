#include "read_only_folder.h"

#include <windows.h>

#include "unix_shell.h"


namespace testing_support {
namespace {

// Whether a new file can be made in the folder now.
bool TakesFiles(const std::string& path) {
    std::string probe = path + "\\probe.tmp";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Wine does not wait for a Unix program to end: wait for its effect.
bool WaitUntil(const std::string& path, bool takesFiles) {
    for (int i = 0; i < 300; ++i) {
        if (TakesFiles(path) == takesFiles) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string path) : path_(std::move(path)), unixPath_(UnixPath(path_)) {
    if (unixPath_.empty()) return;
    RunUnix("chmod a-w '" + unixPath_ + "'; chattr +i '" + unixPath_ + "' 2>/dev/null; true");
    works_ = WaitUntil(path_, false);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (unixPath_.empty()) return;
    RunUnix("chattr -i '" + unixPath_ + "' 2>/dev/null; chmod u+w '" + unixPath_ + "'");
    WaitUntil(path_, true);
}

}  // namespace testing_support
