#include "plugin_catalogue.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "mbcs.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "plugin_width.h"
#include "susie_plugin.h"
#include "system_error.h"
#include "unique_handle.h"

namespace core {
namespace {

// Plug-ins often come in both builds, side by side: a 64-bit one whose
// 32-bit build lies beside it under the same name (.spi, or .dll for a
// codec library that is a plug-in too) is the same plug-in, which the
// program runs in its own width.
bool HasBuildOfOurWidth(const std::string& path64) {
    const std::string stem = path64.substr(0, path64.size() - (sizeof susie::kPluginExtensionX64 - 1));
    for (const char* extension : {susie::kPluginExtensionX86, ".dll"}) {
        const DWORD attributes = GetFileAttributesA((stem + extension).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    }
    return false;
}

constexpr char kSusieKey[] = "Software\\Hollin\\Susie\\Plug-in";
constexpr int kAboutBuffer = 259;
constexpr int kTypeBuffer = 64;

// The Susie viewer's plug-in folder, as its registry value "Path" names it;
// empty when the value cannot be read.
std::string SusiePluginFolder() {
    base::UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSusieKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
    char buffer[256] = {};
    DWORD type = 0, size = 255;
    if (RegQueryValueExA(key.get(), "Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    return std::string(buffer);  // buffer[255] stays 0 whatever was stored
}

// A type code as its four characters, with any that are no printable ASCII
// as hexadecimal.
std::string TypeText(uint32_t type) {
    std::string text = "\"";
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(type >> (8 * i));
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text + "\"";
}

// The required exports the type lacks, as names.
std::string MissingForType(uint32_t type, uint32_t exports) {
    const std::initializer_list<const char*> image = {susie::kExportGetPictureInfo, susie::kExportGetPicture};
    const std::initializer_list<const char*> archive = {susie::kExportGetArchiveInfo, susie::kExportGetFile,
                                                        susie::kExportGetFileInfo};
    std::string text;
    for (const char* name : type == susie::kTypeImage ? image : archive) {
        if (!(exports & ExportBit(name))) text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

bool WantsKind(uint32_t flags, const PluginFacts& facts, bool asked) {
    const uint32_t kinds = flags & (kSearchImagePlugins | kSearchArchivePlugins);
    if (kinds == (kSearchImagePlugins | kSearchArchivePlugins)) return true;
    if (!asked || !facts.IsUsable()) return false;
    return (kinds == kSearchImagePlugins && facts.type == susie::kTypeImage) ||
           (kinds == kSearchArchivePlugins && facts.type == susie::kTypeArchive);
}

}  // namespace

PluginFacts AskPlugin(PluginModule& module, const std::string& file, bool* cacheable) {
    if (cacheable) *cacheable = true;
    PluginFacts facts = ReadPluginFile(file);
    if (facts.problem != LoadProblem::kNone) return facts;
    // A 32-bit .spi runs here, a 64-bit .sph in the 64-bit host on 64-bit
    // Windows; a file whose name says another width than its build does not.
    const bool named64 = module.Width() == PluginWidth::k64;
    if (facts.bits != (named64 ? 64u : kProgramBits)) {
        facts.problem = LoadProblem::kOtherMachine;
        facts.problemDetail = std::to_string(facts.bits) + " ビット";
        return facts;
    }
    if (!UsableOnThisWindows(module.Width())) {
        facts.problem = LoadProblem::kOtherMachine;
        facts.problemDetail = kNotUsableHere;
        return facts;
    }
    PluginHost& host = PluginHost::Instance();
    const uint32_t type = module.Load();
    if (type == 0) {
        const LoadFailure& failure = module.LoadFailure();
        if (host.HasFailed(module.Path())) {
            facts.problem = LoadProblem::kFailedInLoad;
            facts.problemDetail = host.FailureOf(module.Path());
        } else if (!failure.answered) {
            // Nothing is known of the plug-in: it is asked again next time.
            if (cacheable) *cacheable = false;
            facts.problem = LoadProblem::kLoadFailed;
            facts.problemDetail = "プラグインを実行できません";
        } else if (failure.systemError != 0) {
            facts.problem = LoadProblem::kLoadFailed;
            facts.problemDetail = SystemErrorText(failure.systemError);
        } else if (failure.refusedType != susie::kTypeImage && failure.refusedType != susie::kTypeArchive) {
            facts.problem = LoadProblem::kOtherType;
            facts.problemDetail = TypeText(failure.refusedType);
        } else {
            facts.problem = LoadProblem::kMissingExport;
            facts.problemDetail = MissingForType(failure.refusedType, facts.exports);
        }
        facts.problemDetail = std::string(CutAtCharBoundary(facts.problemDetail, kLongestProblemText));
        return facts;
    }
    facts.type = type;
    facts.about = module.InfoText(1, kAboutBuffer);
    for (int k = 2; k < 2 + 2 * kMostFileTypes; k += 2) {
        std::string pattern = module.InfoText(k, kTypeBuffer);
        if (pattern.empty()) break;
        std::string description = module.InfoText(k + 1, kTypeBuffer);
        if (description.empty()) break;
        facts.fileTypes.push_back({std::move(pattern), std::move(description)});
    }
    // Asking its texts is part of its load: one that fails there is of no use.
    if (host.HasFailed(module.Path())) {
        facts = PluginFacts{0, facts.bits, facts.exports, {}, {}, LoadProblem::kFailedInLoad,
                            std::string(CutAtCharBoundary(host.FailureOf(module.Path()), kLongestProblemText))};
        module.Release();
    }
    return facts;
}

std::string PluginEntry::FileName() const { return GetFileNamePart(Path().c_str()); }

PluginState PluginEntry::State() const {
    if (facts_.problem != LoadProblem::kNone) return PluginState::kNotLoadable;
    if (PluginHost::Instance().HasFailed(Path()))
        return PluginState::kFailed;
    if (!asked_) return PluginState::kNotAsked;
    return PluginState::kWorking;
}

std::string PluginEntry::StateDetail() const {
    switch (State()) {
    case PluginState::kNotLoadable: return LoadProblemText(facts_.problem, facts_.problemDetail);
    case PluginState::kFailed: return PluginHost::Instance().FailureOf(Path());
    case PluginState::kNotAsked:
    case PluginState::kWorking: return {};
    }
    return {};
}

bool PluginEntry::IsUsable() const { return choice_.on && State() == PluginState::kWorking; }

bool PluginEntry::TakesName(const char* name) const {
    return IsUsable() && NameHasListedExtension(name ? name : "", choice_.extensions);
}

void PluginCatalogue::SetChoices(PluginChoices choices) {
    choices_ = std::move(choices);
    for (auto& entry : entries_) entry->choice_ = choices_.Of(entry->FileName());
}

void PluginCatalogue::Learn(PluginEntry& entry, const std::string& file, const FileStamp* stamp, bool afresh) {
    const PluginFacts* cached = (cache_ && stamp) ? cache_->Find(file, *stamp) : nullptr;
    if (cached && (!afresh || !entry.choice_.on)) {
        entry.facts_ = *cached;
        entry.asked_ = true;
        return;
    }
    if (!entry.choice_.on) return;
    bool cacheable = true;
    entry.facts_ = AskPlugin(*entry.module_, file, &cacheable);
    entry.asked_ = true;
    if (cache_ && stamp && cacheable) cache_->Put(file, *stamp, entry.facts_);
}

bool PluginCatalogue::Search(uint32_t flags, const StartFolders& start, const char* userFolder) {
    if (PluginCallInProgress()) return false;
    searchFlags_ = flags;
    entries_.clear();

    // Not the current directory as it is now: a file dialog may have moved
    // it to wherever the user last opened a file.
    if (!start.current.empty()) SearchFolder(start.current);
    if (!start.program.empty() && !IsSameFolder(start.program, start.current)) SearchFolder(start.program);

    if (userFolder) SearchFolder(userFolder);

    char system[256] = {};
    GetSystemDirectoryA(system, 255);
    SearchFolder(system);

    if (flags & kSearchSusieFolder) {
        std::string susie = SusiePluginFolder();
        if (!susie.empty()) SearchFolder(susie);
    }
    return true;
}

void PluginCatalogue::SearchFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    // Both kinds, 32-bit (.spi) and 64-bit (.sph), side by side in the
    // folder's order.
    base::UniqueFind find(FindFirstFileA((folder + "\\*.sp?").c_str(), &found));
    if (!find) return;

    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !HasPluginExtension(found.cFileName)) continue;
        const std::string path = folder + "\\" + found.cFileName;
        if (PluginWidthOf(path) == PluginWidth::k64 && HasBuildOfOurWidth(path)) continue;
        auto entry = std::make_unique<PluginEntry>();
        entry->module_ = std::make_unique<PluginModule>(folder + "\\" + found.cFileName);
        entry->choice_ = choices_.Of(found.cFileName);
        const FileStamp stamp = StampOf(found);
        Learn(*entry, entry->Path(), &stamp, searchFlags_ & kSearchAskAfresh);
        // An entry left out releases its module as it goes.
        if (!WantsKind(searchFlags_, entry->facts_, entry->asked_)) continue;
        if (searchFlags_ & kSearchReleaseAfterProbe) entry->module_->Release();
        entries_.push_back(std::move(entry));
    } while (FindNextFileA(find.get(), &found));
}

PluginModule* PluginCatalogue::Find(const std::string& path) {
    for (auto& entry : entries_) {
        if (entry->IsUsable() && lstrcmpiA(entry->Path().c_str(), path.c_str()) == 0) return entry->module_.get();
    }
    return nullptr;
}

void PluginCatalogue::LoadAll() {
    for (auto& entry : entries_) {
        if (entry->IsUsable() && !entry->module_->IsLoaded()) entry->module_->Load();
    }
}

bool PluginCatalogue::Append(PluginModule module, const std::string& file) {
    auto entry = std::make_unique<PluginEntry>();
    entry->module_ = std::make_unique<PluginModule>(std::move(module));
    entry->choice_ = choices_.Of(entry->FileName());
    entry->appended_ = true;
    const std::string& path = file.empty() ? entry->Path() : file;
    FileStamp stamp;
    const bool stamped = ReadStamp(path, &stamp);
    if (entry->module_->IsLoaded()) {
        // Loaded already: what it answers now is what it is.
        bool cacheable = true;
        entry->facts_ = AskPlugin(*entry->module_, path, &cacheable);
        entry->asked_ = true;
        if (cache_ && stamped && cacheable) cache_->Put(path, stamp, entry->facts_);
    } else {
        // Released it came, released it stays until it is used.
        Learn(*entry, path, stamped ? &stamp : nullptr, searchFlags_ & kSearchAskAfresh);
        entry->module_->Release();
    }
    // Not asked (off, and unknown to the cache) it stays, as a plug-in the
    // user may turn on again.
    if (entry->asked_ && !entry->facts_.IsUsable()) return false;
    entries_.push_back(std::move(entry));
    return true;
}

void PluginCatalogue::Arrange() {
    std::vector<std::unique_ptr<PluginEntry>> ranked, unranked, last;
    for (auto& entry : entries_) {
        (choices_.Rank(entry->FileName()) == PluginChoices::kNotRanked ? unranked : ranked).push_back(std::move(entry));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        return choices_.Rank(a->FileName()) < choices_.Rank(b->FileName());
    });
    // The appended entry stays behind the plug-ins that are new since the
    // order was saved, unless the user moved it from the end.
    if (!ranked.empty() && ranked.back()->appended_) {
        last.push_back(std::move(ranked.back()));
        ranked.pop_back();
    }
    std::stable_partition(unranked.begin(), unranked.end(), [](const auto& e) { return !e->appended_; });
    entries_.clear();
    for (auto* part : {&ranked, &unranked, &last}) {
        for (auto& entry : *part) entries_.push_back(std::move(entry));
    }
}

}  // namespace core
