// The other plug-ins that may give an archive's entries when the one that
// listed the archive fails on one: each plug-in that accepts the archive
// file, in catalogue order, with an entry table of its own (read once, when
// it is first needed), in which the entry is found by its name (path and
// file name; a record's position means something to its own plug-in only).
// Used on the operation's worker, which alone uses the catalogue meanwhile.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "plugin_selection.h"
#include "susie_plugin.h"
#include "unique_handle.h"

namespace core {

class ArchiveReaders {
public:
    // candidates: the archive file's; the plug-in that listed it has been
    // given by Next already (the first, or the preferred one), so that what
    // Next gives from here on are the others. Not owned; it outlives this.
    ArchiveReaders(PluginCandidates& candidates, std::string archivePath);
    ~ArchiveReaders();
    ArchiveReaders(const ArchiveReaders&) = delete;
    ArchiveReaders& operator=(const ArchiveReaders&) = delete;

    struct Reader {
        const PluginModule* plugin = nullptr;
        // Its own record of the entry.
        const susie::FileEntryRecord* record = nullptr;
    };
    // The next other plug-in from *cursor on (start at 0) whose table holds
    // an entry of the record's name, and its record; false when none is
    // left. Plug-ins whose tables do not hold it are passed over.
    bool Next(const susie::FileEntryRecord& record, size_t* cursor, Reader* reader);

private:
    struct Table;
    PluginCandidates& candidates_;
    std::string archivePath_;
    std::vector<std::unique_ptr<Table>> tables_;
    bool exhausted_ = false;
};

// The rule of PluginCandidates for one entry of an archive: attempt(plugin,
// record) (a SusieResult) with the plug-in that listed the archive and its
// record, then, when others is not null, with each other reader that has
// the entry and its own record, until one gives 0. 0, or the first
// failure's result; log says who was asked.
template <typename Attempt>
int TryEntryInTurn(const PluginModule& lister, const susie::FileEntryRecord& record, ArchiveReaders* others,
                   FallbackLog& log, Attempt attempt) {
    if (log.Note(lister, attempt(lister, record)) == 0) return 0;
    ArchiveReaders::Reader reader;
    for (size_t cursor = 0; others && others->Next(record, &cursor, &reader);) {
        if (log.Note(*reader.plugin, attempt(*reader.plugin, *reader.record)) == 0) return 0;
    }
    return log.AllFailed();
}

// The plug-ins for the entries of the archive the list page shows: the one
// that listed it first (the context keeps which), then the others that
// accept the file.
PluginCandidates ListedArchivePlugins(AppContext& context, const std::string& archive);

}  // namespace core
