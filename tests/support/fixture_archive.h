// Archives in the fixture archive plug-ins' format (fixture_format.h), for
// the tests that extract from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct FixtureEntry {
    std::string name;  // "folder\\name" or "folder\\" for a folder; up to 63 bytes
    std::string bytes;
    uint32_t timestamp = 0;
};

std::string FixtureArchive(const std::vector<FixtureEntry>& entries, uint32_t options = 0);

}  // namespace testing_support
