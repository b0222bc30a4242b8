/*
 * Asks a plug-in the same question through its narrow and its wide export and adds a finding on
 * whether the two answers agree. CompareWideCalls widens the path and branches on the plug-in's
 * type: an archive plug-in has its two tables compared record by record, any other its picture
 * record and picture blocks. A comparison runs only when WideExports has the bit for its call, so
 * an export the plug-in lacks leaves no finding.
 */
#include "wide_calls.h"

#include <cstring>
#include <cwchar>

#include "entry_table.h"
#include "mbcs.h"
#include "skip_progress.h"
#include "unique_handle.h"
#include "wide_names.h"

namespace checks {
namespace {

// The array reference carries the field's length N, so a field filled to its last character
// without a NUL is still read only to its end.
template <size_t N>
std::wstring WideField(const WCHAR (&field)[N]) {
    return std::wstring(field, wcsnlen(field, N));
}

// Results are compared first, and the tables are read only when both calls succeeded; equal error
// codes count as agreement.
void CompareArchive(const core::PluginModule& plugin, const std::string& path, const std::wstring& wide,
                    Findings& findings) {
    Finding finding{"GetArchiveInfoW agrees with GetArchiveInfo", true, "", true};
    HLOCAL narrowTable = nullptr, wideTable = nullptr;
    const int narrowResult = plugin.GetArchiveInfo(path.c_str(), 0, 0, &narrowTable);
    const int wideResult = plugin.GetArchiveInfoW(wide.c_str(), 0, 0, &wideTable);
    // Both handles get their owners before the results are looked at, so a table returned beside
    // an error code is released too.
    base::UniqueLocal keptNarrow(narrowTable), keptWide(wideTable);
    if (narrowResult != wideResult) {
        finding.ok = false;
        finding.detail = "results " + std::to_string(narrowResult) + " and " + std::to_string(wideResult);
    } else if (narrowResult == susie::kSuccess) {
        core::EntryTableView narrow(narrowTable);
        base::LocalBytes wideBytes(wideTable);
        std::vector<susie::FileEntryRecordW> records;
        // Only whole records that fit in the block are read: a block of two and a half records
        // gives a capacity of 2, and no block gives 0. A table without an end record therefore
        // stops at the block's end.
        const size_t capacity = wideBytes ? wideBytes.size() / sizeof(susie::FileEntryRecordW) : 0;
        for (size_t i = 0; i < capacity; ++i) {
            susie::FileEntryRecordW record;
            std::memcpy(&record, wideBytes.data() + i * sizeof record, sizeof record);
            // A record whose method starts with a zero byte ends the table and is not counted.
            if (record.method[0] == 0) break;
            records.push_back(record);
        }
        if (records.size() != narrow.Count()) {
            finding.ok = false;
            finding.detail = std::to_string(narrow.Count()) + " and " + std::to_string(records.size()) + " records";
        }
        // The test of finding.ok skips the loop when the counts differ, which keeps narrow[i]
        // within its table, and ends it at the first differing record, the one the detail names.
        for (size_t i = 0; finding.ok && i < records.size(); ++i) {
            const susie::FileEntryRecord& a = narrow[i];
            const susie::FileEntryRecordW& w = records[i];
            const susie::FileEntryRecord asNarrow = core::NarrowRecord(w);
            // The method is compared over its whole field, bytes after a NUL included.
            const bool sameNumbers = std::memcmp(a.method, w.method, sizeof a.method) == 0 && a.position == w.position &&
                                     a.compsize == w.compsize && a.filesize == w.filesize &&
                                     a.timestamp == w.timestamp && a.crc == w.crc;
            const std::wstring wideName = WideField(w.path) + WideField(w.filename);
            // A wide name the code page cannot hold has no exact narrow form, so its names are not
            // compared; the record's numbers still are.
            const bool sameName = !core::CodePageHolds(wideName) || core::RecordName(a) == core::RecordName(asNarrow);
            if (!sameNumbers || !sameName) {
                finding.ok = false;
                finding.detail = "record " + std::to_string(i) + " (" + core::RecordName(a) + "): " +
                                 (sameNumbers ? "the names differ: " + core::RecordName(asNarrow) : "the numbers differ");
            }
        }
    }
    if (finding.ok) finding.detail = "the same records";
    findings.push_back(finding);
}

void ComparePicture(const core::PluginModule& plugin, const std::string& path, const std::wstring& wide,
                    Findings& findings) {
    if (plugin.WideExports() & susie::kWideGetPictureInfo) {
        Finding finding{"GetPictureInfoW agrees with GetPictureInfo", true, "", true};
        // Both records start zeroed, so fields that neither call fills compare equal.
        susie::PictureInfoRecord a{}, w{};
        const int narrowResult = plugin.GetPictureInfo(path.c_str(), 0, 0, &a);
        const int wideResult = plugin.GetPictureInfoW(wide.c_str(), 0, 0, &w);
        if (a.hInfo) LocalFree(a.hInfo);
        if (w.hInfo) LocalFree(w.hInfo);
        // The comparison ends with colorDepth and leaves out hInfo: each call returns a handle of
        // its own, which would differ even between equal records.
        finding.ok = narrowResult == wideResult &&
                     std::memcmp(&a, &w, offsetof(susie::PictureInfoRecord, colorDepth) + sizeof a.colorDepth) == 0;
        finding.detail = finding.ok ? "the same record" : "results or records differ";
        findings.push_back(finding);
    }
    if (plugin.WideExports() & susie::kWideGetPicture) {
        Finding finding{"GetPictureW agrees with GetPicture", true, "", true};
        HLOCAL aInfo = nullptr, aBits = nullptr, wInfo = nullptr, wBits = nullptr;
        const int narrowResult = plugin.GetPicture(path.c_str(), 0, 0, &aInfo, &aBits, core::SkipProgress, 0);
        const int wideResult = plugin.GetPictureW(wide.c_str(), 0, 0, &wInfo, &wBits, core::SkipProgress, 0);
        base::UniqueLocal keep[] = {base::UniqueLocal(aInfo), base::UniqueLocal(aBits), base::UniqueLocal(wInfo),
                                    base::UniqueLocal(wBits)};
        // Two absent blocks are the same and one absent block is a difference; otherwise the sizes
        // must match before the bytes are compared, which keeps memcmp within both blocks.
        auto same = [](HLOCAL x, HLOCAL y) {
            base::LocalBytes a(x), b(y);
            return (!a && !b) || (a && b && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0);
        };
        finding.ok = narrowResult == wideResult && same(aInfo, wInfo) && same(aBits, wBits);
        finding.detail = finding.ok ? "the same blocks" : "results or blocks differ";
        findings.push_back(finding);
    }
}

}  // namespace

void CompareWideCalls(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    const std::wstring wide = core::ToWide(path.c_str());
    // Without a wide path there is nothing to give the wide calls, so no finding is added.
    if (wide.empty()) return;
    if (plugin.Type() == susie::kTypeArchive) {
        if (plugin.WideExports() & susie::kWideGetArchiveInfo) CompareArchive(plugin, path, wide, findings);
    } else {
        ComparePicture(plugin, path, wide, findings);
    }
}

}  // namespace checks
