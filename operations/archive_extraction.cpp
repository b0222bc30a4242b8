// The extraction of a whole archive file into a folder (see the header).
#include "archive_extraction.h"

#include <cstring>
#include <memory>

#include "archive_readers.h"
#include "entry_table.h"
#include "entry_writer.h"
#include "mapped_file.h"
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
    // entries on the failure list. more: the plug-ins to ask after plugin
    // when it cannot list the archive, and for the entries it fails on; may
    // be null.
    ArchiveExtractionResult Extract(const std::string& destination, const std::string& archivePath,
                                    const std::string& shownName, const core::PluginModule& plugin,
                                    core::PluginCandidates* more, int depth, const std::string& prefix);

private:
    enum class Nested { kExtracted, kEmpty, kFailed, kStop };

    // Whether an entry's bytes must be looked at to tell what it is.
    bool NeedsKind() const {
        const core::Settings& settings = context_.Settings();
        return settings.extractNestedArchives || settings.OutImageType != 3 || settings.extractImagesOnly;
    }
    // The checked path of the record below base, its folder made; false
    // (and the entry on the failure list) when it cannot be had.
    bool Destination(const susie::FileEntryRecord& record, const std::string& base, const std::string& prefix,
                     std::string& destination);
    // The nested archive in its copy, listed by plugin (or the next of
    // kinds). kStop when the run stops (outcome says why).
    Nested ExtractNested(const susie::FileEntryRecord& record, const std::string& base, const std::string& copyPath,
                         const core::PluginModule& plugin, core::PluginCandidates& kinds, int depth,
                         const std::string& prefix, ArchiveExtractionResult& outcome);
    // One entry whose kind is to be told by its bytes. False when the run
    // stops.
    bool ExtractByKind(const susie::FileEntryRecord& record, const std::string& base, const ArchiveSource& source,
                       EntryWriter& writer, int depth, const std::string& prefix, ArchiveExtractionResult& outcome);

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

ArchiveExtractor::Nested ArchiveExtractor::ExtractNested(const susie::FileEntryRecord& record,
                                                         const std::string& base, const std::string& copyPath,
                                                         const core::PluginModule& plugin,
                                                         core::PluginCandidates& kinds, int depth,
                                                         const std::string& prefix, ArchiveExtractionResult& outcome) {
    std::string name = prefix + core::RecordName(record);
    if (depth >= kDeepestNesting) {
        failures_.Add(name + kTooDeepNote);
        return Nested::kExtracted;
    }
    std::string destination;
    if (!Destination(record, base, prefix, destination)) return Nested::kExtracted;
    std::string fileName(core::FieldText(record.filename));
    ArchiveExtractionResult inner =
        Extract(core::FolderOf(destination), copyPath, fileName, plugin, &kinds, depth + 1, name + ": ");
    if (!inner.stopText.empty() || inner.cancelled) {
        outcome.stopText = inner.stopText;
        outcome.cancelled = inner.cancelled;
        return Nested::kStop;
    }
    if (inner.result != susie::kSuccess) return Nested::kFailed;
    if (inner.nothingListed) return Nested::kEmpty;
    outcome.nestedArchives += 1 + inner.nestedArchives;
    return Nested::kExtracted;
}

// The bytes of a copy read back into a block, as a fetched entry's.
bool ReadCopy(const std::string& path, FetchedEntry& entry) {
    core::MappedFile file;
    const bool mapped = file.OpenImage(path.c_str());
    const uint32_t size = mapped ? file.Length() : 0;
    HLOCAL block = LocalAlloc(LMEM_FIXED, size ? size : 1);
    if (!block) return false;
    if (size) std::memcpy(block, file.Data(), size);
    entry.block.reset(block);
    entry.bytes = entry.block.data();
    entry.size = size;
    return entry.bytes != nullptr && (mapped || size == 0);
}

bool ArchiveExtractor::ExtractByKind(const susie::FileEntryRecord& record, const std::string& base,
                                     const ArchiveSource& source, EntryWriter& writer, int depth,
                                     const std::string& prefix, ArchiveExtractionResult& outcome) {
    const core::Settings& settings = context_.Settings();
    const std::string name(core::FieldText(record.filename));
    auto entry = std::make_unique<FetchedEntry>();
    if (!FetchToMemory(source, record, *entry)) {
        // Too large for memory: no picture or archive we could read
        // here, but the plug-in may still write it out as a file.
        bool large = !entry->blockTooSmall && record.filesize > kLargestEntryInMemory;
        if (!large || settings.extractImagesOnly) {
            failures_.Add(prefix + core::RecordName(record) + core::TriedPluginsNote(entry->tried));
            return true;
        }
        entry.reset();
        if (!writer.Extract(record, base)) {
            outcome.stopText = writer.StopText();
            return false;
        }
        return true;
    }
    core::PluginCatalogue& catalogue = context_.Catalogue();
    auto kinds = std::make_shared<core::PluginCandidates>(
        core::PluginCandidates::OfImage(catalogue, name.c_str(), entry->bytes, entry->size));
    core::PluginModule* kind = kinds->Next();
    // The archive plug-in reads a nested archive by name, and an entry no
    // plug-in takes from memory is offered once more by file: a copy in a
    // folder of its own, under the entry's (checked) name, gone with this
    // entry.
    browser::WorkCopies copies;
    std::string copy;
    auto makeCopy = [&] {
        if (copy.empty() && entry)
            copy = copies.Make(context_.WorkFolder(), name, entry->bytes, static_cast<DWORD>(entry->size));
        return !copy.empty();
    };
    // The plug-ins that take the copy, by file.
    auto byFileKinds = [&] { *kinds = core::PluginCandidates::OfFile(catalogue, copy.c_str(), 0); };
    bool byFile = false;
    if (!kind && core::IsPlainFileName(name) && makeCopy()) {
        byFileKinds();
        kind = kinds->Next();
        byFile = true;
    }
    uint32_t type = TypeOf(kind);
    if (type == susie::kTypeArchive && !settings.extractNestedArchives && settings.OutImageType != 3) {
        // Not opened as an archive, but converted when an image plug-in
        // reads it: an archive plug-in may claim pictures.
        if (core::PluginModule* image = kinds->NextOfType(susie::kTypeImage)) {
            kind = image;
            type = susie::kTypeImage;
        }
    }
    if (type == susie::kTypeArchive && settings.extractNestedArchives) {
        if (!makeCopy()) {
            failures_.Add(prefix + core::RecordName(record));
            return true;
        }
        // The copy holds the bytes now; a deep nesting holds one level's at a time.
        entry.reset();
        const Nested nested = ExtractNested(record, base, copy, *kind, *kinds, depth, prefix, outcome);
        if (nested == Nested::kStop) return false;
        if (nested == Nested::kExtracted) return true;
        // No archive plug-in could list it: perhaps a picture that one of
        // them took.
        const std::string note = core::TriedPluginsNote(kinds->TriedNames());
        byFileKinds();
        kind = kinds->NextOfType(susie::kTypeImage);
        if (!kind) {
            // An archive of no entries is no failure.
            if (nested == Nested::kFailed) failures_.Add(prefix + core::RecordName(record) + note);
            else outcome.nestedArchives += 1;
            return true;
        }
        byFile = true;
        type = susie::kTypeImage;
    }
    if (type == susie::kTypeImage && settings.OutImageType != 3) {
        std::string path;
        if (Destination(record, base, prefix, path)) {
            if (byFile) {
                pictures_.Write(*kind, copy.c_str(), 0, 0, path, prefix + core::RecordName(record), kinds);
                // Decoded from the copy, which goes with this entry.
                pictures_.Finish();
            } else {
                pictures_.Write(*kind, entry->bytes, static_cast<long>(entry->size), susie::kInputMemory, path,
                                prefix + core::RecordName(record), kinds);
            }
        }
        return true;
    }
    if (!entry) {
        entry = std::make_unique<FetchedEntry>();
        if (!ReadCopy(copy, *entry)) {
            failures_.Add(prefix + core::RecordName(record));
            return true;
        }
    }
    // "変換しない": pictures are copied as they are, also when only
    // pictures are wanted; so is anything else unless only pictures are.
    if (type == susie::kTypeImage || !settings.extractImagesOnly) {
        if (!writer.Write(record, base, *entry)) {
            outcome.stopText = writer.StopText();
            return false;
        }
    }
    return true;
}

ArchiveExtractionResult ArchiveExtractor::Extract(const std::string& destination, const std::string& archivePath,
                                                  const std::string& shownName, const core::PluginModule& plugin,
                                                  core::PluginCandidates* more, int depth, const std::string& prefix) {
    ArchiveExtractionResult outcome;
    // Each archive plug-in that accepts it in turn, until one lists it;
    // only whether a table came back counts. A table of no entries is taken only when no plug-in gives one with
    // entries: it may be a plug-in's answer to a file that is not its own.
    const core::PluginModule* lister = &plugin;
    HLOCAL table = nullptr;
    base::UniqueLocal empty;
    auto list = [&](const core::PluginModule& asked) -> int {
        HLOCAL got = nullptr;
        const int result = asked.GetArchiveInfo(archivePath.c_str(), 0, 0, &got);
        if (!got) return result != susie::kSuccess ? result : static_cast<int>(susie::kBrokenData);
        base::UniqueLocal owned(got);
        if (core::EntryTableView(got).Count() == 0) {
            if (!empty) {
                empty = std::move(owned);
                lister = &asked;
            }
            return susie::kBrokenData;
        }
        owned.release();
        table = got;
        lister = &asked;
        return susie::kSuccess;
    };
    const int result = more ? more->TryInTurn(list, susie::kTypeArchive) : list(plugin);
    if (!table) {
        table = empty.release();
        outcome.nothingListed = table != nullptr;
    }
    base::UniqueLocal owned(table);
    if (!table) {
        outcome.result = result;
        return outcome;
    }
    if (outcome.nothingListed) return outcome;
    // Made once the archive is listed: a file that no plug-in lists leaves
    // no folder behind.
    std::string base = destination;
    core::AddPathSeparator(base);
    if (context_.Settings().createArchiveFolder && !CreateArchiveFolder(base, shownName.c_str(), base)) {
        outcome.result = susie::kWriteError;
        return outcome;
    }
    core::EntryTableView records(table);
    ArchiveSource source;
    source.plugin = lister;
    source.path = archivePath;
    std::unique_ptr<core::ArchiveReaders> others;
    if (more) {
        others = std::make_unique<core::ArchiveReaders>(*more, archivePath);
        source.others = others.get();
    }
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
        if (!ExtractByKind(record, base, source, writer, depth, prefix, outcome)) break;
    }
    if (!writer.Finish() && outcome.stopText.empty()) outcome.stopText = writer.StopText();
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
                                       core::PluginCandidates* more, Progress& progress, FailureList& failures,
                                       PictureWriter& pictures, const std::string& listedAs) {
    const std::string name = listedAs.empty() ? std::string(core::GetFileNamePart(archivePath.c_str())) : listedAs;
    return ArchiveExtractor(context, progress, failures, pictures)
        .Extract(destination, archivePath, archivePath, plugin, more, 0, name + ": ");
}

ArchiveExtractionResult ExtractArchive(core::AppContext& context, const std::string& destination,
                                       const std::string& archivePath, const core::PluginModule& plugin,
                                       core::PluginCandidates* more, Progress& progress, FailureList& failures) {
    PictureWriter pictures(context.Codec(), context.Settings().OutImageType, failures);
    ArchiveExtractionResult result = ExtractArchive(context, destination, archivePath, plugin, more, progress,
                                                    failures, pictures);
    pictures.Finish();
    if (result.stopText.empty()) result.stopText = pictures.StopReason();
    return result;
}

}  // namespace operations
