// "一つのウィンドウで開く": a second start hands its paths to the window that
// runs already and ends. The running window shows that it takes them by a
// window property, set while its setting is on; the paths go over in one
// WM_COPYDATA, which the window checks as it would check any outside input
// (its sender, its size, its terminators, its code page) before it copies
// them out.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// Held by a start from before it looks for a running window until its own
// window shows (or it ends), so that starts made at the same moment (a
// selection of files opened in Explorer starts one copy per file) find the
// first one's window instead of each making its own. A start that waits
// longer than timeout goes on without it.
class StartLock {
public:
    explicit StartLock(DWORD timeout = 10000);
    ~StartLock() { Release(); }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    void Release();

private:
    HANDLE mutex_ = nullptr;
    bool owned_ = false;
};

// Sets or removes the property by which a second start finds this window.
// Removed before the window is destroyed, as every property must be.
void OfferWindow(HWND window, bool offer);

// The window of this program (the same program file) that offers itself,
// or null.
HWND FindOfferingWindow();

// Hands paths (full paths) to the offering window; true when it took them.
// Also lets it come to the foreground.
bool HandToRunningWindow(const std::vector<std::wstring>& paths);

// The message's layout: a header, then `count` NUL-terminated UTF-16
// strings filling the rest exactly.
inline constexpr ULONG_PTR kOpenRequestTag = 0x504F5754;  // "TWOP"
struct OpenRequestHeader {
    uint32_t headerSize;  // sizeof(OpenRequestHeader)
    uint32_t codePage;    // kOpenRequestCodePage
    uint32_t count;
};
inline constexpr uint32_t kOpenRequestCodePage = 1200;  // UTF-16, little-endian
inline constexpr size_t kLongestOpenRequest = 1 << 20;
inline constexpr size_t kMostOpenRequestPaths = 4096;

std::vector<BYTE> EncodeOpenRequest(const std::vector<std::wstring>& paths);
// The paths of a WM_COPYDATA block, read once: false for a block of
// another tag, size or layout, or a path that is not a full path
// ("C:\…" or "\\server\share…").
bool DecodeOpenRequest(const COPYDATASTRUCT& data, std::vector<std::wstring>& paths);

// Whether sender, the window WM_COPYDATA names, belongs to another process
// of this same program file.
bool IsSentByThisProgram(HWND sender);

}  // namespace shell
