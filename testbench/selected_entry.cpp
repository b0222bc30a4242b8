// The row, the archive plug-in, the record and the entry in memory, for the commands.
#include "selected_entry.h"

#include <algorithm>
#include <cstring>

#include "entry_table.h"
#include "plugin_selection.h"
#include "result_message.h"
#include "skip_progress.h"

namespace testbench {
namespace {

bool IsOfType(core::PluginModule* plugin, uint32_t type) { return plugin && plugin->Type() == type; }

}  // namespace

void ShowResultFor(CPropList& page, int code, const char* text) {
    core::ShowResult(page.Context()->OwnerWindow(), code, text);
}

int SelectedRow(CPropList& page) { return page.List().GetFirstSelected(); }

core::PluginModule* ArchivePlugin(core::AppContext& context) {
    core::PluginModule* plugin = core::SelectForFile(context.catalogue, context.CurrentPath(), 0);
    return IsOfType(plugin, susie::kTypeArchive) ? plugin : nullptr;
}

bool RowRecord(CPropList& page, int row, susie::FileEntryRecord& record) {
    core::EntryTableView table(page.Context()->EntryTable());
    const susie::FileEntryRecord* found = table.At(static_cast<size_t>(page.RowItemData(row)));
    if (!found) return false;
    record = *found;
    return true;
}

bool FolderRowPath(CPropList& page, int row, std::string& path) {
    std::string text = page.List().GetItemText(row, 0);
    if (text.empty()) return false;
    path = std::string(page.Context()->CurrentPath()).substr(0, kPathBuffer - 1);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += text;
    return path.size() < kPathBuffer;
}

int EntryMemory::Fetch(const core::PluginModule& plugin, const char* archive, const susie::FileEntryRecord& record) {
    HLOCAL received = nullptr;
    int result = plugin.GetFile(archive, static_cast<long>(record.position), reinterpret_cast<char*>(&received),
                                susie::kOutputMemory, core::SkipProgress, 0);
    m_block.reset(received);
    if (result != susie::kSuccess) return result;
    if (!received) return susie::kMemoryError;
    m_bytes = m_block.data();
    if (!m_bytes) return susie::kMemoryError;
    m_size = static_cast<uint32_t>(std::min<size_t>(record.filesize, m_block.size()));
    return susie::kSuccess;
}

core::PluginModule* ImagePluginForMemory(core::AppContext& context, const char* name, const EntryMemory& memory) {
    core::PluginModule* plugin = core::SelectForImage(context.catalogue, name, memory.Bytes(), memory.Size());
    return IsOfType(plugin, susie::kTypeImage) ? plugin : nullptr;
}

core::PluginModule* ImagePluginForFile(core::AppContext& context, const char* path) {
    core::PluginModule* plugin = core::SelectForFile(context.catalogue, path, 0);
    return IsOfType(plugin, susie::kTypeImage) ? plugin : nullptr;
}

}  // namespace testbench
