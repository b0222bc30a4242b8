#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

namespace shell {
namespace {

// The argument as a full path. The command line's rules take a backslash
// before a closing quote for an escaped quote, so Explorer's "D:\" arrives
// as D:" ; a path never holds a quote, so one at the end was that
// backslash.
std::wstring FullPath(std::wstring argument) {
    if (!argument.empty() && argument.back() == L'"') argument.back() = L'\\';
    DWORD length = GetFullPathNameW(argument.c_str(), 0, nullptr, nullptr);
    if (length == 0) return argument;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(argument.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return argument;
    full.resize(length);
    return full;
}

// Into the system's code page, with nothing put in for what it lacks.
bool Narrow(const std::wstring& wide, std::string& text, bool* lossy) {
    BOOL usedDefault = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 && !wide.empty()) return false;
    text.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), text.data(),
                        size, nullptr, &usedDefault);
    *lossy = usedDefault != FALSE;
    return true;
}

}  // namespace

StartRequest ReadCommandLine(const wchar_t* commandLine) {
    StartRequest request;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return request;
    std::vector<std::wstring> given;
    for (int i = 1; i < count; ++i) {
        if (arguments[i][0] != L'\0') given.emplace_back(arguments[i]);
    }
    LocalFree(arguments);

    size_t first = 0;
    if (!given.empty() && CompareStringOrdinal(given[0].c_str(), -1, kBatchSwitch, -1, TRUE) == CSTR_EQUAL) {
        if (given.size() < 3) {
            request.mode = StartRequest::Mode::kBatchUsage;
            return request;
        }
        request.mode = StartRequest::Mode::kBatch;
        request.outputFolder = FullPath(given[1]);
        first = 2;
    }
    for (size_t i = first; i < given.size(); ++i) request.paths.push_back(FullPath(given[i]));
    return request;
}

bool ToProgramPath(const std::wstring& path, std::string& programPath, std::string* shown) {
    bool lossy = false;
    if (!Narrow(path, programPath, &lossy)) return false;
    if (shown) *shown = programPath;
    if (!lossy) return true;
    DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (length != 0) {
        std::wstring shortPath(length, L'\0');
        length = GetShortPathNameW(path.c_str(), shortPath.data(), length);
        if (length != 0 && length < shortPath.size()) {
            shortPath.resize(length);
            if (Narrow(shortPath, programPath, &lossy) && !lossy) return true;
        }
    }
    programPath.clear();
    return false;
}

}  // namespace shell
