#include "plugin_cache.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "susie_plugin.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr char kMagic[4] = {'T', 'W', 'P', 'C'};
// Grows with any change of the form or of what the facts mean (the order of
// kKnownExports, the problems).
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMostRecords = 100000;
// No cache of that many plug-ins comes near this.
constexpr uint64_t kLargestFile = 64u << 20;

std::atomic<unsigned> g_nextTemporary{0};

class Writer {
public:
    void Bytes(const void* data, size_t size) { out_.append(static_cast<const char*>(data), size); }
    template <typename T>
    void Number(T value) {
        Bytes(&value, sizeof value);
    }
    template <typename Length>
    void Text(const std::string& text) {
        Number(static_cast<Length>(text.size()));
        out_ += text;
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    bool Bytes(void* data, size_t size) {
        if (size > in_.size() - at_) return false;
        std::memcpy(data, in_.data() + at_, size);
        at_ += size;
        return true;
    }
    template <typename T>
    bool Number(T* value) {
        return Bytes(value, sizeof *value);
    }
    // A text of at most longest bytes, none of them NUL.
    template <typename Length>
    bool Text(std::string* text, size_t longest) {
        Length length = 0;
        if (!Number(&length) || length > longest || length > in_.size() - at_) return false;
        text->assign(in_.data() + at_, length);
        at_ += length;
        return text->find('\0') == std::string::npos;
    }
    bool AtEnd() const { return at_ == in_.size(); }

private:
    const std::string& in_;
    size_t at_ = 0;
};

bool ParseRecord(Reader& in, CachedPlugin* record) {
    PluginFacts& f = record->facts;
    uint32_t problem = 0;
    uint16_t typeCount = 0;
    if (!in.Text<uint16_t>(&record->path, MAX_PATH - 1) || record->path.empty() ||
        !in.Number(&record->stamp.size) || !in.Number(&record->stamp.lastWrite) || !in.Number(&f.type) ||
        !in.Number(&f.bits) || !in.Number(&f.exports) || !in.Number(&problem) ||
        !in.Text<uint16_t>(&f.problemDetail, kLongestProblemText) || !in.Text<uint16_t>(&f.about, kLongestAboutText) ||
        !in.Number(&typeCount) || typeCount > kMostFileTypes) {
        return false;
    }
    if (f.type != 0 && f.type != susie::kTypeImage && f.type != susie::kTypeArchive) return false;
    if (f.bits != 0 && f.bits != 32 && f.bits != 64) return false;
    if ((f.exports & ~kAllKnownExports) != 0 || problem > kLastLoadProblem) return false;
    f.problem = static_cast<LoadProblem>(problem);
    // A plug-in is either usable, with its type, or not, with the reason.
    if ((f.problem == LoadProblem::kNone) != (f.type != 0)) return false;
    f.fileTypes.resize(typeCount);
    for (FileType& type : f.fileTypes) {
        if (!in.Text<uint8_t>(&type.pattern, kLongestTypeText) || type.pattern.empty() ||
            !in.Text<uint8_t>(&type.description, kLongestTypeText) || type.description.empty()) {
            return false;
        }
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kLargestFile) {
        return false;
    }
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes->empty() || (ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                              read == bytes->size());
}

// The folder of path (up to its last backslash), made with its parents.
bool MakeFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return false;
    const std::string folder = path.substr(0, slash);
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr) == ERROR_SUCCESS;
}

// Written under a name of its own beside the file, then renamed over it: a
// reader sees the old file or the new one, whole.
bool ReplaceWhole(const std::string& path, const std::string& bytes) {
    if (!MakeFolderOf(path)) return false;
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%lx-%x.tmp", GetCurrentProcessId(), g_nextTemporary++);
    const std::string temporary = path + suffix;
    {
        base::UniqueFile file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size()) {
            file.reset();
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

}  // namespace

FileStamp StampOf(const WIN32_FIND_DATAA& found) {
    return {static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow,
            static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 | found.ftLastWriteTime.dwLowDateTime};
}

bool ReadStamp(const std::string& path, FileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    *stamp = {static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
              static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime};
    return true;
}

std::string FormatPluginCache(const std::vector<CachedPlugin>& records) {
    Writer out;
    out.Bytes(kMagic, sizeof kMagic);
    out.Number(kVersion);
    out.Number(static_cast<uint32_t>(records.size()));
    for (const CachedPlugin& r : records) {
        const PluginFacts& f = r.facts;
        out.Text<uint16_t>(r.path);
        out.Number(r.stamp.size);
        out.Number(r.stamp.lastWrite);
        out.Number(f.type);
        out.Number(f.bits);
        out.Number(f.exports);
        out.Number(static_cast<uint32_t>(f.problem));
        out.Text<uint16_t>(f.problemDetail);
        out.Text<uint16_t>(f.about);
        out.Number(static_cast<uint16_t>(f.fileTypes.size()));
        for (const FileType& type : f.fileTypes) {
            out.Text<uint8_t>(type.pattern);
            out.Text<uint8_t>(type.description);
        }
    }
    return out.Take();
}

bool ParsePluginCache(const std::string& bytes, std::vector<CachedPlugin>* records) {
    records->clear();
    Reader in(bytes);
    char magic[4] = {};
    uint32_t version = 0, count = 0;
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !in.Number(&version) ||
        version != kVersion || !in.Number(&count) || count > kMostRecords) {
        return false;
    }
    std::vector<CachedPlugin> parsed;
    for (uint32_t i = 0; i < count; ++i) {
        CachedPlugin record;
        if (!ParseRecord(in, &record)) return false;
        parsed.push_back(std::move(record));
    }
    if (!in.AtEnd()) return false;
    *records = std::move(parsed);
    return true;
}

std::string PluginCache::DefaultFile() {
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0]) {
        return {};
    }
    return std::string(folder) + "\\Oskel\\Tarnwick\\plugins.cache";
}

std::string PluginCache::Key(const std::string& path) {
    std::string key = path;
    CharLowerBuffA(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

void PluginCache::Read() {
    records_.clear();
    changed_ = false;
    std::string bytes;
    std::vector<CachedPlugin> parsed;
    if (file_.empty() || !ReadWholeFile(file_, &bytes) || !ParsePluginCache(bytes, &parsed)) return;
    for (CachedPlugin& r : parsed) records_[Key(r.path)] = {r.stamp, std::move(r.facts), false};
}

bool PluginCache::Write() {
    bool pruned = false;
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.used) {
            ++it;
        } else {
            it = records_.erase(it);
            pruned = true;
        }
    }
    if (!changed_ && !pruned) return true;
    std::vector<CachedPlugin> records;
    for (auto& [key, record] : records_) records.push_back({key, record.stamp, record.facts});
    changed_ = false;
    return file_.empty() || ReplaceWhole(file_, FormatPluginCache(records));
}

void PluginCache::Clear() {
    records_.clear();
    changed_ = false;
    if (file_.empty()) return;
    DeleteFileA(file_.c_str());
    // The default's folders too, while nothing else is in them: nothing of
    // the program is left behind.
    if (file_ != DefaultFile()) return;
    std::string folder = file_;
    for (int level = 0; level < 2; ++level) {
        const size_t slash = folder.find_last_of('\\');
        if (slash == std::string::npos) return;
        folder.resize(slash);
        if (!RemoveDirectoryA(folder.c_str())) return;
    }
}

const PluginFacts* PluginCache::Find(const std::string& path, const FileStamp& stamp) {
    auto it = records_.find(Key(path));
    if (it == records_.end() || !(it->second.stamp == stamp)) return nullptr;
    it->second.used = true;
    return &it->second.facts;
}

void PluginCache::Put(const std::string& path, const FileStamp& stamp, const PluginFacts& facts) {
    auto [it, added] = records_.try_emplace(Key(path));
    Record& record = it->second;
    if (added || !(record.stamp == stamp) || !(record.facts == facts)) changed_ = true;
    record = {stamp, facts, true};
}

void PluginCache::Forget(const std::string& path) {
    if (records_.erase(Key(path))) changed_ = true;
}

}  // namespace core
