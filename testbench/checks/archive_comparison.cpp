// GetArchiveInfo and GetFileInfo judged against the records of the other input mode.
#include "archive_comparison.h"

#include <cstring>

#include "mbcs.h"
#include "unique_handle.h"

namespace checks {

Comparison CompareArchiveInfo(const core::PluginModule& plugin, const PluginInput& input,
                              const susie::FileEntryRecord* expected, size_t count) {
    Comparison comparison;
    HLOCAL received = nullptr;
    int result = plugin.GetArchiveInfo(input.buffer, input.length, input.flag, &received);
    if (!received) {
        comparison.result = result != susie::kSuccess ? result : susie::kBrokenData;
        return comparison;
    }
    base::UniqueLocal table(received);
    base::LocalLock<const void> records(table.get());
    comparison.difference = CompareTables(expected, count, records.get(), records ? LocalSize(table.get()) : 0);
    return comparison;
}

Comparison CompareFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                           const susie::FileEntryRecord* expected, size_t count) {
    Comparison comparison;
    for (size_t i = 0; i < count; ++i) {
        // The entry's full name, path and file name, as the plug-in's own
        // record gives it: by its file name alone a plug-in that names
        // entries by their path would not find an entry in a folder, and
        // of two entries with one name in different folders it would find
        // the first for both. Handed over NUL-terminated even when a field
        // has no NUL of its own.
        const std::string name = RecordName(expected[i]);
        susie::FileEntryRecord returned = {};
        int result = plugin.GetFileInfo(input.buffer, input.length, name.c_str(), input.flag, &returned);
        if (result != susie::kSuccess) {
            comparison.result = result;
            comparison.failedEntry = RecordName(expected[i]);
            return comparison;
        }
        comparison.difference = FirstDifference(expected[i], returned, i);
        if (comparison.difference) return comparison;
    }
    return comparison;
}

std::string VerdictText(const Comparison& comparison, const char* expectedLabel, const char* actualLabel) {
    if (!comparison.difference) return "Match!";
    return "Not match!\n" + DescribeDifference(*comparison.difference, expectedLabel, actualLabel);
}

const char* UnterminatedField(const susie::FileEntryRecord& record) {
    if (!std::memchr(record.path, 0, sizeof record.path)) return "path";
    if (!std::memchr(record.filename, 0, sizeof record.filename)) return "filename";
    return nullptr;
}

}  // namespace checks
