// What the test bench's commands share about the row they act on: the
// selected row, the archive plug-in of the open archive, the row's record
// of the entry table, a folder row's full path, and the entry fetched to
// memory for the picture commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "plugin_module.h"
#include "prop_list.h"
#include "susie_plugin.h"
#include "unique_handle.h"

namespace testbench {

constexpr size_t kPathBuffer = 520;

// A result message of a command of the page: the code's text as caption,
// text as body (core::ShowResult). The one place where the test bench's
// commands raise it.
void ShowResultFor(CPropList& page, int code, const char* text);

// The first selected row in index order; -1 for none.
int SelectedRow(CPropList& page);

// The plug-in that accepts the current source path by file, when it is an
// archive plug-in; null otherwise.
core::PluginModule* ArchivePlugin(core::AppContext& context);

// The record of the entry table that the row stands for; false when the
// row's index lies outside the table.
bool RowRecord(CPropList& page, int row, susie::FileEntryRecord& record);

// The current source path, a backslash unless it is empty or ends in one,
// and the row's text, within 520 bytes; false when the row's text cannot be
// read or the path would not fit.
bool FolderRowPath(CPropList& page, int row, std::string& path);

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

    const char* Bytes() const { return m_bytes; }
    // The record's size, but never more than the block holds: a plug-in
    // whose block is shorter than it claims is not read past its end.
    uint32_t Size() const { return m_size; }

private:
    base::LockedBlock m_block;
    const char* m_bytes = nullptr;
    uint32_t m_size = 0;
};

// The plug-in for the entry's memory, by memory with the name (padded to
// 2048 bytes when shorter), when it is an image plug-in; null otherwise.
core::PluginModule* ImagePluginForMemory(core::AppContext& context, const char* name, const EntryMemory& memory);

// The plug-in for a file, by file at offset 0, when it is an image plug-in.
core::PluginModule* ImagePluginForFile(core::AppContext& context, const char* path);

}  // namespace testbench
