// The extraction of a whole archive file into a folder, every entry in its
// sub-folder, below a folder named after the archive when the setting
// "アーカイブ名でフォルダを作成" is on. By the batch settings, pictures are
// converted to the output type ("変換しない" copies them), archives inside
// are extracted in turn into the folder of their entry
// ("アーカイブ内アーカイブも展開"), and with "画像ファイルのみ展開" only pictures
// (and what nested archives yield) come out. Used for the archives selected
// in a folder listing and by the batch conversions.
#pragma once

#include <string>

#include "app_context.h"
#include "failure_list.h"
#include "picture_writer.h"
#include "plugin_module.h"
#include "plugin_selection.h"
#include "progress.h"

namespace operations {

struct ArchiveExtractionResult {
    // 0 once the entry table was read (whatever became of single entries,
    // also after a cancel); 9 when the folder named after the archive
    // cannot be created; otherwise GetArchiveInfo's result.
    int result = 0;
    // Not empty when nothing more can be written: why (the run stops).
    std::string stopText;
    bool cancelled = false;
    // The nested archives that were read, at every depth: each was taken
    // as an item, and so were its entries.
    size_t nestedArchives = 0;
    // Listed with a table of no entries, since no plug-in gave one with
    // entries: perhaps no archive at all, but a picture that an archive
    // plug-in claimed.
    bool nothingListed = false;
};

// Archives nested deeper than this are not extracted (an archive that holds
// itself would otherwise go on until the disk is full); each such entry
// goes on the failure list.
constexpr int kDeepestNesting = 16;

// destination: the output folder (it exists). Entries that fail go on
// failures as "archive name: entry name" (nested: "archive name: entry
// name: entry name"), the archive named listedAs, by default by its file
// name; pictures are written through pictures. more: the plug-ins that
// accept the archive after plugin (its candidates, plugin the last they
// gave), asked when plugin cannot list it and for the entries it fails on;
// null: plugin alone. Entries inside are told apart and read the same way,
// each plug-in that accepts one in turn; one that no plug-in takes from
// memory is offered once more by file, through a copy named after it.
ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       core::PluginCandidates* more, Progress& progress, FailureList& failures,
                                       PictureWriter& pictures, const std::string& listedAs = "");
// The same with a picture writer of its own, finished before it returns.
ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       core::PluginCandidates* more, Progress& progress, FailureList& failures);

// The folder named after an archive file (its name without the
// extension) below base, which ends with a separator; created when it does
// not exist. False when it cannot be made or its name is no plain name.
bool CreateArchiveFolder(const std::string& base, const char* archivePath, std::string& folder);

// The text on the failure list for a nested archive that is not extracted
// since it lies too deep.
inline constexpr char kTooDeepNote[] = " (入れ子が深すぎるため展開しません)";

}  // namespace operations
