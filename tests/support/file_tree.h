// What a folder holds, for tests that check that an operation wrote exactly
// the files it should and nothing anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The files below folder (sub-folders included), relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// A file's last-write time as seconds since 1970-01-01 UTC; 0 when it
// cannot be read.
uint32_t LastWriteTimestamp(const std::string& path);

}  // namespace testing_support
