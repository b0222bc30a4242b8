// The reasons the GetFile tests give in their failure list.
#include "getfile_failure_reason.h"

#include "entry_modes.h"
#include "mapped_file.h"
#include "result_message.h"

namespace testbench {

std::string ExplainGetFileFailure(const operations::ArchiveSource& source, const susie::FileEntryRecord& record) {
    // This must come before the fetch, which dereferences the plug-in.
    if (!source.plugin) return core::ResultText(susie::kUnsupportedFormat);
    checks::ArchiveInputs inputs;
    inputs.path = source.path;
    // The image is passed on just when it exists and has data; otherwise inputs.image keeps its
    // default and the fetch has the path alone to work with.
    if (source.image && source.image->Data()) {
        inputs.image = source.image->Data();
        inputs.imageSize = source.image->Length();
    }
    const checks::EntryFetch fetch = checks::FetchEntry(*source.plugin, inputs, record, source.mode);
    switch (fetch.problem) {
        // The repeated fetch worked, so the plug-in can deliver this entry and the original
        // failure is put down to writing the output.
        case checks::EntryFetch::kNone: return core::ResultText(susie::kWriteError);
        case checks::EntryFetch::kCallFailed: return core::ResultText(fetch.result);
        case checks::EntryFetch::kNoBlock: return "正常終了したがメモリーが返されない";
        case checks::EntryFetch::kUnlockable: return core::ResultText(susie::kMemoryError);
        case checks::EntryFetch::kBlockTooSmall: return "記録のサイズより小さいブロック";
        case checks::EntryFetch::kNotOneFile:
            // The count tells apart the two ways of not getting exactly one file: 0 means nothing
            // was written, anything else that there were several.
            return fetch.count == 0 ? "プラグインがファイルを書かない" : "プラグインが複数のファイルを書く";
        case checks::EntryFetch::kUnreadable: return "書かれたファイルが読めない";
        case checks::EntryFetch::kNoImage: return core::ResultText(susie::kReadError);
        case checks::EntryFetch::kPositionPastEnd: return "位置がアーカイブの外";
        case checks::EntryFetch::kNoScratchFolder: return core::ResultText(susie::kWriteError);
    }
    // Reached if problem holds none of the values listed. With no default label in the switch, a
    // compiler can warn when an enumerator is added and not handled.
    return core::ResultText(susie::kWriteError);
}

}  // namespace testbench
