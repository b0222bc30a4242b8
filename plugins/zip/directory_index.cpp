/*
 * Answers lookups in a central directory by binary search over sorted pairs of a key and an entry
 * index. HeaderIndex uses the local header offset as key, BasicNameIndex a hash of the safe name.
 * Pairs with equal keys sort by index, so duplicates are met in directory order. Names are not
 * kept: a name search builds each candidate's name again from the directory, which both indices
 * hold by reference.
 */
#include "directory_index.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "entry_description.h"
#include "entry_name.h"

namespace axzip {
namespace {

// FNV-1a over the name's units, each folded as the index's comment says.
// Folding a trail byte too only adds candidates, which Find rejects.
template <typename Char>
uint64_t FoldedHash(std::basic_string_view<Char> name) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (Char c : name) {
        // "A/B" and "a\b" thus hash alike.
        if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        // Low byte first: the UTF-16 unit 0x0141 feeds 0x41, then 0x01.
        for (size_t byte = 0; byte < sizeof(Char); ++byte) {
            hash = (hash ^ static_cast<uint8_t>(unit >> (8 * byte))) * 0x100000001b3ULL;
        }
    }
    return hash;
}

template <typename Char>
using SafeNameOf = std::conditional_t<std::is_same_v<Char, char>, SafeName, SafeNameW>;

// The name a record shows for entry: path and file name together.
template <typename Char>
void SafeFullName(NameConverter& converter, const CentralEntry& entry, std::basic_string<Char>& out) {
    SafeNameOf<Char> name;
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
    // The keys are signed; a larger offset would turn negative in the cast below and could not
    // name a real header.
    if (localHeader > static_cast<uint64_t>(INT64_MAX)) return nullptr;
    const std::pair<int64_t, size_t> key(static_cast<int64_t>(localHeader), 0);
    // Index 0 in the key sorts before any pair of the same offset. With (0,1), (0,4) and (90,0), a
    // search for 0 lands on (0,1) and gives entry 1.
    const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), key);
    if (found == sorted_.end() || found->first != key.first) return nullptr;
    return &directory_.entries[found->second];
}

template <typename Char>
BasicNameIndex<Char>::BasicNameIndex(const CentralDirectory& directory) : directory_(directory) {
    NameConverter converter;
    std::basic_string<Char> name;
    sorted_.reserve(directory.entries.size());
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        SafeFullName(converter, directory.entries[i], name);
        sorted_.emplace_back(FoldedHash<Char>(name), i);
    }
    std::sort(sorted_.begin(), sorted_.end());
}

template <typename Char>
const CentralEntry* BasicNameIndex<Char>::Find(View wanted, bool ignoreCase) const {
    const uint64_t hash = FoldedHash(wanted);
    NameConverter converter;
    std::basic_string<Char> name;
    // Candidates come in directory order, so the first match is the first entry.
    for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<uint64_t, size_t>(hash, 0));
         it != sorted_.end() && it->first == hash; ++it) {
        const CentralEntry& entry = directory_.entries[it->second];
        SafeFullName(converter, entry, name);
        // An equal hash is not yet a match: "README" and "readme" share one, and with ignoreCase
        // off only this comparison can tell them apart.
        if (SameEntryName(View(name), wanted, ignoreCase)) return &entry;
    }
    return nullptr;
}

// The header declares these two extern, so other sources link to the code made here; a further
// Char needs a line in both places.
template class BasicNameIndex<char>;
template class BasicNameIndex<char16_t>;

}  // namespace axzip
