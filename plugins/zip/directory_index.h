// Finding an entry of a central directory without a pass over all of them.
// A host asks for each entry of an archive in turn, so with tens of
// thousands of entries a pass for each call grows with the square of the
// count; these indices are built once for a directory that is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "zip_directory.h"

namespace axzip {

// Entries by the offset of their local header. Find gives what
// FindByLocalHeader gives.
class HeaderIndex {
public:
    // directory must outlive the index, unchanged.
    explicit HeaderIndex(const CentralDirectory& directory);

    const CentralEntry* Find(uint64_t localHeader) const;

private:
    const CentralDirectory& directory_;
    std::vector<std::pair<int64_t, size_t>> sorted_;  // local header, entry index
};

// Entries by their safe name (path, then file name), as the records show
// it: in code page 932 (NameIndex) or in UTF-16 (NameIndexW).
template <typename Char>
class BasicNameIndex {
public:
    using View = std::basic_string_view<Char>;

    // directory must outlive the index, unchanged.
    explicit BasicNameIndex(const CentralDirectory& directory);

    // The first entry, in directory order, whose safe name is wanted by
    // SameEntryName; null when none is.
    const CentralEntry* Find(View wanted, bool ignoreCase) const;

private:
    const CentralDirectory& directory_;
    // The hash of each name with every ASCII letter folded and "/" taken
    // for "\": names SameEntryName holds the same, with or without case,
    // hash alike, so the candidates of a hash include every match.
    std::vector<std::pair<uint64_t, size_t>> sorted_;  // hash, entry index
};

using NameIndex = BasicNameIndex<char>;
using NameIndexW = BasicNameIndex<char16_t>;
extern template class BasicNameIndex<char>;
extern template class BasicNameIndex<char16_t>;

}  // namespace axzip
