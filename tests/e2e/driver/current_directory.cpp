/*
 * Follows pointers through another process's memory to its current directory: the system query
 * gives the address of the process environment block, that block gives the parameters block, and
 * there the length and address of the path are found. The path is copied as UTF-16 and converted
 * to code page 932. A failed query, a failed or short read, or an empty path gives nothing.
 */
#include "current_directory.h"

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace e2e {
namespace {

// Offsets in the 32-bit layouts: PEB.ProcessParameters, and
// RTL_USER_PROCESS_PARAMETERS.CurrentDirectory.DosPath, a UNICODE_STRING.
constexpr size_t kProcessParametersOffset = 0x10;
constexpr size_t kCurrentDirectoryOffset = 0x24;

// The fields have fixed widths to match the target's bytes; buffer is an address in the other
// process, good for ReadProcessMemory and not for dereferencing here.
struct UnicodeString32 {
    uint16_t length;  // in bytes
    uint16_t maximumLength;
    uint32_t buffer;
};
static_assert(sizeof(void*) == 4, "the layouts above are the 32-bit ones");

template <typename T>
bool Read(HANDLE process, uintptr_t address, T& value) {
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<const void*>(address), &value, sizeof value, &read) &&
           read == sizeof value;
}

}  // namespace

std::optional<std::string> CurrentDirectoryOf(HANDLE process) {
    using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return std::nullopt;

    uint32_t parameters = 0;
    UnicodeString32 path{};
    if (!Read(process, reinterpret_cast<uintptr_t>(basic.PebBaseAddress) + kProcessParametersOffset, parameters) ||
        !Read(process, parameters + kCurrentDirectoryOffset, path) || path.length == 0) {
        return std::nullopt;
    }
    // The length counts bytes, so 24 gives 12 characters. No NUL is read, which is why the
    // conversions below are given the length explicitly.
    std::vector<wchar_t> wide(path.length / sizeof(wchar_t));
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(uintptr_t{path.buffer}), wide.data(),
                           wide.size() * sizeof(wchar_t), &read) ||
        read != wide.size() * sizeof(wchar_t)) {
        return std::nullopt;
    }
    const int wideLength = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(932, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(932, 0, wide.data(), wideLength, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace e2e
