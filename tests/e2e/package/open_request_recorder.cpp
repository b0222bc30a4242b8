// Registered by the test as the program that opens HTML and text files, it
// appends the file it was asked to open, in the ANSI code page, as one line
// to the log named first on its command line:
//   open_request_recorder.exe LOG FILE
#include <windows.h>

#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 3) return 2;
    const int size = WideCharToMultiByte(CP_ACP, 0, args[2], -1, nullptr, 0, nullptr, nullptr);
    std::string line(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, args[2], -1, line.data(), size, nullptr, nullptr);
    line += "\n";
    HANDLE log = CreateFileW(args[1], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(log);
    LocalFree(args);
    return ok ? 0 : 1;
}
