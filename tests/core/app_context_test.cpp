#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "dll_search.h"
#include "file_tree.h"
#include "plugin_host.h"
#include "registry_keys.h"
#include "susie_plugin.h"
#include "test_support.h"

using testing_support::CapturedMessageBoxes;
using testing_support::FixturePath;
using testing_support::GetRegistryDword;
using testing_support::ScopedCurrentDirectory;
using testing_support::ScopedRegistryKey;
using testing_support::SetRegistryBytes;
using testing_support::SetRegistryDword;
using testing_support::SetRegistryString;
using testing_support::TempFolder;

namespace {

constexpr char kConfigKey[] = TW_REG_APP_KEY "\\Config";

// GetTempPathA returns the path with a trailing backslash, so names are appended to it directly.
std::string TempPath() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// Each test starts without the program's keys and with an empty current
// directory. Where a test counts the plug-ins found, it makes that folder
// the program's folder too, so that no plug-in is found but the fixture
// codec library.
class Context : public ::testing::Test {
protected:
    // The order of the members matters: cd and onlyEmpty are built from empty's path and must come
    // after it. Destruction runs in reverse, so cd goes before the folder it points to; Windows
    // does not remove a folder that is still a process's current directory.
    ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    TempFolder empty;
    ScopedCurrentDirectory cd{empty.Path()};
    CapturedMessageBoxes boxes;
    std::string codec = FixturePath("fx_codec.dll");
    core::StartFolders onlyEmpty{empty.Path(), empty.Path()};
};

TEST_F(Context, FirstRunUsesConstructionDefaultsAndStoresThemAtTheEnd) {
    {
        core::AppContext context(codec.c_str());
        EXPECT_EQ(context.Settings().Flags(), 0x13u);
        EXPECT_EQ(context.Settings().performanceCount, 100u);
        EXPECT_EQ(context.Settings().OutPathType, 0);
        EXPECT_EQ(context.Settings().OutImageType, 0);
        EXPECT_EQ(context.Settings().OutPath, "");
    }
    DWORD flags = 0, count = 0;
    ASSERT_TRUE(GetRegistryDword(kConfigKey, "flags", flags));
    EXPECT_EQ(flags, 19u);
    ASSERT_TRUE(GetRegistryDword(kConfigKey, "performanceCount", count));
    EXPECT_EQ(count, 100u);
}

// How long a plug-in call may take goes to the plug-in host as the
// settings are read; a value out of range leaves the default.
TEST_F(Context, TheTimeLimitAndTheOneWindowSettingRoundTrip) {
    const struct {
        DWORD stored;
        uint32_t taken;
    } cases[] = {{90, 90}, {86399, 86399}, {0, 30}, {86400, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetRegistryDword(kConfigKey, "pluginTimeLimit", c.stored);
        SetRegistryDword(kConfigKey, "oneWindow", 1);
        {
            core::AppContext context(codec.c_str());
            EXPECT_EQ(context.Settings().pluginTimeLimit, c.taken);
            EXPECT_EQ(core::PluginTimeLimit(), c.taken * 1000);
            EXPECT_TRUE(context.Settings().oneWindow);
            context.Settings().oneWindow = false;
        }
        DWORD limit = 0, one = 1;
        ASSERT_TRUE(GetRegistryDword(kConfigKey, "pluginTimeLimit", limit));
        EXPECT_EQ(limit, c.taken);
        ASSERT_TRUE(GetRegistryDword(kConfigKey, "oneWindow", one));
        EXPECT_EQ(one, 0u);
    }
    core::SetPluginTimeLimit(30000);
}

// A batch run from the command line changes settings for itself only.
TEST_F(Context, ReadOnlySettingsAreNotWrittenAtTheEnd) {
    SetRegistryDword(kConfigKey, "OutPathType", 1);
    {
        core::AppContext context(codec.c_str());
        context.SetSettingsReadOnly();
        context.Settings().OutPathType = 2;
    }
    DWORD type = 0;
    ASSERT_TRUE(GetRegistryDword(kConfigKey, "OutPathType", type));
    EXPECT_EQ(type, 1u);
}

TEST_F(Context, KeyWithoutFlagsValueGivesTheOtherDefault) {
    SetRegistryDword(kConfigKey, "OutImageType", 2);
    core::AppContext context(codec.c_str());
    EXPECT_EQ(context.Settings().Flags(), 0x15u);
    EXPECT_EQ(context.Settings().OutImageType, 2);
    EXPECT_EQ(context.Settings().performanceCount, 100u);  // missing: left as it was
}

TEST_F(Context, FlagsBitsRoundTripAndUnknownBitsAreDropped) {
    SetRegistryDword(kConfigKey, "flags", 0xFF);
    {
        core::AppContext context(codec.c_str());
        const core::Settings& set = context.Settings();
        EXPECT_TRUE(set.createArchiveFolder && set.extractNestedArchives && set.extractSubfolders &&
                    set.extractImagesOnly && set.searchSusieFolder && set.searchUserFolder);
    }
    DWORD flags = 0;
    ASSERT_TRUE(GetRegistryDword(kConfigKey, "flags", flags));
    EXPECT_EQ(flags, 0x3Fu);
}

TEST_F(Context, StringValuesAreTakenUpTo520BytesWithTheirNul) {
    struct Case {
        std::string bytes;  // exactly as stored
        DWORD type;
        bool taken;
    };
    const Case cases[] = {
        {std::string(519, 'a') + '\0', REG_SZ, true},
        {std::string(520, 'b') + '\0', REG_SZ, false},
        // No terminating NUL. The byte after the data must not be 0 either,
        // or the system adds the NUL it finds there.
        {"C:\\outX", REG_SZ, false},
        {std::string("%TEMP%\\x") + '\0', REG_EXPAND_SZ, true},
        {std::string("C:\\x") + '\0', REG_BINARY, false},
    };
    for (const Case& c : cases) {
        DWORD size = static_cast<DWORD>(c.bytes.back() == 'X' ? c.bytes.size() - 1 : c.bytes.size());
        SetRegistryBytes(kConfigKey, "OutPath", c.bytes.data(), size, c.type);
        core::AppContext context(codec.c_str());
        context.SetRegistryCleared();
        EXPECT_EQ(context.Settings().OutPath, c.taken ? c.bytes.substr(0, c.bytes.size() - 1) : "") << c.bytes.size();
    }
}

TEST_F(Context, ClearedRegistryIsNotWrittenAgain) {
    {
        core::AppContext context(codec.c_str());
        context.SetRegistryCleared();
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetRegistryDword(kConfigKey, "flags", flags));
}

TEST_F(Context, WorkFolderIsTheFirstFreeSpiName) {
    std::string temp = TempPath();
    // A file of the first name is stepped over; a folder that a crashed
    // copy left is reused.
    testing_support::RemoveTree(temp + "~SPI0000");
    testing_support::RemoveTree(temp + "~SPI0001");
    HANDLE blocker = CreateFileA((temp + "~SPI0000").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(blocker);
    CreateDirectoryA((temp + "~SPI0001").c_str(), nullptr);
    testing_support::LeaveWorkFolderMark(temp + "~SPI0001");
    {
        core::AppContext context(codec.c_str());
        EXPECT_EQ(std::string(context.WorkFolder()), temp + "~SPI0001\\");
    }
    DeleteFileA((temp + "~SPI0000").c_str());
    EXPECT_FALSE(testing_support::FileExists(temp + "~SPI0001"));  // removed at the end
}

TEST_F(Context, DestructionRemovesTheWorkFolderWithAllItHolds) {
    std::string folder;
    {
        core::AppContext context(codec.c_str());
        folder = context.WorkFolder();
        HANDLE f = CreateFileA((folder + "probe.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr);
        CloseHandle(f);
        CreateDirectoryA((folder + "sub").c_str(), nullptr);
        context.SetRegistryCleared();
    }
    EXPECT_FALSE(testing_support::FileExists(folder));
}

// A copy that crashed left its work folder behind: the next start removes
// it, and leaves alone the folder of a copy still running.
TEST_F(Context, StartRemovesTheWorkFoldersOfCopiesNoLongerRunning) {
    core::AppContext running(codec.c_str());
    running.SetRegistryCleared();
    const std::string kept = std::string(running.WorkFolder()) + "copy.png";
    const std::string crashed = TempPath() + "~SPIfffe";
    testing_support::RemoveTree(crashed);
    ASSERT_TRUE(CreateDirectoryA(crashed.c_str(), nullptr));
    testing_support::LeaveWorkFolderMark(crashed);
    for (const std::string& file : {kept, crashed + "\\copy.png"}) {
        HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                               nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << file;
        CloseHandle(f);
    }

    core::AppContext next(codec.c_str());
    next.SetRegistryCleared();
    EXPECT_FALSE(testing_support::FileExists(crashed));
    EXPECT_NE(std::string(running.WorkFolder()), next.WorkFolder()) << "each copy has a folder of its own";
    EXPECT_TRUE(testing_support::FileExists(kept));
}

TEST_F(Context, ReloadBindsTheCodecLibraryAsTheLastEntry) {
    empty.AddFixture("fx_image.spi");
    core::AppContext context(codec.c_str(), onlyEmpty);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_NE(context.Codec(), nullptr);
    ASSERT_EQ(context.Catalogue().Count(), 2u);
    EXPECT_EQ(context.Catalogue()[1].Path(), codec);
    EXPECT_EQ(context.Catalogue().Entry(1).Facts().type, susie::kTypeImage);
    // Neither is loaded until it is used.
    EXPECT_FALSE(context.Catalogue()[1].IsLoaded());
    EXPECT_FALSE(context.Catalogue()[0].IsLoaded());
    EXPECT_EQ(context.Catalogue().SearchFlags(), 0xFu);  // 0x7, and 0x8 for the Susie folder

    context.Settings().searchSusieFolder = false;
    EXPECT_TRUE(context.Reload());
    EXPECT_EQ(context.Catalogue().SearchFlags(), 0x7u);
    EXPECT_EQ(context.Catalogue().Count(), 2u);
}

TEST_F(Context, MissingCodecLibraryWarnsAndLeavesItUnbound) {
    core::AppContext context((empty / "pixlode.dll").c_str(), onlyEmpty);
    EXPECT_EQ(context.Codec(), nullptr);
    EXPECT_EQ(context.Catalogue().Count(), 0u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "pixlode.dll is not found.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning!");
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));

    // A later failed reload shows nothing.
    boxes.Clear();
    EXPECT_FALSE(context.Reload());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Plug-ins come from the folder the program was started in, and from the
// program's own folder, wherever the current directory has moved since.
TEST_F(Context, PluginsComeFromTheStartFolderAndTheProgramsFolder) {
    empty.AddFixture("fx_image.spi");
    TempFolder programFolder, elsewhere;
    programFolder.AddFixture("fx_archive.spi");
    elsewhere.AddFixture("fx_accept_all.spi");
    core::AppContext context(codec.c_str(), {empty.Path(), programFolder.Path()});
    context.SetRegistryCleared();
    ScopedCurrentDirectory moved(elsewhere.Path());
    ASSERT_TRUE(context.Reload());
    std::vector<std::string> found;
    for (auto& entry : context.Catalogue()) found.push_back(entry.Path());
    EXPECT_EQ(found, (std::vector<std::string>{empty / "fx_image.spi", programFolder / "fx_archive.spi", codec}));
}

TEST(StartFolders, AreTheCurrentDirectoryAndTheProgramsFolder) {
    TempFolder folder;
    ScopedCurrentDirectory cd(folder.Path());
    const core::StartFolders start = core::StartFolders::OfThisProcess();
    EXPECT_TRUE(core::IsSameFolder(start.current, folder.Path())) << start.current;
    const std::string program = testing_support::ProgramFolder();
    // The context's form of the path has no trailing backslash, while the helper's has one.
    EXPECT_EQ(start.program + "\\", program);
    EXPECT_FALSE(core::IsSameFolder(start.program, start.current));
    // A folder that does not exist is not even the same as itself, so equal text is not enough for
    // a match.
    EXPECT_FALSE(core::IsSameFolder(folder / "missing", folder / "missing"));
}

TEST_F(Context, CurrentPathKeepsItsPreviousValueAndIsCut) {
    core::AppContext context(codec.c_str());
    context.SetRegistryCleared();
    context.SetCurrentPath("C:\\a.zip");
    context.SetCurrentPath("C:\\b");
    EXPECT_STREQ(context.CurrentPath(), "C:\\b");
    EXPECT_EQ(context.PreviousPath(), "C:\\a.zip");
    context.SetCurrentPath(std::string(600, 'x').c_str());
    EXPECT_EQ(std::string(context.CurrentPath()), std::string(518, 'x'));
    context.SetCurrentPath("");
    EXPECT_STREQ(context.CurrentPath(), "");
}

// Movable blocks, so that the system can tell a freed handle from a live one.
TEST_F(Context, EntryTableIsOwnedAndReplaced) {
    HLOCAL kept = LocalAlloc(LMEM_MOVEABLE, 428);
    {
        core::AppContext context(codec.c_str());
        context.SetRegistryCleared();
        HLOCAL first = LocalAlloc(LMEM_MOVEABLE, 428);
        context.SetEntryTable(first);
        HLOCAL second = LocalAlloc(LMEM_MOVEABLE, 428);
        context.SetEntryTable(second);
        EXPECT_EQ(context.EntryTable(), second);
        EXPECT_EQ(LocalFlags(first), LMEM_INVALID_HANDLE);
        context.ReleaseEntryTable();
        EXPECT_EQ(context.EntryTable(), nullptr);
        EXPECT_EQ(LocalFlags(second), LMEM_INVALID_HANDLE);
        context.SetEntryTable(kept);
    }
    EXPECT_EQ(LocalFlags(kept), LMEM_INVALID_HANDLE) << "freed with the context";
}

TEST_F(Context, OutputFolderFollowsTheOutPathType) {
    core::AppContext context(codec.c_str());
    context.SetRegistryCleared();
    char folder[520];
    context.Settings().OutPath = "D:\\out";
    context.Settings().OutPathType = 2;
    context.GetOutputFolder(folder, sizeof folder);
    EXPECT_STREQ(folder, "D:\\out");
    context.Settings().OutPathType = 1;
    context.GetOutputFolder(folder, sizeof folder);
    EXPECT_STREQ(folder, "");
    context.Settings().OutPathType = 0;
    context.GetOutputFolder(folder, sizeof folder);
    EXPECT_NE(std::string(folder).find("Desktop"), std::string::npos) << folder;
}

TEST(DllSearch, APlantedDllInTheCurrentDirectoryIsNotLoadedByBareName) {
    TempFolder planted;
    planted.AddFixture("fx_codec.dll", "twplanted.dll");
    ScopedCurrentDirectory cd(planted.Path());

    SetDllDirectoryA(nullptr);  // the default order first: the premise holds
    HMODULE found = LoadLibraryA("twplanted.dll");
    ASSERT_NE(found, nullptr);
    FreeLibrary(found);

    binding::HardenDllSearchPath();
    EXPECT_EQ(LoadLibraryA("twplanted.dll"), nullptr);
    HMODULE byPath = LoadLibraryA((planted / "twplanted.dll").c_str());
    EXPECT_NE(byPath, nullptr);
    FreeLibrary(byPath);
}

}  // namespace

namespace {

// The codec library the program ships: found by its bare name in the
// program's own folder, whatever the current directory holds.
TEST_F(Context, TheRealCodecLibraryIsBoundByItsBareName) {
    empty.AddFixture("fx_codec.dll", "pixlode.dll");  // planted: must not be the one loaded
    binding::HardenDllSearchPath();
    core::AppContext context;
    ASSERT_NE(context.Codec(), nullptr);
    ASSERT_GE(context.Catalogue().Count(), 1u);
    const core::PluginModule& last = context.Catalogue()[context.Catalogue().Count() - 1];
    EXPECT_EQ(last.Path(), "pixlode.dll");
    // The codec object the program writes with lives in the library found
    // in the program's folder.
    HMODULE writer = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<const char*>(context.Codec()), &writer));
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(writer, loaded, MAX_PATH);
    EXPECT_EQ(std::string(loaded), testing_support::ProgramFolder() + "pixlode.dll");
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
