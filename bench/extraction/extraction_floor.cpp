// The floor of an extraction: a plain Windows program that writes the files
// an archive holds (their names, sizes and times) with no plug-in and no
// archive, as directly as the system lets it: each folder made once, each
// file created, written in one call, given its times and closed. What an
// extraction costs beyond this is the program's and the plug-in's.
//
//   extraction_floor.exe LIST OUTPUT_FOLDER
//
// LIST has a line for each file: its path below OUTPUT_FOLDER (backslashes,
// ASCII), its size in bytes and its time stamp (seconds since 1970 UTC),
// separated by tabs. OUTPUT_FOLDER must exist and be empty. Prints the time
// from the first file to the last.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string path;
    unsigned long size;
    unsigned long long timestamp;
};

bool ReadList(const char* listPath, std::vector<Item>& items) {
    FILE* list = std::fopen(listPath, "rb");
    if (!list) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, list)) {
        char* size = std::strchr(line, '\t');
        char* time = size ? std::strchr(size + 1, '\t') : nullptr;
        if (!time) continue;
        *size++ = '\0';
        *time++ = '\0';
        items.push_back({line, std::strtoul(size, nullptr, 10), std::strtoull(time, nullptr, 10)});
    }
    std::fclose(list);
    return true;
}

// Makes the folders above path below root that are not made yet.
bool MakeFolders(const std::string& root, const std::string& path, std::set<std::string>& made) {
    for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (!made.insert(folder).second) continue;
        if (!CreateDirectoryA((root + folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

FILETIME FromTimestamp(unsigned long long timestamp) {
    // 100-nanosecond ticks since 1601.
    const unsigned long long ticks = (timestamp + 11644473600ull) * 10000000ull;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: extraction_floor LIST OUTPUT_FOLDER\n");
        return 2;
    }
    std::vector<Item> items;
    if (!ReadList(argv[1], items)) {
        std::fprintf(stderr, "%s cannot be read\n", argv[1]);
        return 1;
    }
    std::string root = argv[2];
    if (!root.empty() && root.back() != '\\') root += '\\';
    unsigned long largest = 0;
    for (const Item& item : items) largest = item.size > largest ? item.size : largest;
    std::vector<char> bytes(largest ? largest : 1, 'x');

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    std::set<std::string> made;
    unsigned long long total = 0;
    for (const Item& item : items) {
        if (!MakeFolders(root, item.path, made)) {
            std::fprintf(stderr, "a folder of %s cannot be made\n", item.path.c_str());
            return 1;
        }
        HANDLE file = CreateFileA((root + item.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const FILETIME time = FromTimestamp(item.timestamp);
        bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes.data(), item.size, &written, nullptr) &&
                  written == item.size && SetFileTime(file, &time, nullptr, &time);
        if (file != INVALID_HANDLE_VALUE) ok = CloseHandle(file) && ok;
        if (!ok) {
            std::fprintf(stderr, "%s cannot be written\n", item.path.c_str());
            return 1;
        }
        total += item.size;
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("floor %6zu files %7.1f MB  written in %7.2f s\n", items.size(), static_cast<double>(total) / 1e6,
                seconds);
    return 0;
}
