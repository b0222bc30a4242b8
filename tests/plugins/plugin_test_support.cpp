/*
 * Gives the plug-in tests direct access to a plug-in's exported functions and to folder contents.
 * Load opens a library from the program folder once per file name, looks up its narrow and wide
 * exports through Bind, and hands later callers the same record. The two ListFolder forms return
 * sorted names, so tests can compare a folder with a fixed list.
 */
#include "plugin_test_support.h"

#include <algorithm>
#include <map>

#include "test_support.h"
#include "unique_handle.h"

namespace ziptest {
namespace {

// A missing export gives a null pointer, not an error, so a test can check whether a plug-in
// offers a function.
template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    // Through void (*)() so the compiler accepts the cast between function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

const ArchivePlugin& ArchivePlugin::Load(const std::string& fileName) {
    // One per file name, for the whole run; map entries never move.
    static std::map<std::string, ArchivePlugin> loaded;
    // A failed load is remembered too: the entry stays with a null module, and later calls return
    // it without trying again.
    auto [found, added] = loaded.try_emplace(fileName);
    ArchivePlugin& p = found->second;
    if (!added) return p;
    p.module = LoadLibraryA((testing_support::ProgramFolder() + fileName).c_str());
    if (!p.module) return p;
    p.getPluginInfo = Bind<susie::GetPluginInfoFn>(p.module, susie::kExportGetPluginInfo);
    p.isSupported = Bind<susie::IsSupportedFn>(p.module, susie::kExportIsSupported);
    p.getArchiveInfo = Bind<susie::GetArchiveInfoFn>(p.module, susie::kExportGetArchiveInfo);
    p.getFileInfo = Bind<susie::GetFileInfoFn>(p.module, susie::kExportGetFileInfo);
    p.getFile = Bind<susie::GetFileFn>(p.module, susie::kExportGetFile);
    p.getPluginInfoW = Bind<susie::GetPluginInfoWFn>(p.module, susie::kExportGetPluginInfoW);
    p.isSupportedW = Bind<susie::IsSupportedWFn>(p.module, susie::kExportIsSupportedW);
    p.getArchiveInfoW = Bind<susie::GetArchiveInfoWFn>(p.module, susie::kExportGetArchiveInfoW);
    p.getFileInfoW = Bind<susie::GetFileInfoWFn>(p.module, susie::kExportGetFileInfoW);
    p.getFileW = Bind<susie::GetFileWFn>(p.module, susie::kExportGetFileW);
    return p;
}

std::string OfThisKind(const std::string& stem) {
    return stem + susie::kOwnPluginExtension;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // A folder that cannot be searched gives an empty list, just like one without entries.
    base::UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!find) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find.get(), &found));
    // The system promises no order for found names. Subfolders are listed among the files.
    std::sort(names.begin(), names.end());
    return names;
}

// The wide form keeps names that the ANSI code page cannot express.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    base::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ziptest
