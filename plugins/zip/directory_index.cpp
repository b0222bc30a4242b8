#include "directory_index.h"

#include <algorithm>
#include <string>

#include "entry_description.h"
#include "entry_name.h"

namespace axzip {
namespace {

// FNV-1a over the name's bytes, each folded as the index's comment says.
// Folding a trail byte too only adds candidates, which Find rejects.
uint64_t FoldedHash(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// The name a record shows for entry: path and file name together.
void SafeFullName(NameConverter& converter, const CentralEntry& entry, std::string& out) {
    SafeName name;
    DescribeName(converter, entry.name, entry.flags, name);
    out.assign(name.path);
    out.append(name.filename);
}

}  // namespace

HeaderIndex::HeaderIndex(const CentralDirectory& directory) : directory_(directory) {
    sorted_.reserve(directory.entries.size());
    for (size_t i = 0; i < directory.entries.size(); ++i) sorted_.emplace_back(directory.entries[i].localHeader, i);
    std::sort(sorted_.begin(), sorted_.end());
}

const CentralEntry* HeaderIndex::Find(uint64_t localHeader) const {
    if (localHeader > static_cast<uint64_t>(INT64_MAX)) return nullptr;
    const std::pair<int64_t, size_t> key(static_cast<int64_t>(localHeader), 0);
    const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), key);
    if (found == sorted_.end() || found->first != key.first) return nullptr;
    return &directory_.entries[found->second];
}

NameIndex::NameIndex(const CentralDirectory& directory) : directory_(directory) {
    NameConverter converter;
    std::string name;
    sorted_.reserve(directory.entries.size());
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        SafeFullName(converter, directory.entries[i], name);
        sorted_.emplace_back(FoldedHash(name), i);
    }
    std::sort(sorted_.begin(), sorted_.end());
}

const CentralEntry* NameIndex::Find(std::string_view wanted, bool ignoreCase) const {
    const uint64_t hash = FoldedHash(wanted);
    NameConverter converter;
    std::string name;
    // Candidates come in directory order, so the first match is the first entry.
    for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<uint64_t, size_t>(hash, 0));
         it != sorted_.end() && it->first == hash; ++it) {
        const CentralEntry& entry = directory_.entries[it->second];
        SafeFullName(converter, entry, name);
        if (SameEntryName(name, wanted, ignoreCase)) return &entry;
    }
    return nullptr;
}

}  // namespace axzip
