// What the test bench's commands share about the row they act on: the
// archive plug-in of the open archive, the row's record of the entry
// table, a folder row's full path, and the entry fetched to memory for the
// picture commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "app_context.h"
#include "plugin_module.h"
#include "selection.h"
#include "susie_plugin.h"
#include "unique_handle.h"

namespace testbench {

// A result message of a command of the page: the code's text as caption,
// text as body (core::ShowResult), owned by the main window. The one place
// where the test bench's commands raise it.
void ShowResultFor(const core::AppContext& context, int code, const char* text);

// Whether the selection has a first row: its index or its path (which may
// be empty, for a row whose path cannot be had).
bool HasFirstRow(const core::Selection& selection);

// The plug-in that accepts the current source path by file, when it is an
// archive plug-in; null otherwise.
core::PluginModule* ArchivePlugin(core::AppContext& context);

// The record of the entry table that the selection's first row stands for;
// false when its index lies outside the table.
bool FirstRowRecord(const core::AppContext& context, const core::Selection& selection,
                    susie::FileEntryRecord& record);

// A folder view's first row as a path; false when the row has none.
bool FirstRowPath(const core::Selection& selection, std::string& path);

// An entry's bytes in memory, as GetFile returned them.
class EntryMemory {
public:
    EntryMemory() = default;
    EntryMemory(const EntryMemory&) = delete;
    EntryMemory& operator=(const EntryMemory&) = delete;

    // GetFile with file input and memory output; the plug-in's code, or
    // its code when it gave no block (5 when the block cannot be locked).
    // An entry of no bytes is an empty run at a valid address.
    int Fetch(const core::PluginModule& plugin, const char* archive, const susie::FileEntryRecord& record);

    const char* Bytes() const { return bytes_; }
    // The record's size, but never more than the block holds: a plug-in
    // whose block is shorter than it claims is not read past its end.
    uint32_t Size() const { return size_; }

private:
    base::LockedBlock block_;
    const char* bytes_ = nullptr;
    uint32_t size_ = 0;
};

// The plug-in for the entry's memory, by memory with the name (padded to
// 2048 bytes when shorter), when it is an image plug-in; null otherwise.
core::PluginModule* ImagePluginForMemory(core::AppContext& context, const char* name, const EntryMemory& memory);

// The plug-in for a file, by file at offset 0, when it is an image plug-in.
core::PluginModule* ImagePluginForFile(core::AppContext& context, const char* path);

}  // namespace testbench
