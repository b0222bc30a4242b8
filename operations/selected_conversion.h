// "画像に変換(&C)" without its windows: the selected pictures of the open
// archive, or the selected picture files of a folder listing, decoded by
// their image plug-ins and written by the codec library as the setting
// OutImageType says, below the output folder. Run on the progress
// operation's worker; messages go through core::ShowMessageBox, owned by
// owner (the list page). The codec library must be bound (checked before
// the run starts).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app_context.h"
#include "progress.h"

namespace operations {

inline constexpr char kConvertComplaint[] = "変換できない";

// Archive view: the records at these indices of the context's entry table.
// Entries that are no pictures are passed over; those that cannot be had,
// decoded or written are listed at the end.
void ConvertSelectedEntries(core::AppContext& context, const std::vector<size_t>& indices, HWND owner,
                            Progress& progress);

// Folder view: each file that is no picture, or cannot be decoded or
// written, is told at once in a box with its path as caption.
void ConvertSelectedFiles(core::AppContext& context, const std::vector<std::string>& paths, HWND owner,
                          Progress& progress);

}  // namespace operations
