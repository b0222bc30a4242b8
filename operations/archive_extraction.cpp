// The extraction of a whole archive file into a folder (see the header).
#include "archive_extraction.h"

#include <memory>

#include "entry_table.h"
#include "entry_writer.h"
#include "mbcs.h"
#include "plugin_selection.h"
#include "unique_handle.h"
#include "work_copies.h"

namespace operations {
namespace {

uint32_t TypeOf(const core::PluginModule* plugin) { return plugin && plugin->IsLoaded() ? plugin->Type() : 0; }

class ArchiveExtractor {
public:
    ArchiveExtractor(core::AppContext& context, Progress& progress, FailureList& failures, PictureWriter& pictures)
        : context_(context), progress_(progress), failures_(failures), pictures_(pictures) {}

    // shownName: the archive's name as the user knows it (a nested copy's
    // own file name means nothing); prefix goes before the names of its
    // entries on the failure list.
    ArchiveExtractionResult Extract(const std::string& destination, const std::string& archivePath,
                                    const std::string& shownName, const core::PluginModule& plugin, int depth,
                                    const std::string& prefix);

private:
    // Whether an entry's bytes must be looked at to tell what it is.
    bool NeedsKind() const {
        const core::Settings& settings = context_.Settings();
        return settings.extractNestedArchives || settings.OutImageType != 3 || settings.extractImagesOnly;
    }
    // The checked path of the record below base, its folder made; false
    // (and the entry on the failure list) when it cannot be had.
    bool Destination(const susie::FileEntryRecord& record, const std::string& base, const std::string& prefix,
                     std::string& destination);
    // False when the run stops (outcome says why).
    bool ExtractNested(const susie::FileEntryRecord& record, const std::string& base, std::unique_ptr<FetchedEntry> entry,
                       const core::PluginModule& plugin, int depth, const std::string& prefix,
                       ArchiveExtractionResult& outcome);

    core::AppContext& context_;
    Progress& progress_;
    FailureList& failures_;
    PictureWriter& pictures_;
};

bool ArchiveExtractor::Destination(const susie::FileEntryRecord& record, const std::string& base,
                                   const std::string& prefix, std::string& destination) {
    if (core::JoinEntryPath(base, core::FieldText(record.path), core::FieldText(record.filename), destination) !=
        core::JoinResult::kJoined) {
        failures_.Add(prefix + core::RecordName(record));
        return false;
    }
    std::string folder = core::FolderOf(destination);
    if (folder != base && !core::CreateFolderTree(folder, true)) {
        failures_.Add(prefix + core::RecordName(record));
        return false;
    }
    return true;
}

bool ArchiveExtractor::ExtractNested(const susie::FileEntryRecord& record, const std::string& base,
                                     std::unique_ptr<FetchedEntry> entry, const core::PluginModule& plugin,
                                     int depth, const std::string& prefix, ArchiveExtractionResult& outcome) {
    std::string name = prefix + core::RecordName(record);
    if (depth >= kDeepestNesting) {
        failures_.Add(name + kTooDeepNote);
        return true;
    }
    std::string destination;
    if (!Destination(record, base, prefix, destination)) return true;
    std::string fileName(core::FieldText(record.filename));
    // The archive plug-in reads the nested archive by name: a copy in a
    // folder of its own, under the entry's (checked) name, gone with this level.
    browser::WorkCopies copy;
    const std::string copyPath =
        copy.Make(context_.WorkFolder(), fileName, entry->bytes, static_cast<DWORD>(entry->size));
    if (copyPath.empty()) {
        failures_.Add(name);
        return true;
    }
    entry.reset();  // the copy holds the bytes now; a deep nesting holds one level's at a time
    ArchiveExtractionResult inner =
        Extract(core::FolderOf(destination), copyPath, fileName, plugin, depth + 1, name + ": ");
    if (inner.result != susie::kSuccess) {
        failures_.Add(name);
    } else {
        outcome.nestedArchives += 1 + inner.nestedArchives;
    }
    if (!inner.stopText.empty() || inner.cancelled) {
        outcome.stopText = inner.stopText;
        outcome.cancelled = inner.cancelled;
        return false;
    }
    return true;
}

ArchiveExtractionResult ArchiveExtractor::Extract(const std::string& destination, const std::string& archivePath,
                                                  const std::string& shownName, const core::PluginModule& plugin,
                                                  int depth, const std::string& prefix) {
    ArchiveExtractionResult outcome;
    std::string base = destination;
    core::AddPathSeparator(base);
    if (context_.Settings().createArchiveFolder && !CreateArchiveFolder(base, shownName.c_str(), base)) {
        outcome.result = susie::kWriteError;
        return outcome;
    }

    HLOCAL table = nullptr;
    int result = plugin.GetArchiveInfo(archivePath.c_str(), 0, 0, &table);
    base::UniqueLocal owned(table);
    if (!table) {
        outcome.result = result != susie::kSuccess ? result : susie::kBrokenData;
        return outcome;
    }
    core::EntryTableView records(table);
    ArchiveSource source;
    source.plugin = &plugin;
    source.path = archivePath;
    EntryWriter writer(source, failures_, prefix);
    for (size_t i = 0; i < records.Count(); ++i) {
        const susie::FileEntryRecord& record = records[i];
        std::string name(core::FieldText(record.filename));
        outcome.stopText = pictures_.StopReason();
        if (!outcome.stopText.empty()) break;
        if (!progress_.Step(name.c_str(), Progress::kCountItem)) {
            outcome.cancelled = true;
            break;
        }
        if (!NeedsKind() || name.empty()) {
            if (!writer.Extract(record, base)) {
                outcome.stopText = writer.StopText();
                break;
            }
            continue;
        }

        auto entry = std::make_unique<FetchedEntry>();
        if (!FetchToMemory(source, record, *entry)) {
            // Too large for memory: no picture or archive we could read
            // here, but the plug-in may still write it out as a file.
            bool large = !entry->blockTooSmall && record.filesize > kLargestEntryInMemory;
            if (!large || context_.Settings().extractImagesOnly) {
                failures_.Add(prefix + core::RecordName(record));
                continue;
            }
            entry.reset();
            if (!writer.Extract(record, base)) {
                outcome.stopText = writer.StopText();
                break;
            }
            continue;
        }
        core::PluginModule* kind = core::SelectForImage(context_.Catalogue(), name.c_str(), entry->bytes, entry->size);
        uint32_t type = TypeOf(kind);
        if (type == susie::kTypeArchive && context_.Settings().extractNestedArchives) {
            if (!ExtractNested(record, base, std::move(entry), *kind, depth, prefix, outcome)) break;
        } else if (type == susie::kTypeImage && context_.Settings().OutImageType != 3) {
            std::string path;
            if (Destination(record, base, prefix, path)) {
                pictures_.Write(*kind, entry->bytes, static_cast<long>(entry->size), susie::kInputMemory, path,
                                prefix + core::RecordName(record));
            }
        } else if (type == susie::kTypeImage || !context_.Settings().extractImagesOnly) {
            // "変換しない": pictures are copied as they are, also when only
            // pictures are wanted.
            if (!writer.Write(record, base, *entry)) {
                outcome.stopText = writer.StopText();
                break;
            }
        }
    }
    return outcome;
}

}  // namespace

bool CreateArchiveFolder(const std::string& base, const char* archivePath, std::string& folder) {
    std::string name = core::GetFileNamePart(archivePath);
    core::RemoveExtension(name);
    if (!core::IsPlainFileName(name)) return false;
    folder = base + name;
    if (folder.size() + 1 > core::kLongestPath) return false;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    core::AddPathSeparator(folder);
    return true;
}

ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       Progress& progress, FailureList& failures, PictureWriter& pictures,
                                       const std::string& listedAs) {
    const std::string name = listedAs.empty() ? std::string(core::GetFileNamePart(archivePath.c_str())) : listedAs;
    return ArchiveExtractor(context, progress, failures, pictures)
        .Extract(destination, archivePath, archivePath, plugin, 0, name + ": ");
}

ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       Progress& progress, FailureList& failures) {
    PictureWriter pictures(context.Codec(), context.Settings().OutImageType, failures);
    ArchiveExtractionResult result = ExtractArchive(context, destination, archivePath, plugin, progress, failures,
                                                    pictures);
    pictures.Finish();
    if (result.stopText.empty()) result.stopText = pictures.StopReason();
    return result;
}

}  // namespace operations
