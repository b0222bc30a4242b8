// The two batch conversions of the "一括変換(&C)" menu without their windows:
// one archive file extracted whole ("アーカイブ(&F)"), and every archive and
// picture of a folder tree ("フォルダ(&D)"), by the batch settings. What
// could not be fetched, decoded, written or extracted is listed at the end.
// Run on the progress operation's worker; messages go through
// core::ShowMessageBox, owned by owner. The codec library's presence is
// checked before the run starts (NeedsCodec).
#pragma once

#include <windows.h>

#include <string>

#include "app_context.h"
#include "progress.h"

namespace operations {

inline constexpr char kUnsupportedArchive[] = "未対応のアーカイブ";

// How a run ended, for a caller that tells it otherwise than by the boxes
// (the exit code of a batch run from the command line).
enum class BatchOutcome {
    kDone,        // every item it took was written
    kSomeFailed,  // some were; others failed, or the run stopped or was cancelled on the way
    kNothingDone, // none was: refused before the first item (no plug-in, no output folder,
                  // nothing to convert), or every item failed
};

// The archive file at path, whole, below the output folder (with output to
// the same place: the archive's own folder).
BatchOutcome ConvertArchiveFile(core::AppContext& context, const std::string& path, HWND owner,
                                Progress& progress);

// Every file of folder that a plug-in accepts: archives extracted whole,
// pictures converted; with "サブフォルダも展開" the sub-folders too, their
// names mirrored below the output folder (with output to the same place:
// beside each source). Files that no plug-in accepts are left alone and
// not counted.
BatchOutcome ConvertFolderTree(core::AppContext& context, const std::string& folder, HWND owner,
                               Progress& progress);

// Whether a batch conversion with these settings may write pictures
// through the codec library: always for a folder tree, whose pictures are
// written as BMP with "変換しない"; for an archive unless "変換しない".
bool NeedsCodec(const core::AppContext& context, bool folderTree);

}  // namespace operations
