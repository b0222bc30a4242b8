// What an archive plug-in returns with one kind of input, compared with the
// records it returned with the other: its table (GetArchiveInfo) and each
// entry's record (GetFileInfo). The menu commands and the console checker
// both judge with these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "plugin_module.h"
#include "record_comparison.h"
#include "susie_plugin.h"

namespace checks {

struct Comparison {
    // Non-zero when the plug-in's result ended the comparison without a
    // verdict: GetArchiveInfo gave no table (its code, or 3 for a success
    // without one), or GetFileInfo failed for an entry (its code).
    int result = susie::kSuccess;
    std::string failedEntry;  // GetFileInfo: the entry whose call failed
    std::optional<RecordDifference> difference;
    bool Matches() const { return result == susie::kSuccess && !difference; }
};

// The input the plug-in is given: a file name with offset 0 and flag 0, or
// a memory image with its size and flag 1.
struct PluginInput {
    const char* buffer = nullptr;
    long length = 0;
    unsigned flag = 0;
};

// GetArchiveInfo with the input; its table's first count records compared
// with the expected ones. A table that comes back is compared whatever the
// result code says; it is freed.
Comparison CompareArchiveInfo(const core::PluginModule& plugin, const PluginInput& input,
                              const susie::FileEntryRecord* expected, size_t count);

// GetFileInfo with the input for every expected record, by its path and
// file name (each read within its field), into a record cleared to zeros,
// compared with it; the first failure or difference ends the walk.
Comparison CompareFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                           const susie::FileEntryRecord* expected, size_t count);

// "Match!", or "Not match!" and below it the first difference. The labels
// name the two sides of the difference.
std::string VerdictText(const Comparison& comparison, const char* expectedLabel, const char* actualLabel);

// The first text field of the record that has no NUL within it ("path" or
// "filename"; the method may fill its 8 bytes); null when both have one.
const char* UnterminatedField(const susie::FileEntryRecord& record);

}  // namespace checks
