// What an archive plug-in returns with one kind of input, compared with the
// records it returned with the other: its table (GetArchiveInfo) and each
// entry's record (GetFileInfo). The menu commands and the console checker
// both judge with these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
    // GetFileInfo: the entries the plug-in answered by their file name
    // alone, and those it answered only by their path and file name.
    size_t byFileName = 0, byPathAndName = 0;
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

// The name an entry was asked for by: its file name alone, as the
// interface has it, or its path and file name, as many plug-ins keep their
// entries.
enum class NameForm { kFileName, kPathAndName };

// Why an entry was asked for by its path: it has no file name (a folder),
// or its file name alone found nothing, or found another entry.
enum class ByPathBecause { kNotByPath, kNoFileName, kFileNameNotFound, kFileNameFoundOther };

struct FileInfoAnswer {
    int result = susie::kSuccess;  // the plug-in's code for the name asked
    NameForm form = NameForm::kFileName;
    ByPathBecause because = ByPathBecause::kNotByPath;
    std::string name;  // the name asked, as handed over
    susie::FileEntryRecord record = {};  // as the plug-in filled it, from zeros
};

// GetFileInfo for one entry of a table: by its file name; by its path and
// file name as well when that answers with a failure other than -1, or,
// when another entry of the table has the same file name (sharedName), with
// an entry of another path or name. The answer to the path and file name
// when it gave one, else that to the file name. An entry without a file
// name (a folder) is asked for by its path alone.
FileInfoAnswer LookUpFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                              const susie::FileEntryRecord& entry, bool sharedName);

// For each record, whether another record of the table has the same file
// name (ASCII letters compared without regard to case, as plug-ins may).
std::vector<bool> SharedFileNames(const susie::FileEntryRecord* records, size_t count);
// The same for one record of the table.
bool SharesFileName(const susie::FileEntryRecord* records, size_t count, size_t index);

// LookUpFileInfo with the input for every expected record (its texts read
// within their fields), compared with it; the first failure or difference
// ends the walk. Counts the forms that answered.
Comparison CompareFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                           const susie::FileEntryRecord* expected, size_t count);

// "found by file name: 2; by path and file name: 1", for the console.
std::string NameFormsText(const Comparison& comparison);

// "Match!", or "Not match!" and below it the first difference. The labels
// name the two sides of the difference.
std::string VerdictText(const Comparison& comparison, const char* expectedLabel, const char* actualLabel);

// The first text field of the record that has no NUL within it ("path" or
// "filename"; the method may fill its 8 bytes); null when both have one.
const char* UnterminatedField(const susie::FileEntryRecord& record);

}  // namespace checks
