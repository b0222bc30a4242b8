// The two batch conversions of the "一括変換(&C)" menu without their windows:
// one archive file extracted whole ("アーカイブ(&F)"), and every archive and
// picture of a folder tree ("フォルダ(&D)"), by the batch settings. What
// could not be fetched, decoded, written or extracted is listed at the end.
// Run on the progress operation's worker; what happened comes back as the
// outcome. The codec library's presence is checked before the run starts
// (NeedsCodec).
#pragma once

#include <string>

#include "app_context.h"
#include "outcome.h"
#include "progress.h"

namespace operations {

inline constexpr char kUnsupportedArchive[] = "未対応のアーカイブ";

// The archive file at path, whole, below the output folder (with output to
// the same place: the archive's own folder).
// The outcome's summary says how the run ended.
Outcome ConvertArchiveFile(core::AppContext& context, const std::string& path, Progress& progress);

// Every file of folder that a plug-in accepts: archives extracted whole,
// pictures converted; with "サブフォルダも展開" the sub-folders too, their
// names mirrored below the output folder (with output to the same place:
// beside each source). Files that no plug-in accepts are left alone and
// not counted.
// The outcome's summary says how the run ended.
Outcome ConvertFolderTree(core::AppContext& context, const std::string& folder, Progress& progress);

// Whether a batch conversion with these settings may write pictures
// through the codec library: always for a folder tree, whose pictures are
// written as BMP with "変換しない"; for an archive unless "変換しない".
bool NeedsCodec(const core::AppContext& context, bool folderTree);

}  // namespace operations
