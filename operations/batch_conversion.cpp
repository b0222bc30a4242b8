// "一括変換(&C)" without its windows: one archive file whole, or a folder tree.
#include "batch_conversion.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "archive_extraction.h"
#include "entry_writer.h"
#include "failure_list.h"
#include "mbcs.h"
#include "output_folder.h"
#include "picture_writer.h"
#include "plugin_selection.h"
#include "selected_conversion.h"
#include "unique_handle.h"

namespace operations {
namespace {

// Runs a batch over one archive or a whole folder tree and reports to the user at the end. Both
// entry points first settle the output folder, then share one picture writer and one failure list
// for the run. The tree walk picks a plug-in for each file and sends pictures to the picture
// writer and archives to the archive extraction. A false return carries a stop or a cancel up
// through the recursion, while single failures are listed and the walk goes on. The picture writer
// must be finished before its stop reason is read for the last time and the messages are shown.
uint32_t TypeOf(const core::PluginModule* plugin) { return plugin && plugin->IsLoaded() ? plugin->Type() : 0; }

// The run's own count of the items it took and whether the user stopped
// it, on the way to the dialog.
class CountingProgress : public Progress {
public:
    explicit CountingProgress(Progress& shown) : shown_(shown) {}
    bool Step(const char* text, int n) override {
        if (!shown_.Step(text, n)) {
            cancelled_ = true;
            return false;
        }
        if (n == kCountItem) ++items_;
        return true;
    }
    size_t Items() const { return items_; }
    bool Cancelled() const { return cancelled_; }

private:
    Progress& shown_;
    size_t items_ = 0;
    bool cancelled_ = false;
};

// archives: the archives among the items that were read, whose entries are
// items of their own. A failure that is not an item (a sub-folder that
// cannot be read) counts as one: the summary errs towards the worse.
BatchOutcome SummaryOf(const CountingProgress& progress, size_t archives, const FailureList& failures,
                       bool complete) {
    const size_t failed = failures.Count();
    const size_t items = progress.Items() - std::min(archives, progress.Items());
    if (complete && !progress.Cancelled() && failed == 0 && items > 0) return BatchOutcome::kDone;
    return items > failed ? BatchOutcome::kSomeFailed : BatchOutcome::kNothingDone;
}

class FolderWalk {
public:
    FolderWalk(core::AppContext& context, Progress& progress, FailureList& failures, PictureWriter& pictures)
        : context_(context), progress_(progress), failures_(failures), pictures_(pictures) {}

    // Handles folder's files, writing below destination (made when
    // something goes there); shown is folder's name relative to the chosen
    // one ("" or "sub\"), for the failure list. False when the run stops.
    bool Walk(const std::string& destination, const std::string& folder, const std::string& shown);
    const std::string& StopText() const { return stopText_; }
    // The archives it read, nested ones included.
    size_t Archives() const { return archives_; }
    // Why a walk that handled nothing did: the chosen folder could not be
    // read; it held no file that a plug-in reads, and sub-folders it did
    // not go into. Empty when something was handled.
    std::string NothingFoundText(const std::string& folder) const;

private:
    bool HandleFile(const std::string& destination, const std::string& path, const std::string& shown);

    core::AppContext& context_;
    Progress& progress_;
    FailureList& failures_;
    PictureWriter& pictures_;
    std::string stopText_;
    size_t archives_ = 0;
    bool foundAny_ = false;
    bool passedSubfolder_ = false;
    bool unreadable_ = false;
};

std::string FolderWalk::NothingFoundText(const std::string& folder) const {
    if (unreadable_) return "このフォルダが読めません。何も書き出していません。\n" + folder;
    if (foundAny_) return "";
    std::string text = "このフォルダには、変換できるアーカイブも画像もありません。\n" + folder;
    if (passedSubfolder_) text += "\n「サブフォルダも展開」がオフなので、サブフォルダは見ていません。";
    return text;
}

struct FolderItem {
    std::string name;
    bool folder;
};

// The folder's items, read whole before any is handled: with output to the
// same place the walk writes into the folder it reads, and must not meet
// its own output again.
bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) {
    std::string pattern = folder;
    core::AddPathSeparator(pattern);
    pattern += '*';
    if (pattern.size() > core::kLongestPath) return false;
    WIN32_FIND_DATAA found;
    base::UniqueFind find(FindFirstFileA(pattern.c_str(), &found));
    if (!find) return false;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        items.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find.get(), &found));
    return true;
}

std::string Join(const std::string& folder, const std::string& name) {
    std::string path = folder;
    core::AddPathSeparator(path);
    return path + name;
}

bool FolderWalk::Walk(const std::string& destination, const std::string& folder, const std::string& shown) {
    std::vector<FolderItem> items;
    if (!ListFolder(folder, items)) {
        if (!shown.empty()) failures_.Add(shown);  // a sub-folder that cannot be read
        unreadable_ = shown.empty();
        return true;
    }
    for (const FolderItem& item : items) {
        std::string path = Join(folder, item.name);
        if (item.folder) {
            if (!context_.Settings().extractSubfolders) {
                passedSubfolder_ = true;
                continue;
            }
            std::string mirrored = Join(destination, item.name);
            if (path.size() > core::kLongestPath || mirrored.size() > core::kLongestPath) {
                failures_.Add(shown + item.name);  // refused, never cut
                continue;
            }
            if (!Walk(mirrored, path, shown + item.name + "\\")) return false;
            continue;
        }
        if (!HandleFile(destination, path, shown + item.name)) return false;
    }
    return true;
}

bool FolderWalk::HandleFile(const std::string& destination, const std::string& path, const std::string& shown) {
    if (path.size() > core::kLongestPath) {
        failures_.Add(shown);
        return true;
    }
    auto candidates = std::make_shared<core::PluginCandidates>(
        core::PluginCandidates::OfFile(context_.Catalogue(), path.c_str(), 0));
    core::PluginModule* plugin = candidates->Next();
    uint32_t type = TypeOf(plugin);
    if (type != susie::kTypeArchive && type != susie::kTypeImage) return true;
    foundAny_ = true;
    stopText_ = pictures_.StopReason();
    if (!stopText_.empty()) return false;
    if (!progress_.Step(path.c_str(), Progress::kCountItem)) return false;
    if (!core::CreateFolderTree(destination, true)) {
        failures_.Add(shown);
        return true;
    }
    if (type == susie::kTypeImage) {
        pictures_.Write(*plugin, path.c_str(), 0, 0, Join(destination, core::GetFileNamePart(path.c_str())), shown,
                        candidates);
        return true;
    }
    // Listed as its files are, by its path below the chosen folder.
    ArchiveExtractionResult result = ExtractArchive(context_, destination, path, *plugin, candidates.get(), progress_,
                                                    failures_, pictures_, shown);
    if (result.result != susie::kSuccess || result.nothingListed) {
        // No archive after all, perhaps: a picture that an archive plug-in
        // took.
        auto pictures = std::make_shared<core::PluginCandidates>(
            core::PluginCandidates::OfFile(context_.Catalogue(), path.c_str(), 0));
        if (core::PluginModule* image = pictures->NextOfType(susie::kTypeImage)) {
            pictures_.Write(*image, path.c_str(), 0, 0, Join(destination, core::GetFileNamePart(path.c_str())),
                            shown, pictures);
        } else if (result.result != susie::kSuccess) {
            failures_.Add(shown + core::TriedPluginsNote(candidates->TriedNames()));
        } else {
            archives_ += 1;
        }
    } else {
        archives_ += 1 + result.nestedArchives;
    }
    if (!result.stopText.empty()) {
        stopText_ = result.stopText;
        return false;
    }
    return !result.cancelled;
}

}  // namespace

bool NeedsCodec(const core::AppContext& context, bool folderTree) {
    return folderTree || context.Settings().OutImageType != 3;
}

Outcome ConvertArchiveFile(core::AppContext& context, const std::string& path, Progress& shownProgress) {
    Outcome outcome;
    outcome.complaint = kConvertComplaint;
    core::PluginCandidates candidates = core::PluginCandidates::OfFile(context.Catalogue(), path.c_str(), 0);
    core::PluginModule* plugin = candidates.Next();
    if (TypeOf(plugin) != susie::kTypeArchive) {
        outcome.EndWith(susie::kUnsupportedFormat, kUnsupportedArchive);
        return outcome;
    }
    std::string samePlace = path;
    if (!core::CutLastPathElement(samePlace)) samePlace.clear();
    std::string output;
    if (!outcome.OutputFolderReady(ResolveOutputFolder(context, samePlace, output), output)) return outcome;
    CountingProgress progress(shownProgress);
    FailureList failures;
    ArchiveExtractionResult result;
    {
        PictureWriter pictures(context.Codec(), context.Settings().OutImageType, failures);
        result = ExtractArchive(context, output, path, *plugin, &candidates, progress, failures, pictures);
        pictures.Finish();
        if (result.stopText.empty()) result.stopText = pictures.StopReason();
    }
    outcome.stopText = result.stopText;
    if (result.result != susie::kSuccess) outcome.EndWith(result.result, kUnsupportedArchive);
    outcome.failures = failures.Names();
    outcome.summary = SummaryOf(progress, result.nestedArchives, failures,
                                result.result == susie::kSuccess && result.stopText.empty() && !result.cancelled);
    return outcome;
}

Outcome ConvertFolderTree(core::AppContext& context, const std::string& folder, Progress& shownProgress) {
    Outcome outcome;
    outcome.complaint = kConvertComplaint;
    std::string output;
    if (!outcome.OutputFolderReady(ResolveOutputFolder(context, folder, output), output)) return outcome;
    CountingProgress progress(shownProgress);
    FailureList failures;
    size_t archives = 0;
    {
        PictureWriter pictures(context.Codec(), context.Settings().OutImageType, failures);
        FolderWalk walk(context, progress, failures, pictures);
        walk.Walk(output, folder, "");
        pictures.Finish();
        outcome.stopText = walk.StopText().empty() ? pictures.StopReason() : walk.StopText();
        outcome.nothingFound = walk.NothingFoundText(folder);
        archives = walk.Archives();
    }
    outcome.failures = failures.Names();
    outcome.summary = SummaryOf(progress, archives, failures, outcome.stopText.empty());
    return outcome;
}

}  // namespace operations
