// "画像に変換(&C)" without its windows: the selected pictures of the open
// archive, or the selected picture files of a folder listing, decoded by
// their image plug-ins and written by the codec library as the setting
// OutImageType says, below the output folder. Run on the progress
// operation's worker; what happened comes back as the outcome. The codec
// library must be bound (checked before the run starts).
#pragma once

#include "app_context.h"
#include "outcome.h"
#include "progress.h"
#include "selection.h"

namespace operations {

inline constexpr char kConvertComplaint[] = "変換できない";

// Archive view: the selection's records of the context's entry table.
// Entries that are no pictures are passed over; those that cannot be had,
// decoded or written are listed.
Outcome ConvertSelectedEntries(core::AppContext& context, const core::Selection& selection, Progress& progress);

// Folder view: each of the selection's files that is no picture, or cannot
// be decoded or written, is told in a box of its own with its path as
// caption.
Outcome ConvertSelectedFiles(core::AppContext& context, const core::Selection& selection, Progress& progress);

// One or the other, by the selection's view.
Outcome ConvertSelection(core::AppContext& context, const core::Selection& selection, Progress& progress);

}  // namespace operations
