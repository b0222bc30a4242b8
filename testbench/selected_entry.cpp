// The row, the archive plug-in, the record and the entry in memory, for the commands.
#include "selected_entry.h"

#include <algorithm>
#include <cstring>

#include "archive_readers.h"
#include "entry_table.h"
#include "plugin_selection.h"
#include "result_message.h"
#include "skip_progress.h"

namespace testbench {
namespace {

// Accepts null, so the functions below can pass on what a selection returned without a check of
// their own.
bool IsOfType(core::PluginModule* plugin, uint32_t type) { return plugin && plugin->Type() == type; }

}  // namespace

void ShowResultFor(const core::AppContext& context, int code, const char* text) {
    core::ShowResult(context.OwnerWindow(), code, text);
}

// The view decides which list counts: indices for an archive, paths for a folder. The other list
// is not looked at.
bool HasFirstRow(const core::Selection& selection) {
    return !(selection.archiveView ? selection.indices.empty() : selection.paths.empty());
}

core::PluginModule* ArchivePlugin(core::AppContext& context) {
    // The plug-in under test is the one whose table the list shows.
    core::PluginModule* plugin = core::ListedArchivePlugins(context, context.CurrentPath()).Next();
    // A plug-in of another type is turned into null as well, which leaves callers one failure to
    // test for.
    return IsOfType(plugin, susie::kTypeArchive) ? plugin : nullptr;
}

bool FirstRowRecord(const core::AppContext& context, const core::Selection& selection,
                    susie::FileEntryRecord& record) {
    if (selection.indices.empty()) return false;
    core::EntryTableView table(context.EntryTable());
    const susie::FileEntryRecord* found = table.At(selection.indices.front());
    if (!found) return false;
    // Copied out, so the caller's record does not depend on the table once the view is gone. On
    // failure record is left untouched.
    record = *found;
    return true;
}

bool FirstRowPath(const core::Selection& selection, std::string& path) {
    // An empty first path counts as no row, and path then keeps what the caller had in it.
    if (selection.paths.empty() || selection.paths.front().empty()) return false;
    path = selection.paths.front();
    return true;
}

int EntryMemory::Fetch(const core::PluginModule& plugin, const char* archive, const susie::FileEntryRecord& record) {
    HLOCAL received = nullptr;
    // With memory output the destination argument is not a path but the address of the handle the
    // plug-in fills, hence the cast.
    int result = plugin.GetFile(archive, static_cast<long>(record.position), reinterpret_cast<char*>(&received),
                                susie::kOutputMemory, core::SkipProgress, 0);
    // The block is taken over before the result is tested, so it has an owner even when the
    // plug-in reports an error.
    block_.reset(received);
    if (result != susie::kSuccess) return result;
    if (!received) return susie::kMemoryError;
    bytes_ = block_.data();
    if (!bytes_) return susie::kMemoryError;
    // The smaller size wins: a record of 1000 bytes in a block of 1008 gives 1000, in a block of
    // 600 it gives 600. Readers of Bytes and Size thus stay inside the block.
    size_ = static_cast<uint32_t>(std::min<size_t>(record.filesize, block_.size()));
    return susie::kSuccess;
}

// Needs a successful Fetch first, since the choice is made from the entry's bytes as well as its
// name.
core::PluginModule* ImagePluginForMemory(core::AppContext& context, const char* name, const EntryMemory& memory) {
    core::PluginModule* plugin = core::SelectForImage(context.Catalogue(), name, memory.Bytes(), memory.Size());
    return IsOfType(plugin, susie::kTypeImage) ? plugin : nullptr;
}

// The counterpart for a file on disk: the choice is made from the path, and null again means that
// no image plug-in was found.
core::PluginModule* ImagePluginForFile(core::AppContext& context, const char* path) {
    core::PluginModule* plugin = core::SelectForFile(context.Catalogue(), path, 0);
    return IsOfType(plugin, susie::kTypeImage) ? plugin : nullptr;
}

}  // namespace testbench
