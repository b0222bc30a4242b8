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

    // The file name of the plug-in that listed the archive.
    const std::string& ListerName() const { return listerName_; }

private:
    struct Table;
    PluginCandidates& candidates_;
    std::string archivePath_;
    std::string listerName_;
    std::vector<std::unique_ptr<Table>> tables_;
    bool exhausted_ = false;
};

// The plug-ins for the entries of the archive the list page shows: the one
// that listed it first (the context keeps which), then the others that
// accept the file.
PluginCandidates ListedArchivePlugins(AppContext& context, const std::string& archive);

}  // namespace core
