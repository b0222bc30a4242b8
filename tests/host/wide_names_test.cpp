// Names code page 932 cannot hold: the program has them by their short
// names; a plug-in with wide-character exports gets the long names whole,
// in this process and in both hosts, and one without them the short names.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "hostile_files.h"
#include "mbcs.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "skip_progress.h"
#include "test_support.h"
#include "zip_writer.h"

using testing_support::TempFolder;

namespace {


// Writes archives under folders named in Korean and emoji, hands plug-ins their short paths, and
// checks what comes back. The names start as UTF-8 literals that Wide turns into UTF-16. SetUp
// creates the folders, and ShortName then gives the ANSI path a plug-in call takes, which works
// only once the file or folder exists. One test follows an entry from the listing to the file on
// disk; the other stops at the listing.
std::wstring Wide(const char8_t* utf8) {
    const char* bytes = reinterpret_cast<const char*>(utf8);
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, bytes, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes, -1, wide.data(), static_cast<int>(wide.size()));
    // The length of -1 made the count include the terminating null, which is dropped here: the
    // literal for the out folder gives 6 units, and 5 remain.
    wide.pop_back();
    return wide;
}

// The path as the program holds it: by its short name.
std::string ShortName(const std::wstring& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    // On success the call returns the length without the null, so the resize trims the buffer to
    // the path; on failure it returns 0 and the path becomes empty.
    shortPath.resize(GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH));
    return core::ToAnsi(shortPath.c_str());
}

class WideNames : public ::testing::Test {
protected:
    void SetUp() override {
        core::PluginHost::Instance().Stop();
        folder = core::ToWide(files.Path().c_str()) + Wide(u8"\\보관 🗂");
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        out = folder + Wide(u8"\\풀기 ✨");
        ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
    }
    // The setting outlives a test, and a failed ASSERT in the in-process case would otherwise
    // leave it on for the next one.
    void TearDown() override { core::SetPluginsInProcess(false); }

    TempFolder plugins, files;
    std::wstring folder, out;
};

TEST_F(WideNames, AWidePluginGetsTheLongNamesWholeWhereverItRuns) {
    const std::string zip = ziptest::BuildZip(
        {{.name = reinterpret_cast<const char*>(u8"바다.txt"), .data = "sea", .flags = ziptest::kFlagUtf8}});
    const std::wstring archive = folder + Wide(u8"\\압축 📦.zip");
    ASSERT_TRUE(testing_support::WriteFileAt(archive, zip));
    const std::string shortArchive = ShortName(archive), shortOut = ShortName(out);
    // On a volume that makes no short names this stops the test, as the ANSI path could not name
    // the archive.
    ASSERT_NE(shortArchive.find('~'), std::string::npos) << shortArchive;

    struct Case {
        const char* plugin;
        bool inProcess;
    } cases[] = {{"axzip.spi", false}, {"axzip.spi", true}, {"axzip.sph", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + (c.inProcess ? " in process" : " in its host"));
        core::SetPluginsInProcess(c.inProcess);
        const std::string path = plugins / c.plugin;
        CopyFileA((testing_support::ProgramFolder() + c.plugin).c_str(), path.c_str(), FALSE);
        core::PluginModule plugin(path);
        ASSERT_EQ(plugin.Load(), susie::kTypeArchive);
        HLOCAL table = nullptr;
        ASSERT_EQ(plugin.GetArchiveInfo(shortArchive.c_str(), 0, 0, &table), susie::kSuccess);
        const auto* records = static_cast<const susie::FileEntryRecord*>(LocalLock(table));
        // Copied out because the table is freed before the name and the position are used.
        const susie::FileEntryRecord first = records[0];
        EXPECT_EQ(records[1].method[0], 0);
        LocalUnlock(table);
        LocalFree(table);
        // Shown as well as code page 932 can.
        EXPECT_STREQ(first.filename, "??.txt");

        // Written by the plug-in under its own name, whole, into a folder
        // the program holds by its short name.
        ASSERT_EQ(plugin.GetFile(shortArchive.c_str(), static_cast<long>(first.position),
                                 const_cast<char*>(shortOut.c_str()), 0, core::SkipProgress, 0),
                  susie::kSuccess);
        const std::wstring written = out + Wide(u8"\\바다.txt");
        EXPECT_NE(GetFileAttributesW(written.c_str()), INVALID_FILE_ATTRIBUTES);
        // Removed so that the next case cannot pass on the file this one wrote.
        DeleteFileW(written.c_str());
    }
}

TEST_F(WideNames, APluginWithoutWideExportsGetsTheShortName) {
    const std::wstring archive = folder + Wide(u8"\\묶음 📦.fxa");
    ASSERT_TRUE(testing_support::WriteFileAt(archive, hostile_testing::Archive({{"a.txt", "abc"}}, 0, fixture::kArchiveMagic)));
    for (const char* kind : {".spi", ".sph"}) {
        SCOPED_TRACE(kind);
        core::PluginModule plugin(plugins.AddFixture(hostile_testing::OfKind("fx_archive.spi", kind)));
        ASSERT_EQ(plugin.Load(), susie::kTypeArchive);
        HLOCAL table = nullptr;
        // The ANSI form of the long name would hold question marks and name no file, so success
        // here means the plug-in got a path it could open.
        ASSERT_EQ(plugin.GetArchiveInfo(ShortName(archive).c_str(), 0, 0, &table), susie::kSuccess);
        EXPECT_STREQ(static_cast<const susie::FileEntryRecord*>(LocalLock(table))->filename, "a.txt");
        LocalUnlock(table);
        LocalFree(table);
    }
}

}  // namespace
