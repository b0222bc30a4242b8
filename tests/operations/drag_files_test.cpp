// The data source of a drag of archive entries, without the drag: the
// selected entries extracted at the first request for the file list, into
// a folder of the drag's own, each under its own name; what the plug-in
// gives that is no plain name, no whole block or too large for memory;
// the same files named on every request; and nothing but the drag's own
// files deleted when it is over.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "list_drop_source.h"
#include "plugin_selection.h"
#include "registry_keys.h"
#include "test_support.h"
#include "unique_handle.h"

namespace {

using testing_support::FileExists;
using testing_support::FixtureArchive;
using testing_support::ReadFile;
using testing_support::TempFolder;
using Files = std::vector<std::string>;

Files NamesIn(HGLOBAL block) {
    Files names;
    auto drop = static_cast<HDROP>(block);
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[MAX_PATH] = {};
        DragQueryFileA(drop, i, name, sizeof name);
        names.push_back(name);
    }
    return names;
}

// The file-name parts of paths, in their order.
Files FileNames(const Files& paths) {
    Files names;
    for (const std::string& path : paths) names.push_back(path.substr(path.rfind('\\') + 1));
    return names;
}

class DragFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        plugins.AddFixture("fx_archive_faulty.spi");
        cd = std::make_unique<testing_support::ScopedCurrentDirectory>(plugins.Path());
        context = std::make_unique<core::AppContext>(testing_support::FixturePath("fx_codec.dll").c_str());
    }
    void TearDown() override {
        context.reset();
        cd.reset();
    }

    // Opens the archive as the list page does, the records at `selected`
    // selected.
    void Open(const std::string& path, const std::vector<size_t>& selected) {
        core::PluginModule* plugin = core::SelectForFile(context->Catalogue(), path.c_str(), 0);
        ASSERT_TRUE(plugin);
        HLOCAL table = nullptr;
        ASSERT_EQ(plugin->GetArchiveInfo(path.c_str(), 0, 0, &table), 0);
        context->SetEntryTable(table);
        context->SetCurrentPath(path.c_str());
        entries = selected;
    }

    // One request for the file list; its names, or nothing on failure.
    static bool Request(operations::CListDropSource& source, Files& names, CLIPFORMAT format = CF_HDROP) {
        FORMATETC request = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (source.GetData(&request, &medium) != S_OK) return false;
        names = NamesIn(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return true;
    }

    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    TempFolder plugins;
    TempFolder files;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cd;
    std::unique_ptr<core::AppContext> context;
    std::vector<size_t> entries;  // the selection
};

TEST_F(DragFilesTest, TheSelectedEntriesAreExtractedAtTheFirstRequestEachUnderItsOwnName) {
    const std::string archive = files.Write(
        "drag.fx", FixtureArchive({{"a\\same.txt", "first"},
                                   {"b\\same.txt", "second"},
                                   {"c\\SAME.TXT", "third"},  // one name to the system, whatever the case
                                   {"same (2).txt", "its own"},
                                   {"d\\noext", "1"},
                                   {"e\\noext", "2"},
                                   {"folder\\", ""},
                                   {"fail.txt", "cannot be had"},
                                   {"short.txt", "0123456789"},
                                   {"x\\LPT1.txt", "a device"},
                                   {"big.bin", "too large for memory"},
                                   {"not selected.txt", "-"}}));
    Open(archive, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Files paths;
    {
        operations::CListDropSource source(context.get(), entries);
        ASSERT_EQ(source.OfferDelayed(CF_HDROP), S_OK);
        EXPECT_TRUE(source.Files().Folder().empty());  // nothing before a receiver asks

        ASSERT_TRUE(Request(source, paths));
        EXPECT_EQ(FileNames(paths), (Files{"same.txt", "same (2).txt", "SAME (3).TXT", "same (2) (2).txt",
                                          "noext", "noext (2)", "big.bin"}));
        const std::string folder = source.Files().Folder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.compare(0, std::strlen(context->WorkFolder()), context->WorkFolder()), 0);
        for (const std::string& path : paths) EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        EXPECT_EQ(ReadFile(paths[0]), "first");
        EXPECT_EQ(ReadFile(paths[1]), "second");
        EXPECT_EQ(ReadFile(paths[2]), "third");
        EXPECT_EQ(ReadFile(paths[3]), "its own");
        EXPECT_EQ(ReadFile(paths[6]), "too large for memory");
        // Only the entries' files: no scratch files of the writer are left.
        EXPECT_EQ(testing_support::FilesBelow(folder).size(), paths.size());

        // Every later request names the same files, extracted once.
        Files again;
        ASSERT_TRUE(Request(source, again));
        EXPECT_EQ(again, paths);
        EXPECT_EQ(testing_support::FilesBelow(folder).size(), paths.size());
        // Nothing but the file list.
        EXPECT_FALSE(Request(source, again, CF_TEXT));

        // A file someone else put there is not the drag's to delete.
        std::string foreign = folder + "foreign.txt";
        ASSERT_TRUE(CopyFileA(archive.c_str(), foreign.c_str(), TRUE));
    }
    for (const std::string& path : paths) EXPECT_FALSE(FileExists(path)) << path;
    const std::string folder = paths[0].substr(0, paths[0].rfind('\\') + 1);
    EXPECT_EQ(testing_support::FilesBelow(folder), Files{"foreign.txt"});
    // The work folder is shared by every program of the test prefix.
    testing_support::RemoveTree(folder);
}

TEST_F(DragFilesTest, EachDragHasAFolderOfItsOwnAndNoPluginOrTableGivesNothing) {
    const std::string archive = files.Write("drag.fx", FixtureArchive({{"a.txt", "1"}}));
    Open(archive, {0});
    Files first, second;
    {
        operations::CListDropSource one(context.get(), entries);
        operations::CListDropSource two(context.get(), entries);
        ASSERT_EQ(one.OfferDelayed(CF_HDROP), S_OK);
        ASSERT_EQ(two.OfferDelayed(CF_HDROP), S_OK);
        ASSERT_TRUE(Request(one, first));
        ASSERT_TRUE(Request(two, second));
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NE(first[0], second[0]);
        EXPECT_EQ(FileNames(second), Files{"a.txt"});
    }
    EXPECT_FALSE(FileExists(first[0]));
    EXPECT_FALSE(FileExists(second[0]));

    // The archive is no longer one a plug-in takes: the request fails.
    files.Write("drag.fx", "no archive");
    {
        operations::CListDropSource source(context.get(), entries);
        ASSERT_EQ(source.OfferDelayed(CF_HDROP), S_OK);
        Files names;
        EXPECT_FALSE(Request(source, names));
        EXPECT_TRUE(source.Files().Folder().empty());
    }
    files.Write("drag.fx", FixtureArchive({{"a.txt", "1"}}));
    context->ReleaseEntryTable();
    {
        operations::CListDropSource source(context.get(), entries);
        ASSERT_EQ(source.OfferDelayed(CF_HDROP), S_OK);
        Files names;
        EXPECT_FALSE(Request(source, names));
    }
}

}  // namespace
