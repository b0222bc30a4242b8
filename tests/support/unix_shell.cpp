/*
 * Starts shell commands through CreateProcessA and translates paths with a function looked up in
 * kernel32.dll at run time. Both report failure through the return value, false or an empty
 * string, and throw nothing of their own.
 */
#include "unix_shell.h"

#include <windows.h>

#include <vector>

namespace testing_support {

bool RunUnix(const std::string& command) {
    std::string line = "/bin/sh -c \"" + command + "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::string UnixPath(const std::string& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    // Looked up by name because only Wine exports it: on Windows the pointer is null and the
    // result is empty.
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH * 2];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2)) return "";
    char* unix = convert(wide);
    if (!unix) return "";
    std::string result = unix;
    // Freed only after result holds its own copy of the text.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

}  // namespace testing_support
