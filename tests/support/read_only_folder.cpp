#include "read_only_folder.h"

#include <windows.h>

#include <vector>

namespace testing_support {
namespace {

// Wine runs a Unix program given by its Unix path.
bool RunUnix(const std::string& command) {
    std::string line = "/bin/sh -c \"" + command + "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::string UnixPath(const std::string& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH * 2];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2)) return "";
    char* unix = convert(wide);
    if (!unix) return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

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
