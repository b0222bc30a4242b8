#include "entry_probe.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstring>

#include "mbcs.h"
#include "unique_handle.h"

namespace browser {
namespace {

// folder + name in a buffer of MAX_PATH; false when it does not fit.
bool JoinInFolder(std::string_view folder, std::string_view name, char (&path)[MAX_PATH]) {
    // One byte is kept for the terminator: with MAX_PATH at 260, a folder of 200 bytes takes a
    // name of 59 but not of 60.
    if (folder.size() + name.size() >= MAX_PATH) return false;
    std::memcpy(path, folder.data(), folder.size());
    std::memcpy(path + folder.size(), name.data(), name.size());
    path[folder.size() + name.size()] = '\0';
    return true;
}

bool AskShell(const char* path, ProbeResult& result) {
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON)) {
        return false;
    }
    result.icon = info.iIcon;
    // The length is bounded by the array, so a type name that fills it without a zero byte is not
    // read past its end.
    result.typeName.assign(info.szTypeName, strnlen(info.szTypeName, sizeof info.szTypeName));
    return true;
}

// The folder of a one-level path ("docs\" or "docs"): its name without the
// trailing backslash; anything else, a name holding a separator included,
// is refused later by core::IsPlainFileName.
std::string_view FolderNameOfPath(std::string_view path) {
    return core::EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    if (!lower.empty()) CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

ProbeOutcome ProbeFile(std::string_view folder, std::string_view fileName) {
    ProbeOutcome outcome;
    char path[MAX_PATH];
    if (!core::IsPlainFileName(fileName) || !JoinInFolder(folder, fileName, path)) return outcome;
    base::UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) return outcome;
    bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    bool answered = AskShell(path, outcome.result);
    file.reset();
    if (created) DeleteFileA(path);
    outcome.fresh = created && answered;
    return outcome;
}

ProbeOutcome ProbeFolder(std::string_view folder, std::string_view folderName) {
    ProbeOutcome outcome;
    char path[MAX_PATH];
    if (!core::IsPlainFileName(folderName) || !JoinInFolder(folder, folderName, path)) return outcome;
    // A folder that exists already, or whose parent does not, is not made:
    // the record keeps the defaults.
    if (!CreateDirectoryA(path, nullptr)) return outcome;
    outcome.fresh = AskShell(path, outcome.result);
    RemoveDirectoryA(path);
    return outcome;
}

}  // namespace

EntryProbe::EntryProbe(const char* workFolder) : folder_(workFolder) {
    WIN32_FIND_DATAA found;
    // The pattern is a plain append, which is why the work folder's path must end with a
    // backslash.
    base::UniqueFind find(FindFirstFileA((folder_ + "*").c_str(), &found));
    if (!find) return;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        existing_.insert(LowerCase(found.cFileName));
        // A record may carry the short name of an existing file; opening it reaches that file, so
        // it must count as existing too.
        if (found.cAlternateFileName[0]) existing_.insert(LowerCase(found.cAlternateFileName));
    } while (FindNextFileA(find.get(), &found));
}

bool EntryProbe::Exists(std::string_view name) const { return existing_.count(LowerCase(name)) != 0; }

ProbeOutcome EntryProbe::RealFile(std::string_view fileName) {
    ++realProbes_;
    return ProbeFile(folder_, fileName);
}

ProbeOutcome EntryProbe::RealFolder(std::string_view folderName) {
    ++realProbes_;
    return ProbeFolder(folder_, folderName);
}

const ProbeResult& EntryProbe::Probe(const susie::FileEntryRecord& record) {
    last_ = ProbeResult();
    std::string_view fileName = core::FieldText(record.filename);
    if (!fileName.empty()) {
        if (!core::IsPlainFileName(fileName) || folder_.size() + fileName.size() >= MAX_PATH) return last_;
        std::string lower = LowerCase(fileName);
        if (existing_.count(lower)) {
            last_ = RealFile(fileName).result;
            return last_;
        }
        // The extension as the shell finds it ("" for none), letter case
        // and all: the shell makes the type name of an unregistered
        // extension from the extension as written ("DAT file", "dat file").
        std::string name(fileName);
        std::string extension = PathFindExtensionA(name.c_str());
        auto known = byExtension_.find(extension);
        if (known != byExtension_.end()) return known->second;
        ProbeOutcome outcome = RealFile(fileName);
        if (outcome.fresh) return byExtension_.emplace(std::move(extension), std::move(outcome.result)).first->second;
        last_ = std::move(outcome.result);
        return last_;
    }

    std::string_view path = core::FieldText(record.path);
    if (path.empty()) return last_;
    std::string_view folderName = FolderNameOfPath(path);
    if (!core::IsPlainFileName(folderName) || folder_.size() + folderName.size() >= MAX_PATH) return last_;
    if (haveNewFolder_ && !Exists(folderName)) return newFolder_;
    ProbeOutcome outcome = RealFolder(folderName);
    if (outcome.fresh) {
        newFolder_ = outcome.result;
        haveNewFolder_ = true;
    }
    last_ = std::move(outcome.result);
    return last_;
}

ProbeResult ProbeRecord(const char* workFolder, const susie::FileEntryRecord& record) {
    std::string_view fileName = core::FieldText(record.filename);
    if (!fileName.empty()) return ProbeFile(workFolder, fileName).result;
    std::string_view path = core::FieldText(record.path);
    if (path.empty()) return ProbeResult();
    return ProbeFolder(workFolder, FolderNameOfPath(path)).result;
}

}  // namespace browser
