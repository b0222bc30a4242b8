// A nested archive's temporary copy in the work folder, under a name of its own.
#include "archive_copy.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "path_helpers.h"
#include "plain_file_name.h"
#include "unique_handle.h"

namespace operations {
namespace {

// Shared by all copies in the process; together with the process id it keeps their names apart,
// also between threads.
std::atomic<unsigned> g_nextCopy{0};

// The entry's extension with its dot, when it is a short plain one.
std::string ExtensionOf(std::string_view entryName) {
    std::string name(entryName);
    std::string stem = name;
    RemoveExtension(stem);
    std::string extension = name.substr(stem.size());
    // Fewer than 2 characters means no extension or a lone dot. The "x" stands in for a stem, so
    // that the check sees a whole file name.
    if (extension.size() < 2 || extension.size() > 16 || !core::IsPlainFileName("x" + extension)) return "";
    return extension;
}

}  // namespace

TemporaryArchiveCopy::~TemporaryArchiveCopy() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
}

bool TemporaryArchiveCopy::Create(const char* workFolder, std::string_view entryName, const void* bytes,
                                  size_t size) {
    std::string extension = ExtensionOf(entryName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "~nest%lx-%x", GetCurrentProcessId(), g_nextCopy++);
        std::string candidate = std::string(workFolder) + name + extension;
        if (candidate.size() > kLongestPath) return false;
        // CREATE_NEW fails on an existing file instead of overwriting it; the loop then tries the
        // next number.
        base::UniqueFile file(CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!file) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        // Set only once the file is ours, and before the first write, so that the destructor also
        // deletes a half-written copy.
        path_ = candidate;
        const char* next = static_cast<const char*>(bytes);
        while (size > 0) {
            // WriteFile takes a 32-bit length, so large inputs go in pieces of 64 MB: 150 MB is
            // written as 64, 64 and 22.
            DWORD chunk = size > (1u << 26) ? (1u << 26) : static_cast<DWORD>(size);
            DWORD written = 0;
            if (!WriteFile(file.get(), next, chunk, &written, nullptr) || written != chunk) return false;
            next += chunk;
            size -= chunk;
        }
        // Closed by hand so that a failing close counts as a failed copy; release() keeps the
        // holder from closing it again.
        return CloseHandle(file.release()) != FALSE;
    }
    return false;
}

}  // namespace operations
