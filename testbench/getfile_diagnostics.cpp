// The reasons the GetFile tests give in their failure list, and the names
// the plug-in wrote files under.
#include "getfile_diagnostics.h"

#include "entry_modes.h"
#include "entry_table.h"
#include "mapped_file.h"
#include "result_message.h"

namespace testbench {
namespace {

// An empty string means there is nothing to report: the plug-in used the record's own file name.
// Any other place, a different name or a folder, gives the line with both names.
std::string DescribeWrittenFile(const susie::FileEntryRecord& record, const std::string& written) {
    if (checks::PlaceOfWrittenFile(record, written) == checks::WrittenPlace::kFileName) return "";
    return written + " → " + core::EntryName(record);
}

}  // namespace

std::string ExplainGetFileFailure(const operations::ArchiveSource& source, const susie::FileEntryRecord& record) {
    if (!source.plugin) return core::ResultText(susie::kUnsupportedFormat);
    checks::ArchiveInputs inputs;
    inputs.path = source.path;
    // Without image data the inputs keep their defaults and the path alone describes the archive.
    if (source.image && source.image->Data()) {
        inputs.image = source.image->Data();
        inputs.imageSize = source.image->Length();
    }
    // The fetch uses the mode of the failed extraction, as another mode could succeed or fail for
    // a different reason.
    const checks::EntryFetch fetch = checks::FetchEntry(*source.plugin, inputs, record, source.mode);
    switch (fetch.problem) {
        case checks::EntryFetch::kNone: return core::ResultText(susie::kWriteError);
        case checks::EntryFetch::kCallFailed: return core::ResultText(fetch.result);
        case checks::EntryFetch::kNoBlock: return "正常終了したがメモリーが返されない";
        case checks::EntryFetch::kUnlockable: return core::ResultText(susie::kMemoryError);
        case checks::EntryFetch::kBlockTooSmall: return "記録のサイズより小さいブロック";
        case checks::EntryFetch::kNotOneFile:
            // This problem covers both none and several files, so the count picks the text: 0
            // gives the first, 2 the second.
            return fetch.count == 0 ? "プラグインがファイルを書かない" : "プラグインが複数のファイルを書く";
        case checks::EntryFetch::kUnreadable: return "書かれたファイルが読めない";
        case checks::EntryFetch::kNoImage: return core::ResultText(susie::kReadError);
        case checks::EntryFetch::kPositionPastEnd: return "位置がアーカイブの外";
        case checks::EntryFetch::kNoScratchFolder: return core::ResultText(susie::kWriteError);
    }
    // Reached only by a value without a case above; a new enumerator left out of the switch would
    // be reported as a write error.
    return core::ResultText(susie::kWriteError);
}

const operations::EntryDiagnostics& GetFileDiagnostics() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const operations::EntryDiagnostics diagnostics{ExplainGetFileFailure, DescribeWrittenFile, "GetFile",
                                                          "プラグインが書いた名前 → 移したレコードの名前:"};
    return diagnostics;
}

}  // namespace testbench
