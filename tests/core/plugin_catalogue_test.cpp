#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin_catalogue.h"
#include "test_support.h"

using testing_support::ScopedCurrentDirectory;
using testing_support::ScopedRegistryKey;
using testing_support::TempFolder;

namespace {

constexpr char kSusieKey[] = "Software\\Hollin\\Susie\\Plug-in";

// Four folders: the folder the program was started in, the program's own
// folder, a folder of the user's choice and the Susie viewer's folder, each
// holding known fixture plug-ins.
class CatalogueSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"fx_image.spi", "fx_archive.spi", "fx_image_nopreview.spi",
                                 "fx_archive_nofileinfo.spi", "fx_no_issupported.spi", "fx_no_plugininfo.spi",
                                 "fx_other_type.spi"}) {
            current.AddFixture(name);
        }
        current.Write("notes.txt", "not a plug-in");
        current.Write("broken.spi", "not a DLL at all");
        program.AddFixture("fx_result_image.spi");
        user.AddFixture("fx_accept_all.spi");
        susie.AddFixture("fx_image_config.spi");
        testing_support::SetRegistryString(kSusieKey, "Path", susie.Path());
    }

    // "folder:name" of each entry, in catalogue order; entries of one
    // folder come in file-system order, so each folder's run is sorted.
    std::vector<std::string> Listing() {
        std::vector<std::string> listing;
        std::vector<std::pair<std::string, std::string>> labels = {
            {current.Path() + "\\", "current:"},
            {program.Path() + "\\", "program:"},
            {user.Path() + "\\", "user:"},
            {susie.Path() + "\\", "susie:"}};
        for (auto& entry : catalogue) {
            std::string label = "?:" + entry.Path();
            for (auto& [folder, name] : labels) {
                if (entry.Path().rfind(folder, 0) == 0) label = name + entry.Path().substr(folder.size());
            }
            listing.push_back(label);
        }
        for (size_t begin = 0; begin < listing.size();) {
            std::string folder = listing[begin].substr(0, listing[begin].find(':'));
            size_t end = begin;
            while (end < listing.size() && listing[end].rfind(folder + ":", 0) == 0) ++end;
            std::sort(listing.begin() + begin, listing.begin() + end);
            begin = end;
        }
        return listing;
    }

    TempFolder current, program, user, susie;
    core::StartFolders start{current.Path(), program.Path()};
    ScopedRegistryKey susieKey{kSusieKey};
    core::PluginCatalogue catalogue;
};

TEST_F(CatalogueSearch, FoldersAndFlagsChooseWhatIsListed) {
    struct Case {
        uint32_t flags;
        bool withUserFolder;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0x6, true,
         {"current:fx_archive.spi", "current:fx_image.spi", "current:fx_image_nopreview.spi",
          "program:fx_result_image.spi", "user:fx_accept_all.spi"}},
        {0x2, false, {"current:fx_image.spi", "current:fx_image_nopreview.spi", "program:fx_result_image.spi"}},
        {0x4, true, {"current:fx_archive.spi"}},
        {0xE, false,
         {"current:fx_archive.spi", "current:fx_image.spi", "current:fx_image_nopreview.spi",
          "program:fx_result_image.spi", "susie:fx_image_config.spi"}},
        {0x0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        catalogue.Search(c.flags, start, c.withUserFolder ? user.Path().c_str() : nullptr);
        EXPECT_EQ(catalogue.SearchFlags(), c.flags);
        EXPECT_EQ(Listing(), c.expected);
    }
}

TEST_F(CatalogueSearch, ReleaseFlagDecidesWhetherEntriesStayLoaded) {
    catalogue.Search(0x7, start, nullptr);
    ASSERT_EQ(catalogue.Count(), 4u);
    for (auto& entry : catalogue) EXPECT_FALSE(entry.IsLoaded()) << entry.Path();

    catalogue.Search(0x6, start, nullptr);
    ASSERT_EQ(catalogue.Count(), 4u);
    for (auto& entry : catalogue) EXPECT_TRUE(entry.IsLoaded()) << entry.Path();
}

// The user's folder is searched again when it is the start folder; the
// program's folder is not, however its path is spelt.
TEST_F(CatalogueSearch, OnlyTheProgramsFolderIsLeftOutWhenItIsTheStartFolder) {
    std::string shouted = user.Path();
    CharUpperA(shouted.data());
    for (const std::string& programFolder : {user.Path(), user.Path() + "\\", shouted}) {
        SCOPED_TRACE(programFolder);
        catalogue.Search(0x7, {user.Path(), programFolder}, user.Path().c_str());
        EXPECT_EQ(Listing(), (std::vector<std::string>{"user:fx_accept_all.spi", "user:fx_accept_all.spi"}));
    }
}

// The current directory as it is at the search (a file dialog may have
// moved it anywhere) is not where plug-ins come from.
TEST_F(CatalogueSearch, TheCurrentDirectoryOfTheMomentIsNotSearched) {
    ScopedCurrentDirectory cd(user.Path());
    catalogue.Search(0x7, {susie.Path(), susie.Path()}, nullptr);
    EXPECT_EQ(Listing(), std::vector<std::string>{"susie:fx_image_config.spi"});
}

TEST_F(CatalogueSearch, MissingSusieValueSkipsThatFolder) {
    testing_support::ScopedRegistryKey cleared(kSusieKey);
    catalogue.Search(0xF, {user.Path(), user.Path()}, nullptr);
    EXPECT_EQ(Listing(), std::vector<std::string>{"user:fx_accept_all.spi"});
}

TEST_F(CatalogueSearch, AppendMovesALoadedEntryToTheEnd) {
    catalogue.Search(0x7, {user.Path(), user.Path()}, nullptr);
    core::PluginModule extra(testing_support::FixturePath("fx_image.spi"));
    ASSERT_NE(extra.Load(), 0u);
    catalogue.Append(std::move(extra));
    EXPECT_FALSE(extra.IsLoaded());
    ASSERT_EQ(catalogue.Count(), 2u);
    EXPECT_TRUE(catalogue[1].IsLoaded());
    EXPECT_EQ(catalogue[1].Path(), testing_support::FixturePath("fx_image.spi"));

    catalogue.LoadAll();
    EXPECT_TRUE(catalogue[0].IsLoaded());
}

}  // namespace

namespace {

// Runs in both prefixes: on 64-bit Windows a 64-bit plug-in is listed and
// loads; on 32-bit Windows it is listed as not usable and never loaded.
TEST(CatalogueKinds, A64BitPluginRunsOnlyOn64BitWindows) {
    TempFolder folder;
    const std::string path = folder.AddFixture("fx_image.sph");
    core::PluginCatalogue catalogue;
    ASSERT_TRUE(catalogue.Search(core::kSearchImagePlugins | core::kSearchArchivePlugins, {}, folder.Path().c_str()));
    bool listed = false;
    for (core::PluginModule& entry : catalogue) listed = listed || entry.Path() == path;
    if (core::SixtyFourBitWindows()) {
        EXPECT_TRUE(listed);
        EXPECT_TRUE(catalogue.NotUsableHere().empty());
        EXPECT_EQ(core::PluginModule(path).Load(), susie::kTypeImage);
    } else {
        EXPECT_FALSE(listed);
        EXPECT_EQ(catalogue.NotUsableHere(), std::vector<std::string>{path});
        EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    }
}

}  // namespace
