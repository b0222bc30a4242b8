#include "one_window.h"

#include <cstring>

#include "unique_handle.h"

namespace shell {
namespace {

constexpr char kOfferProperty[] = "Oskel.Tarnwick.OneWindow";
// Per session: another user's copies have windows on another desktop.
constexpr wchar_t kStartMutex[] = L"Local\\Oskel.Tarnwick.Start";
// How long a second start waits for the running window to take its paths.
// It copies them out and answers at once; a window that does not is hung,
// and the start opens a window of its own instead.
constexpr UINT kHandOverTimeout = 15000;
constexpr size_t kLongestPath = 32767;

std::wstring ImageOf(HANDLE process) {
    std::wstring image(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(image.size());
        if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
            image.resize(size);
            return image;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || image.size() > kLongestPath) return {};
        image.resize(image.size() * 2);
    }
}

std::wstring ImageOfProcess(DWORD processId) {
    base::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? ImageOf(process.get()) : std::wstring();
}

// Another process, of the same program file as this one.
bool IsOtherCopy(DWORD processId) {
    if (processId == 0 || processId == GetCurrentProcessId()) return false;
    static const std::wstring own = ImageOf(GetCurrentProcess());
    const std::wstring other = ImageOfProcess(processId);
    return !own.empty() && !other.empty() &&
           CompareStringOrdinal(own.c_str(), -1, other.c_str(), -1, TRUE) == CSTR_EQUAL;
}

BOOL CALLBACK FindOffering(HWND window, LPARAM found) {
    if (!GetPropA(window, kOfferProperty)) return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (!IsOtherCopy(processId)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// "C:\…" or "\\server\share…": what GetFullPathName makes. A relative path
// would be taken against the receiver's current directory, not the one of
// the start that gave it.
bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
        path[1] == L':' && path[2] == L'\\')
        return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\' && path[2] != L'?' &&
           path[2] != L'.';
}

}  // namespace

StartLock::StartLock(DWORD timeout) {
    mutex_ = CreateMutexW(nullptr, FALSE, kStartMutex);
    if (!mutex_) return;
    const DWORD waited = WaitForSingleObject(mutex_, timeout);
    // Abandoned: a start that held it ended without its window; ours now.
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void StartLock::Release() {
    if (owned_) ReleaseMutex(mutex_);
    owned_ = false;
    if (mutex_) CloseHandle(mutex_);
    mutex_ = nullptr;
}

void OfferWindow(HWND window, bool offer) {
    if (offer) {
        SetPropA(window, kOfferProperty, reinterpret_cast<HANDLE>(1));
    } else {
        RemovePropA(window, kOfferProperty);
    }
}

HWND FindOfferingWindow() {
    HWND found = nullptr;
    EnumWindows(&FindOffering, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool HandToRunningWindow(const std::vector<std::wstring>& paths) {
    HWND target = FindOfferingWindow();
    if (!target) return false;
    std::vector<BYTE> block = EncodeOpenRequest(paths);
    if (block.empty()) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    // The window may bring itself to the front only when the start that
    // the user made (and that is in the foreground) lets it.
    AllowSetForegroundWindow(processId);
    // The message names its sender's window; a message-only window is
    // enough for the receiver to find the process behind it.
    HWND sender = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!sender) return false;
    COPYDATASTRUCT data = {kOpenRequestTag, static_cast<DWORD>(block.size()), block.data()};
    DWORD_PTR answer = 0;
    const LRESULT sent =
        SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, kHandOverTimeout, &answer);
    DestroyWindow(sender);
    return sent != 0 && answer == TRUE;
}

std::vector<BYTE> EncodeOpenRequest(const std::vector<std::wstring>& paths) {
    if (paths.size() > kMostOpenRequestPaths) return {};
    OpenRequestHeader header = {sizeof(OpenRequestHeader), kOpenRequestCodePage, static_cast<uint32_t>(paths.size())};
    std::vector<BYTE> block(reinterpret_cast<const BYTE*>(&header), reinterpret_cast<const BYTE*>(&header + 1));
    for (const std::wstring& path : paths) {
        const BYTE* text = reinterpret_cast<const BYTE*>(path.c_str());
        block.insert(block.end(), text, text + (path.size() + 1) * sizeof(wchar_t));
    }
    if (block.size() > kLongestOpenRequest) return {};
    return block;
}

bool DecodeOpenRequest(const COPYDATASTRUCT& data, std::vector<std::wstring>& paths) {
    paths.clear();
    if (data.dwData != kOpenRequestTag || !data.lpData || data.cbData < sizeof(OpenRequestHeader) ||
        data.cbData > kLongestOpenRequest)
        return false;
    // One copy, read from here on: the block is the sender's to write.
    std::vector<BYTE> block(data.cbData);
    std::memcpy(block.data(), data.lpData, data.cbData);
    OpenRequestHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    if (header.headerSize != sizeof header || header.codePage != kOpenRequestCodePage ||
        header.count > kMostOpenRequestPaths)
        return false;
    const size_t textBytes = block.size() - sizeof header;
    if (textBytes % sizeof(wchar_t) != 0) return false;
    std::wstring text(textBytes / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), block.data() + sizeof header, textBytes);

    std::vector<std::wstring> found;
    size_t at = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        const size_t end = text.find(L'\0', at);
        if (end == std::wstring::npos) return false;  // no terminator
        std::wstring path = text.substr(at, end - at);
        if (path.size() > kLongestPath || !IsFullPath(path)) return false;
        for (wchar_t c : path) {
            if (c < 0x20) return false;
        }
        found.push_back(std::move(path));
        at = end + 1;
    }
    if (at != text.size()) return false;  // more than the header counts
    paths = std::move(found);
    return true;
}

bool IsSentByThisProgram(HWND sender) {
    if (!sender || !IsWindow(sender)) return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(sender, &processId);
    return IsOtherCopy(processId);
}

}  // namespace shell
