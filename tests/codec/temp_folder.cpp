/*
 * Gives a test a folder of its own below the system's temporary folder, and reads, writes and
 * finds files by path. The constructor stores the path only once the folder exists, and the other
 * members build on it: Names lists the folder, and the destructor deletes what Names returns
 * before the folder itself.
 */
#include "temp_folder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

namespace codec_test {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH];
    if (GetTempPathA(MAX_PATH, base) == 0) throw std::runtime_error("no temporary folder");
    // The process id keeps test processes running side by side apart, the counter the folders
    // within one process. A name left over from an earlier process with the same id only moves the
    // loop to the next number.
    for (;;) {
        const std::string candidate = std::string(base) + "pixlode_test_" +
                                      std::to_string(GetCurrentProcessId()) + "_" +
                                      std::to_string(counter++);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate + "\\";
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary folder");
    }
}

TempFolder::~TempFolder() {
    for (const std::string& name : Names()) {
        const std::string full = path_ + name;
        if (GetFileAttributesA(full.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryA(full.c_str());
        else
            DeleteFileA(full.c_str());
    }
    // RemoveDirectoryA takes only an empty folder, so the entries have to go first.
    RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path_ + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // FindFirstFileA promises no order; sorted names can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t offset) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < offset; ++i) out.put('x');
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace codec_test
