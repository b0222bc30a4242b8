#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_format.h"
#include "mbcs.h"
#include "plugin_catalogue.h"
#include "plugin_host.h"
#include "plugin_selection.h"
#include "registry_keys.h"
#include "susie_plugin.h"
#include "test_support.h"

using testing_support::ScopedCurrentDirectory;
using testing_support::ScopedRegistryKey;
using testing_support::TempFolder;

namespace {

// SetUp writes the Susie folder here as the value "Path", and the search looks for it here.
constexpr char kSusieKey[] = "Software\\Hollin\\Susie\\Plug-in";

std::string NameOf(const core::PluginModule* module) { return core::GetFileNamePart(module->Path().c_str()); }

// Four folders: the folder the program was started in, the program's own
// folder, a folder of the user's choice and the Susie viewer's folder, each
// holding known fixture plug-ins.
class CatalogueSearch : public ::testing::Test {
protected:
    // The start folder mixes three usable plug-ins with files that must not be listed: incomplete
    // plug-ins, one of another type, a text file and a .spi that is no DLL. The other folders hold
    // one plug-in each, so a label shows at once which folder was searched.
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
        // The added backslash makes the comparison stop at a whole folder name, so a folder whose
        // path merely begins like another's does not match.
        std::vector<std::pair<std::string, std::string>> labels = {
            {current.Path() + "\\", "current:"},
            {program.Path() + "\\", "program:"},
            {user.Path() + "\\", "user:"},
            {susie.Path() + "\\", "susie:"}};
        for (auto& entry : catalogue) {
            // An entry from none of the four folders keeps the "?:" label with its full path, so
            // it shows up in the failure message.
            std::string label = "?:" + entry.Path();
            for (auto& [folder, name] : labels) {
                if (entry.Path().rfind(folder, 0) == 0) label = name + entry.Path().substr(folder.size());
            }
            listing.push_back(label);
        }
        // Only runs of one folder are sorted, so the order of the folders themselves is still
        // tested. With three "current" entries and one "program" entry, end stops at 3, the range
        // 0 to 3 is sorted, and the next run begins at 3.
        for (size_t begin = 0; begin < listing.size();) {
            std::string folder = listing[begin].substr(0, listing[begin].find(':'));
            size_t end = begin;
            while (end < listing.size() && listing[end].rfind(folder + ":", 0) == 0) ++end;
            std::sort(listing.begin() + begin, listing.begin() + end);
            begin = end;
        }
        return listing;
    }

    const core::PluginEntry* Find(const std::string& fileName) {
        for (auto& entry : catalogue) {
            if (entry.FileName() == fileName) return &entry;
        }
        return nullptr;
    }

    // The declaration order matters: start copies the paths of current and program, so both must
    // exist first. The catalogue comes last and is therefore destroyed first, before the folders
    // whose DLLs it may still have loaded.
    TempFolder current, program, user, susie;
    core::StartFolders start{current.Path(), program.Path()};
    ScopedRegistryKey susieKey{kSusieKey};
    core::PluginCatalogue catalogue;
};

// With both kinds every plug-in file is listed, usable or not, so that the
// plug-in list can say what is wrong with it; with one kind only the
// plug-ins of that kind.
TEST_F(CatalogueSearch, FoldersAndFlagsChooseWhatIsListed) {
    const std::vector<std::string> allCurrent = {
        "current:broken.spi",        "current:fx_archive.spi",        "current:fx_archive_nofileinfo.spi",
        "current:fx_image.spi",      "current:fx_image_nopreview.spi", "current:fx_no_issupported.spi",
        "current:fx_no_plugininfo.spi", "current:fx_other_type.spi"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = allCurrent;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        uint32_t flags;
        bool withUserFolder;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0x6, true, with({"program:fx_result_image.spi", "user:fx_accept_all.spi"})},
        {0x2, false, {"current:fx_image.spi", "current:fx_image_nopreview.spi", "program:fx_result_image.spi"}},
        {0x4, true, {"current:fx_archive.spi"}},
        {0xE, false, with({"program:fx_result_image.spi", "susie:fx_image_config.spi"})},
        {0x0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        catalogue.Search(c.flags, start, c.withUserFolder ? user.Path().c_str() : nullptr);
        EXPECT_EQ(catalogue.SearchFlags(), c.flags);
        EXPECT_EQ(Listing(), c.expected);
    }
}

// What the list shows of a file that is no usable plug-in, and of one that
// is: its kind, its bits, its exports, read without trusting the file.
TEST_F(CatalogueSearch, EachFileIsListedWithWhatItIsOrWhyItCannotBeUsed) {
    current.AddFixture("fx_image.sph", "sixty_four.spi");
    catalogue.Search(0x7, start, nullptr);
    struct Case {
        const char* file;
        core::PluginState state;
        const char* detail;
    };
    const Case cases[] = {
        {"fx_image.spi", core::PluginState::kWorking, ""},
        {"broken.spi", core::PluginState::kNotLoadable, "DLL ではありません"},
        {"fx_no_plugininfo.spi", core::PluginState::kNotLoadable, "必要な関数がありません: GetPluginInfo"},
        {"fx_no_issupported.spi", core::PluginState::kNotLoadable, "必要な関数がありません: IsSupported"},
        {"fx_archive_nofileinfo.spi", core::PluginState::kNotLoadable, "必要な関数がありません: GetFileInfo"},
        {"fx_other_type.spi", core::PluginState::kNotLoadable,
         "画像 (00IN) でも書庫 (00AM) でもありません: \"00XX\""},
        {"sixty_four.spi", core::PluginState::kNotLoadable, "このプログラムでは動かない DLL です: 64 ビット"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const core::PluginEntry* entry = Find(c.file);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->State(), c.state);
        EXPECT_EQ(entry->StateDetail(), c.detail);
        EXPECT_EQ(entry->IsUsable(), c.state == core::PluginState::kWorking);
        EXPECT_FALSE(entry->Module().IsLoaded());
    }

    const core::PluginFacts& image = Find("fx_image.spi")->Facts();
    EXPECT_EQ(image.type, susie::kTypeImage);
    EXPECT_EQ(image.bits, 32u);
    EXPECT_EQ(core::ExportNames(image.exports), "GetPluginInfo IsSupported GetPictureInfo GetPicture GetPreview");
    EXPECT_EQ(image.about, "Tarnwick fixture plug-in");
    EXPECT_EQ(image.fileTypes, (std::vector<core::FileType>{{"*.fx", "Fixture files"}}));
    EXPECT_EQ(Find("sixty_four.spi")->Facts().bits, 64u);
    EXPECT_TRUE(Find("fx_image_config.spi") == nullptr);
}

TEST_F(CatalogueSearch, ReleaseFlagDecidesWhetherEntriesStayLoaded) {
    catalogue.Search(0x3, start, nullptr);
    ASSERT_EQ(catalogue.Count(), 3u);
    for (auto& entry : catalogue) EXPECT_FALSE(entry.Module().IsLoaded()) << entry.Path();

    catalogue.Search(0x2, start, nullptr);
    ASSERT_EQ(catalogue.Count(), 3u);
    for (auto& entry : catalogue) EXPECT_TRUE(entry.Module().IsLoaded()) << entry.Path();
}

// The user's folder is searched again when it is the start folder; the
// program's folder is not, however its path is spelt.
TEST_F(CatalogueSearch, OnlyTheProgramsFolderIsLeftOutWhenItIsTheStartFolder) {
    std::string shouted = user.Path();
    CharUpperA(shouted.data());
    for (const std::string& programFolder : {user.Path(), user.Path() + "\\", shouted}) {
        SCOPED_TRACE(programFolder);
        catalogue.Search(0x7, {user.Path(), programFolder}, user.Path().c_str());
        // Start, program and user folder are one and the same here. Two entries mean that only the
        // program's turn was skipped; three would mean that the other spelling was not recognised.
        EXPECT_EQ(Listing(), (std::vector<std::string>{"user:fx_accept_all.spi", "user:fx_accept_all.spi"}));
    }
}

// The current directory as it is at the search (a file dialog may have
// moved it anywhere) is not where plug-ins come from.
TEST_F(CatalogueSearch, TheCurrentDirectoryOfTheMomentIsNotSearched) {
    // If the current directory were searched, fx_accept_all.spi from the user's folder would
    // appear in the listing.
    ScopedCurrentDirectory cd(user.Path());
    catalogue.Search(0x7, {susie.Path(), susie.Path()}, nullptr);
    EXPECT_EQ(Listing(), std::vector<std::string>{"susie:fx_image_config.spi"});
}

TEST_F(CatalogueSearch, MissingSusieValueSkipsThatFolder) {
    // Without the value that SetUp wrote, bit 0x8 of 0xF asks for a folder that nothing names; the
    // rest of the search must still go through.
    testing_support::ScopedRegistryKey cleared(kSusieKey);
    catalogue.Search(0xF, {user.Path(), user.Path()}, nullptr);
    EXPECT_EQ(Listing(), std::vector<std::string>{"user:fx_accept_all.spi"});
}

TEST_F(CatalogueSearch, AppendMovesALoadedEntryToTheEndAndDropsWhatIsNoPlugin) {
    catalogue.Search(0x7, {user.Path(), user.Path()}, nullptr);
    core::PluginModule extra(testing_support::FixturePath("fx_image.spi"));
    ASSERT_NE(extra.Load(), 0u);
    EXPECT_TRUE(catalogue.Append(std::move(extra)));
    EXPECT_FALSE(extra.IsLoaded());
    ASSERT_EQ(catalogue.Count(), 2u);
    EXPECT_TRUE(catalogue[1].IsLoaded());
    EXPECT_EQ(catalogue[1].Path(), testing_support::FixturePath("fx_image.spi"));
    EXPECT_EQ(catalogue.Entry(1).Facts().type, susie::kTypeImage);

    EXPECT_FALSE(catalogue.Append(core::PluginModule(testing_support::FixturePath("fx_other_type.spi"))));
    EXPECT_EQ(catalogue.Count(), 2u);

    catalogue.LoadAll();
    EXPECT_TRUE(catalogue[0].IsLoaded());
}

// The choices in the registry as the catalogue applies them: the order by
// file name, with the plug-ins it does not name after those it names and an
// appended entry (the codec library) last unless moved; a plug-in that is
// off is listed but neither loaded nor asked.
class CatalogueChoices : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"fx_image.spi", "fx_archive.spi", "fx_accept_all.spi"}) folder.AddFixture(name);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& entry : catalogue) names.push_back(entry.FileName());
        return names;
    }
    void Build(const core::PluginChoices& choices) {
        catalogue.SetChoices(choices);
        catalogue.Search(0x7, {folder.Path(), folder.Path()}, nullptr);
        catalogue.Append(core::PluginModule(testing_support::FixturePath("fx_codec.dll")));
        catalogue.Arrange();
    }

    ScopedRegistryKey appKey{TW_REG_APP_KEY};
    TempFolder folder;
    core::PluginCatalogue catalogue;
};

TEST_F(CatalogueChoices, TheSavedOrderComesFirstNewPluginsAfterItAndTheCodecLastUnlessMoved) {
    struct Case {
        std::vector<std::string> order;
        std::vector<std::string> expected;
    };
    // At most one plug-in of a case is new: the folder lists them in its own
    // order.
    const Case cases[] = {
        {{"fx_archive.spi", "fx_accept_all.spi", "fx_image.spi", "fx_codec.dll"},
         {"fx_archive.spi", "fx_accept_all.spi", "fx_image.spi", "fx_codec.dll"}},
        // fx_image.spi is new since the order was saved: before the codec.
        {{"FX_ARCHIVE.SPI", "fx_accept_all.spi", "fx_codec.dll"},
         {"fx_archive.spi", "fx_accept_all.spi", "fx_image.spi", "fx_codec.dll"}},
        // The codec moved up: new plug-ins go to the very end.
        {{"fx_codec.dll", "fx_archive.spi", "fx_accept_all.spi"},
         {"fx_codec.dll", "fx_archive.spi", "fx_accept_all.spi", "fx_image.spi"}},
        // Names of plug-ins that are gone, and names that are no file names,
        // change nothing.
        {{"gone.spi", "..\\up.spi", "fx_image.spi", "fx_archive.spi", "fx_accept_all.spi"},
         {"fx_image.spi", "fx_archive.spi", "fx_accept_all.spi", "fx_codec.dll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.front());
        core::PluginChoices choices;
        choices.SetOrder(c.order);
        Build(choices);
        EXPECT_EQ(Names(), c.expected);
    }
}

TEST_F(CatalogueChoices, APluginThatIsOffIsNeitherLoadedNorAskedAndComesBackWhenOn) {
    folder.AddFixture("fx_accept_all_counted.spi");
    const std::string log = folder / "fx_accept_all_counted.spi.log";
    core::PluginChoices choices;
    choices.SetOrder({"fx_accept_all_counted.spi", "fx_image.spi"});
    choices.Set("fx_accept_all_counted.spi", {false, {}});
    Build(choices);

    TempFolder files;
    const std::string picture = files.Write("a.fx", std::string(fixture::kPictureMagic, 6) + std::string(4, '\0'));
    core::PluginModule* chosen = core::SelectForFile(catalogue, picture.c_str(), 0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(NameOf(chosen), "fx_image.spi");
    EXPECT_FALSE(testing_support::FileExists(log)) << testing_support::ReadFile(log);
    EXPECT_EQ(catalogue.Entry(0).State(), core::PluginState::kNotAsked);

    choices.Set("fx_accept_all_counted.spi", {true, {}});
    Build(choices);
    chosen = core::SelectForFile(catalogue, picture.c_str(), 0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(NameOf(chosen), "fx_accept_all_counted.spi");
}

// With an extension list a plug-in is asked only for names with one of its
// extensions; without one, for every file.
TEST_F(CatalogueChoices, AnExtensionListKeepsAPluginToItsExtensions) {
    core::PluginChoices choices;
    choices.SetOrder({"fx_accept_all.spi"});
    choices.Set("fx_accept_all.spi", {true, "*.tlg;*.tlg6"});
    Build(choices);
    TempFolder files;
    const std::string bytes = std::string(fixture::kPictureMagic, 6) + std::string(4, '\0');
    struct Case {
        const char* name;
        const char* chosen;
    };
    const Case cases[] = {{"a.fx", "fx_image.spi"}, {"a.TLG", "fx_accept_all.spi"}, {"a.tlg6", "fx_accept_all.spi"},
                          {"a.tlg7", "fx_image.spi"}, {"tlg", "fx_image.spi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PluginModule* chosen = core::SelectForFile(catalogue, files.Write(c.name, bytes).c_str(), 0);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(NameOf(chosen), c.chosen);
        char header[2048] = {};
        std::memcpy(header, bytes.data(), bytes.size());
        chosen = core::SelectForHeader(catalogue, c.name, header);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(NameOf(chosen), c.chosen);
    }
}

// A plug-in that crashed in this run is shown as failed, with what it did,
// and is used again once forgiven.
TEST_F(CatalogueChoices, AFailedPluginIsShownAsFailedUntilTurnedOnAgain) {
    folder.AddFixture("fx_hostile_av_issupported.spi");
    testing_support::CapturedMessageBoxes boxes;
    core::PluginChoices choices;
    choices.SetOrder({"fx_hostile_av_issupported.spi"});
    Build(choices);
    const std::string path = catalogue.Entry(0).Path();
    TempFolder files;
    const std::string hostile = files.Write("a.fx", std::string(fixture::kHostileMagic, 6) + std::string(4, '\0'));

    core::SelectForFile(catalogue, hostile.c_str(), 0);
    EXPECT_EQ(catalogue.Entry(0).State(), core::PluginState::kFailed);
    EXPECT_EQ(catalogue.Entry(0).StateDetail().rfind("IsSupported: アクセス違反", 0), 0u)
        << catalogue.Entry(0).StateDetail();
    EXPECT_FALSE(catalogue.Entry(0).IsUsable());

    core::PluginHost::Instance().Forgive(path);
    EXPECT_EQ(catalogue.Entry(0).State(), core::PluginState::kWorking);
    EXPECT_TRUE(catalogue.Entry(0).IsUsable());
}

}  // namespace

namespace {

// Runs in both prefixes: on 64-bit Windows a 64-bit plug-in is listed and
// loads; on 32-bit Windows it is listed as not usable here and never loaded.
TEST(CatalogueKinds, A64BitPluginRunsOnlyOn64BitWindows) {
    TempFolder folder;
    const std::string path = folder.AddFixture("fx_image.sph");
    core::PluginCatalogue catalogue;
    ASSERT_TRUE(catalogue.Search(core::kSearchImagePlugins | core::kSearchArchivePlugins, {}, folder.Path().c_str()));
    const core::PluginEntry* listed = nullptr;
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        if (catalogue.Entry(i).Path() == path) listed = &catalogue.Entry(i);
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Facts().bits, 64u);
    if (core::SixtyFourBitWindows()) {
        EXPECT_TRUE(listed->IsUsable()) << listed->StateDetail();
        EXPECT_EQ(core::PluginModule(path).Load(), susie::kTypeImage);
    } else {
        EXPECT_EQ(listed->State(), core::PluginState::kNotLoadable);
        EXPECT_NE(listed->StateDetail().find(core::kNotUsableHere), std::string::npos) << listed->StateDetail();
        EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    }
}

}  // namespace
