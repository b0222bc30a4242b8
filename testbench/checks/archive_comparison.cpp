// GetArchiveInfo and GetFileInfo judged against the records of the other input mode.
#include "archive_comparison.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "entry_table.h"
#include "mbcs.h"
#include "unique_handle.h"

namespace checks {

// Judges an archive plug-in's table and its single-entry answers against expected records.
// CompareArchiveInfo takes the block the plug-in allocates and hands it, with its byte size, to
// CompareTables. CompareFileInfo walks the expected records, asks for each one through
// LookUpFileInfo and stops at the first failed call or difference. Whether a file name is shared
// is worked out once for the table before that walk, because it decides if an answer may belong to
// another entry. Both fill a Comparison, which the text functions at the end turn into words.
Comparison CompareArchiveInfo(const core::PluginModule& plugin, const PluginInput& input,
                              const susie::FileEntryRecord* expected, size_t count) {
    Comparison comparison;
    HLOCAL received = nullptr;
    int result = plugin.GetArchiveInfo(input.buffer, input.length, input.flag, &received);
    if (!received) {
        // Success without a table must become an error code here, or Matches() would be true with
        // nothing compared.
        comparison.result = result != susie::kSuccess ? result : susie::kBrokenData;
        return comparison;
    }
    base::UniqueLocal table(received);
    base::LocalLock<const void> records(table.get());
    // When the lock fails the size passed is 0, so no bytes are claimed behind the null pointer.
    comparison.difference = CompareTables(expected, count, records.get(), records ? LocalSize(table.get()) : 0);
    return comparison;
}

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedFileName(const susie::FileEntryRecord& record) {
    std::string name(core::FieldText(record.filename));
    for (char& c : name) c = FoldAscii(c);
    return name;
}

bool SameName(const susie::FileEntryRecord& a, const susie::FileEntryRecord& b) {
    return core::FieldText(a.path) == core::FieldText(b.path) &&
           core::FieldText(a.filename) == core::FieldText(b.filename);
}

}  // namespace

// Counts the folded names first and marks in a second pass, so no pairs are compared: A.TXT,
// b.txt, a.txt gives true, false, true.
std::vector<bool> SharedFileNames(const susie::FileEntryRecord* records, size_t count) {
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < count; ++i) ++seen[FoldedFileName(records[i])];
    std::vector<bool> shared(count);
    for (size_t i = 0; i < count; ++i) {
        // Folder records all have the empty file name and must not count as sharing it.
        shared[i] = core::FieldText(records[i].filename).size() > 0 && seen[FoldedFileName(records[i])] > 1;
    }
    return shared;
}

bool SharesFileName(const susie::FileEntryRecord* records, size_t count, size_t index) {
    if (index >= count) return false;
    const std::string_view name = core::FieldText(records[index].filename);
    if (name.empty()) return false;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view other = core::FieldText(records[i].filename);
        if (i != index && other.size() == name.size() &&
            std::equal(name.begin(), name.end(), other.begin(),
                       [](char a, char b) { return FoldAscii(a) == FoldAscii(b); })) {
            return true;
        }
    }
    return false;
}

FileInfoAnswer LookUpFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                              const susie::FileEntryRecord& entry, bool sharedName) {
    // Names are handed over NUL-terminated even when a field has no NUL.
    auto ask = [&](NameForm form, std::string name) {
        FileInfoAnswer answer;
        answer.form = form;
        answer.name = std::move(name);
        answer.result = plugin.GetFileInfo(input.buffer, input.length, answer.name.c_str(), input.flag, &answer.record);
        return answer;
    };
    const std::string fileName(core::FieldText(entry.filename));
    const std::string fullName = core::EntryName(entry);
    if (fileName.empty()) {
        FileInfoAnswer byPath = ask(NameForm::kPathAndName, fullName);
        byPath.because = ByPathBecause::kNoFileName;
        return byPath;
    }
    FileInfoAnswer byName = ask(NameForm::kFileName, fileName);
    // Without a shared name a differing record is not taken for another entry; it is returned and
    // shows up as a difference.
    const bool otherEntry = byName.result == susie::kSuccess && sharedName && !SameName(byName.record, entry);
    // A -1 means the function is not implemented, so asking again by another name would gain
    // nothing.
    const bool notFound = byName.result != susie::kSuccess && byName.result != susie::kNotImplemented;
    if (fullName == fileName || !(otherEntry || notFound)) return byName;
    FileInfoAnswer byPath = ask(NameForm::kPathAndName, fullName);
    // When the second question fails too, the first answer stands, and its code or record is what
    // gets reported.
    if (byPath.result != susie::kSuccess) return byName;
    byPath.because = otherEntry ? ByPathBecause::kFileNameFoundOther : ByPathBecause::kFileNameNotFound;
    return byPath;
}

Comparison CompareFileInfo(const core::PluginModule& plugin, const PluginInput& input,
                           const susie::FileEntryRecord* expected, size_t count) {
    Comparison comparison;
    const std::vector<bool> shared = SharedFileNames(expected, count);
    for (size_t i = 0; i < count; ++i) {
        const FileInfoAnswer answer = LookUpFileInfo(plugin, input, expected[i], shared[i]);
        if (answer.result != susie::kSuccess) {
            comparison.result = answer.result;
            comparison.failedEntry = core::RecordName(expected[i]);
            return comparison;
        }
        // Counted before the records are compared, so an entry that then differs is included.
        ++(answer.form == NameForm::kFileName ? comparison.byFileName : comparison.byPathAndName);
        comparison.difference = FirstDifference(expected[i], answer.record, i);
        if (comparison.difference) return comparison;
    }
    return comparison;
}

std::string NameFormsText(const Comparison& comparison) {
    return "found by file name: " + std::to_string(comparison.byFileName) +
           "; by path and file name: " + std::to_string(comparison.byPathAndName);
}

// Looks at difference only. A comparison ended by a failed call has none and would read as a
// match, so result has to be checked first.
std::string VerdictText(const Comparison& comparison, const char* expectedLabel, const char* actualLabel) {
    if (!comparison.difference) return "Match!";
    return "Not match!\n" + DescribeDifference(*comparison.difference, expectedLabel, actualLabel);
}

const char* UnterminatedField(const susie::FileEntryRecord& record) {
    // The search is bounded by the field's size; strlen would run on into the next field.
    if (!std::memchr(record.path, 0, sizeof record.path)) return "path";
    if (!std::memchr(record.filename, 0, sizeof record.filename)) return "filename";
    return nullptr;
}

}  // namespace checks
