/*
 * Looks an entry up by name in one plug-in's table after another, reading a further table only
 * when those already held give no match. The tables are kept and serve every later search, while
 * the caller's cursor marks how far its own search has come.
 */
#include "archive_readers.h"

#include "entry_table.h"
#include "mbcs.h"

namespace core {

struct ArchiveReaders::Table {
    const PluginModule* plugin = nullptr;
    // Declared before view, so it is destroyed after it: the view unlocks the block while the
    // block still exists.
    base::UniqueLocal block;
    std::unique_ptr<EntryTableView> view;
    // By EntryName; the first record of a name.
    std::map<std::string, size_t> byName;
};

ArchiveReaders::ArchiveReaders(PluginCandidates& candidates, std::string archivePath)
    : candidates_(candidates), archivePath_(std::move(archivePath)) {}

ArchiveReaders::~ArchiveReaders() = default;

bool ArchiveReaders::Next(const susie::FileEntryRecord& record, size_t* cursor, Reader* reader) {
    const std::string name = EntryName(record);
    while (true) {
        while (*cursor < tables_.size()) {
            const Table& table = *tables_[(*cursor)++];
            auto found = table.byName.find(name);
            if (found == table.byName.end()) continue;
            reader->plugin = table.plugin;
            reader->record = &(*table.view)[found->second];
            return true;
        }
        if (exhausted_) return false;
        PluginModule* plugin = candidates_.Next();
        if (!plugin) {
            exhausted_ = true;
            return false;
        }
        auto table = std::make_unique<Table>();
        table->plugin = plugin;
        if (plugin->Type() == susie::kTypeArchive) {
            HLOCAL block = nullptr;
            plugin->GetArchiveInfo(archivePath_.c_str(), 0, 0, &block);
            table->block.reset(block);
            table->view = std::make_unique<EntryTableView>(block);
            for (size_t i = 0; i < table->view->Count(); ++i) table->byName.emplace(EntryName((*table->view)[i]), i);
        }
        // Kept even when empty, as for a plug-in of another type. The outer loop then searches it:
        // with two tables held and *cursor at 2, the push makes the size 3 and index 2 is read
        // next.
        tables_.push_back(std::move(table));
    }
}

PluginCandidates ListedArchivePlugins(AppContext& context, const std::string& archive) {
    PluginCandidates candidates = PluginCandidates::OfFile(context.Catalogue(), archive.c_str(), 0);
    if (!context.EntryTablePlugin().empty()) candidates.PreferFirst(context.Catalogue().Find(context.EntryTablePlugin()));
    return candidates;
}

}  // namespace core
