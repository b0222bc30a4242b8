/*
 * Checks that facts learnt about plug-ins survive between runs, and that a search uses them in
 * place of loading the plug-in. The first test covers the byte form alone, turning records into
 * bytes and back. The fixture tests then run cache read, folder search and cache write in that
 * order, so each search sees only what the last one left on disk. Their evidence is a log the
 * counting plug-in writes at each load. The last test starts the whole program twice on one cache
 * file and looks for host processes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "fixture_format.h"
#include "plugin_cache.h"
#include "plugin_catalogue.h"
#include "plugin_host.h"
#include "plugin_selection.h"
#include "registry_keys.h"
#include "susie_plugin.h"
#include "test_support.h"

using testing_support::FixturePath;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

// How many times the counting fixture was loaded, by its log.
int Loads(const std::string& log) {
    const std::string text = ReadFile(log);
    int loads = 0;
    // The step past each hit keeps the loop moving: "load\nload\n" is found at 0 and at 5, which
    // gives 2.
    for (size_t at = text.find("load\n"); at != std::string::npos; at = text.find("load\n", at + 1)) ++loads;
    return loads;
}

// Builds a record the parser accepts, so that a test can spoil one thing in it and know that this
// alone causes the refusal.
core::CachedPlugin Record(const std::string& path) {
    core::PluginFacts facts;
    facts.type = susie::kTypeArchive;
    facts.bits = 32;
    facts.exports = core::ExportBit("GetPluginInfo") | core::ExportBit("GetFileW");
    facts.about = "表示 plug-in 1.0";
    facts.fileTypes = {{"*.zip", "ZIP"}, {"*.lzh;*.lha", "LHA"}};
    // Both numbers of the stamp need more than 32 bits. Cut to 32 they would be 3197704724 and 0,
    // and the comparison after reading back would fail.
    return {path, {123456789012ull, 0x01D9000000000000ull}, facts};
}

TEST(PluginCacheFile, ReadsBackWhatWasWrittenAndRefusesAnythingElse) {
    core::CachedPlugin broken = Record("C:\\p\\broken.spi");
    // The facts are emptied first because a record carries either a type or a problem; with the
    // type from Record left in, the parser would refuse it.
    broken.facts = {};
    broken.facts.problem = core::LoadProblem::kFailedInLoad;
    broken.facts.problemDetail = "GetPluginInfo: アクセス違反";
    const std::vector<core::CachedPlugin> records = {Record("C:\\p\\a.spi"), broken};
    const std::string bytes = core::FormatPluginCache(records);
    std::vector<core::CachedPlugin> back;
    ASSERT_TRUE(core::ParsePluginCache(bytes, &back));
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].path, records[i].path);
        EXPECT_EQ(back[i].stamp, records[i].stamp);
        EXPECT_EQ(back[i].facts, records[i].facts);
    }

    // Each damage of a record the program could not have written.
    auto formatted = [](auto change) {
        // Each change gets a fresh record, so no damage carries over from one case to the next.
        core::CachedPlugin record = Record("C:\\p\\a.spi");
        change(record);
        return core::FormatPluginCache({record});
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badMagic = bytes, badVersion = bytes, manyRecords = bytes;
    badMagic[0] = 'X';
    badVersion[4] = 2;
    // The record count starts at offset 8. With three of its bytes at 0xFF it claims far more than
    // the two records that follow, and the parser must refuse it rather than read past the end.
    manyRecords[8] = '\xFF', manyRecords[9] = '\xFF', manyRecords[10] = '\xFF';
    // The text with a NUL is built with its length, 3; without it the string would stop after "a"
    // and the record would be valid.
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 1)},
        {"a byte more", bytes + "x"},
        {"empty", ""},
        {"another form", badMagic},
        {"another version", badVersion},
        {"more records than there are", manyRecords},
        {"an unknown type", formatted([](auto& r) { r.facts.type = 0x31323334; })},
        {"neither 32 nor 64 bits", formatted([](auto& r) { r.facts.bits = 48; })},
        {"an unknown export", formatted([](auto& r) { r.facts.exports |= 0x80000000u; })},
        {"an unknown problem", formatted([](auto& r) { r.facts.problem = static_cast<core::LoadProblem>(99); })},
        {"a type and a problem", formatted([](auto& r) { r.facts.problem = core::LoadProblem::kNotDll; })},
        {"neither a type nor a problem", formatted([](auto& r) { r.facts.type = 0; })},
        {"a NUL inside a text", formatted([](auto& r) { r.facts.about = std::string("a\0b", 3); })},
        {"a pattern longer than a plug-in may give", formatted([](auto& r) { r.facts.fileTypes[0].pattern.assign(64, 'x'); })},
        {"an empty description", formatted([](auto& r) { r.facts.fileTypes[1].description.clear(); })},
        {"an empty path", formatted([](auto& r) { r.path.clear(); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The output starts with one record in it, so finding it empty afterwards proves that a
        // refusal clears it.
        std::vector<core::CachedPlugin> parsed = {Record("left")};
        EXPECT_FALSE(core::ParsePluginCache(c.bytes, &parsed));
        EXPECT_TRUE(parsed.empty());
    }
}

// A plug-in whose file is unchanged is listed from the cache without being
// loaded, and loaded once at its first use; a changed file, or a search
// told to ask afresh, asks it again.
class CachedCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = folder.AddFixture("fx_image_counted.spi");
        log = plugin + ".log";
        catalogue.UseCache(&cache);
    }
    void Search(uint32_t more = 0) {
        // Reading first makes the file on disk the only source of facts, which the damaged file
        // test depends on. Writing last keeps what this search learnt for the next one.
        cache.Read();
        // 0x7 asks for image and archive plug-ins and leaves them unloaded after the search. Start
        // and program folder are the same, so the folder is searched once and gives one entry per
        // file.
        catalogue.Search(0x7 | more, {folder.Path(), folder.Path()}, nullptr);
        cache.Write();
    }
    const core::PluginEntry& Entry() { return catalogue.Entry(0); }

    testing_support::ScopedRegistryKey appKey{TW_REG_APP_KEY};
    // Declaration order matters here: the cache takes its path from cacheFolder, and the catalogue
    // holds a pointer to the cache, so it has to be destroyed before it.
    TempFolder folder, cacheFolder, files;
    std::string plugin, log;
    core::PluginCache cache{cacheFolder / "plugins.cache"};
    core::PluginCatalogue catalogue;
};

TEST_F(CachedCatalogue, AnUnchangedPluginIsListedFromTheCacheAndLoadedOnlyWhenFirstUsed) {
    Search();
    EXPECT_EQ(Loads(log), 1);
    // This is a copy, not a reference, because the next search fills the catalogue anew.
    const core::PluginFacts asked = Entry().Facts();
    EXPECT_EQ(asked.type, susie::kTypeImage);

    // As the next start: the cache read again, the folder searched again.
    Search();
    ASSERT_EQ(catalogue.Count(), 1u);
    EXPECT_EQ(Loads(log), 1) << "listed without a load";
    EXPECT_EQ(Entry().Facts(), asked);
    EXPECT_FALSE(Entry().Module().IsLoaded());
    EXPECT_EQ(Entry().State(), core::PluginState::kWorking);

    const std::string picture = files.Write("a.fx", std::string(fixture::kPictureMagic, 6) + std::string(4, '\0'));
    // Choosing a plug-in for a file means asking the plug-in itself, so the cached facts no longer
    // suffice and the second load happens here.
    EXPECT_EQ(core::SelectForFile(catalogue, picture.c_str(), 0), &catalogue[0]);
    EXPECT_EQ(Loads(log), 2) << "one load at its first use";
}

TEST_F(CachedCatalogue, AChangedFileOrARequestToAskAfreshAsksThePluginAgain) {
    Search();
    ASSERT_EQ(Loads(log), 1);

    // The same file, written again a second later.
    HANDLE file = CreateFileA(plugin.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written = {};
    GetFileTime(file, nullptr, nullptr, &written);
    // A FILETIME is two 32-bit halves, so the sum is done on the joined 64-bit number to carry
    // from the low half into the high one.
    ULARGE_INTEGER later = {{written.dwLowDateTime, written.dwHighDateTime}};
    // File times count in steps of 100 nanoseconds, so 10000000 of them make one second. Size and
    // content stay the same, which leaves the time as the only sign of a change.
    later.QuadPart += 10000000;
    written = {later.LowPart, later.HighPart};
    SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    Search();
    EXPECT_EQ(Loads(log), 2);

    Search(core::kSearchAskAfresh);
    EXPECT_EQ(Loads(log), 3);
    // The search that asked afresh also stored its answers, so a plain search after it is served
    // from the cache and the count stays at 3.
    Search();
    EXPECT_EQ(Loads(log), 3);

    // Another plug-in under the same name: asked, and known for what it is.
    DeleteFileA(plugin.c_str());
    // The archive fixture is copied under the old plug-in's name. The path still matches the
    // cached record, so only the stamp can show that the record no longer applies.
    folder.AddFixture("fx_archive.spi", "fx_image_counted.spi");
    Search();
    EXPECT_EQ(Entry().Facts().type, susie::kTypeArchive);
}

TEST_F(CachedCatalogue, ADamagedCacheFileCountsAsNone) {
    Search();
    ASSERT_EQ(Loads(log), 1);
    std::string bytes = ReadFile(cache.File());
    ASSERT_FALSE(bytes.empty());
    // One byte in the middle is altered and the last one is dropped. The missing byte alone makes
    // the parser refuse the file, so the search finds no record and loads the plug-in a second
    // time.
    bytes[bytes.size() / 2] ^= 0x5A;
    bytes.pop_back();
    cacheFolder.Write("plugins.cache", bytes);
    Search();
    EXPECT_EQ(Loads(log), 2);
    EXPECT_EQ(Entry().Facts().type, susie::kTypeImage);
}

// One that crashes as it is loaded is kept as such: the next start does not
// load it again (and tells nobody again), until it is asked afresh.
TEST_F(CachedCatalogue, APluginThatCrashedAsItWasLoadedIsNotLoadedAgainAtTheNextStart) {
    const std::string hostile = folder.AddFixture("fx_hostile_av_load.spi");
    // The boxes are captured before the search, since the crash is reported to the user by a
    // message box while the search runs.
    testing_support::CapturedMessageBoxes boxes;
    Search();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const core::PluginEntry* entry = nullptr;
    // The folder now holds two plug-ins in file-system order, so the entry is found by its path
    // and not by its index.
    for (auto& e : catalogue) {
        if (e.Path() == hostile) entry = &e;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->State(), core::PluginState::kNotLoadable);
    EXPECT_NE(entry->StateDetail().find("読み込み中に異常終了しました"), std::string::npos) << entry->StateDetail();

    // As after a restart: the host has forgotten it.
    core::PluginHost::Instance().Forgive(hostile);
    Search();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    Search(core::kSearchAskAfresh);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // The host is one object for the whole test process, so the crash is cleared from it before
    // other tests run.
    core::PluginHost::Instance().Forgive(hostile);
}

// The program's start with everything cached runs no plug-in at all: no
// host is started, the codec library included.
TEST(CachedStart, WithEverythingCachedNoPluginHostStarts) {
    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    TempFolder start, cacheFolder;
    start.AddFixture("fx_image.spi");
    start.AddFixture("fx_archive.spi");
    const std::string codec = FixturePath("fx_codec.dll");
    const std::string cacheFile = cacheFolder / "plugins.cache";
    {
        core::AppContext first(codec.c_str(), {start.Path(), start.Path()}, cacheFile);
        first.SetRegistryCleared();
    }
    // Hosts left running by the first start would be mistaken for hosts of the second, so they are
    // stopped in between.
    core::PluginHost::Instance().Stop();
    core::AppContext context(codec.c_str(), {start.Path(), start.Path()}, cacheFile);
    context.SetRegistryCleared();
    ASSERT_NE(context.Codec(), nullptr);
    // Two plug-ins from the folder and the codec library, which is appended last and so is entry 2
    // below.
    ASSERT_EQ(context.Catalogue().Count(), 3u);
    for (int lane = 0; lane < core::kAllLanes; ++lane) EXPECT_EQ(core::PluginHost::Instance().Process(lane), nullptr);
    EXPECT_EQ(context.Catalogue().Entry(2).Facts().type, susie::kTypeImage);
    EXPECT_FALSE(context.Catalogue()[2].IsLoaded());

    // "リロード": every plug-in asked, in a host.
    context.Reload(core::AppContext::Ask::kAfresh);
    EXPECT_NE(core::PluginHost::Instance().Process(0), nullptr);
}

}  // namespace
