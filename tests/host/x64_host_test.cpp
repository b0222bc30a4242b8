// 64-bit plug-ins (.sph) beside 32-bit ones: listed together, run in the
// 64-bit host, and what they return is what the 32-bit build of the same
// plug-in returns, but for numbers past 4 GiB, which say so.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "entry_table.h"
#include "fixture_format.h"
#include "hostile_files.h"
#include "mbcs.h"
#include "plugin_catalogue.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "skip_progress.h"
#include "start_folders.h"
#include "test_support.h"
#include "zip_writer.h"

using testing_support::TempFolder;

namespace {


// Loads 32-bit and 64-bit builds of the same plug-ins and compares their results byte by byte.
// SetUp stops the shared plug-in host, so no test leans on a process an earlier one started. Axzip
// puts a build into the test's own plug-in folder, and List turns the table handle a loaded
// plug-in returns into plain records. Those records then drive the later calls, since an entry is
// fetched by the position its listing gave.
class X64Host : public ::testing::Test {
protected:
    void SetUp() override { core::PluginHost::Instance().Stop(); }

    // Our ZIP plug-in of the kind, copied beside the test's files.
    std::string Axzip(const char* kind) {
        const std::string path = plugins / (std::string("axzip") + kind);
        CopyFileA((testing_support::ProgramFolder() + "axzip" + kind).c_str(), path.c_str(), FALSE);
        return path;
    }

    std::vector<susie::FileEntryRecord> List(const core::PluginModule& plugin, const std::string& archive) {
        HLOCAL table = nullptr;
        EXPECT_EQ(plugin.GetArchiveInfo(archive.c_str(), 0, 0, &table), susie::kSuccess);
        std::vector<susie::FileEntryRecord> records;
        core::EntryTableView view(table);
        for (size_t i = 0; i < view.Count(); ++i) records.push_back(view[i]);
        // The view reads from this block, so the records had to be copied into the vector first;
        // the caller gets no handle to free.
        LocalFree(table);
        return records;
    }

    TempFolder plugins, files;
};

TEST_F(X64Host, BothKindsAreListedSideBySideAndThe64BitOneRunsInTheX64Host) {
    ASSERT_TRUE(core::SixtyFourBitWindows()) << "the suite runs in a 64-bit prefix";
    plugins.AddFixture("fx_image.spi", "a_image.spi");
    plugins.AddFixture("fx_archive.sph", "b_archive.sph");
    // The upper-case ending checks that the kind is recognised whatever its case.
    plugins.AddFixture("fx_image.sph", "c_image.SPH");
    // Sorts between the third and fourth expected names, so it would show up in the comparison if
    // the search took it for a plug-in.
    plugins.Write("d_other.sp", "not a plug-in");
    // Both builds of one plug-in side by side: the program's own width runs.
    plugins.AddFixture("fx_archive.spi", "e_both.spi");
    plugins.AddFixture("fx_archive.sph", "e_both.sph");
    core::PluginCatalogue catalogue;
    ASSERT_TRUE(catalogue.Search(core::kSearchImagePlugins | core::kSearchArchivePlugins, {}, plugins.Path().c_str()));
    std::vector<std::string> names;
    for (size_t i = 0; i < catalogue.Count(); ++i) names.push_back(catalogue.Entry(i).FileName());
    // Keeps begin() + 4 within the vector. Only the first four names are compared, so plug-ins
    // listed after them do not matter.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"a_image.spi", "b_archive.sph", "c_image.SPH", "e_both.spi"}));
    EXPECT_EQ(catalogue[0].Width(), core::PluginWidth::k32);
    EXPECT_EQ(catalogue[1].Width(), core::PluginWidth::k64);
    EXPECT_EQ(catalogue[2].Width(), core::PluginWidth::k64);

    // A picture through the 64-bit build is the 32-bit build's, bit for bit.
    const std::string picture = files.Write("p.fx", hostile_testing::Picture(fixture::kPictureMagic, 3, 2));
    // Joins the header block and the bits block into one string, so a single comparison covers
    // both. The lengths come from LocalSize, which means blocks of different sizes fail too.
    auto decode = [&](const core::PluginModule& plugin, susie::PictureInfoRecord* info) {
        EXPECT_EQ(plugin.GetPictureInfo(picture.c_str(), 0, 0, info), susie::kSuccess);
        HLOCAL header = nullptr, bits = nullptr;
        EXPECT_EQ(plugin.GetPicture(picture.c_str(), 0, 0, &header, &bits, core::SkipProgress, 0), susie::kSuccess);
        std::string bytes(static_cast<const char*>(LocalLock(header)), LocalSize(header));
        bytes.append(static_cast<const char*>(LocalLock(bits)), LocalSize(bits));
        LocalFree(header);
        LocalFree(bits);
        return bytes;
    };
    catalogue[0].Load();
    catalogue[2].Load();
    susie::PictureInfoRecord info32{}, info64{};
    const std::string bytes32 = decode(catalogue[0], &info32);
    EXPECT_EQ(decode(catalogue[2], &info64), bytes32);
    EXPECT_NE(core::PluginHost::Instance().Process(0, core::X64Host()), nullptr);
    EXPECT_EQ(info64.width, 3);
    EXPECT_EQ(info64.height, 2);
    // Stops short of hInfo, a handle whose value may differ between two calls even when the
    // pictures are the same.
    EXPECT_EQ(std::memcmp(&info64, &info32, offsetof(susie::PictureInfoRecord, hInfo)), 0);
}

TEST_F(X64Host, OurZipPluginListsAndExtractsAlikeInBothKinds) {
    // One entry is deflated (method 8) and lies in a subfolder, the other lies at the root, so
    // paths and decompression are both exercised.
    const std::string archive = files.Write(
        "a.zip", ziptest::BuildZip({{.name = "dir/one.txt", .data = "one", .method = 8}, {.name = "two.txt", .data = "2"}}));
    core::PluginModule spi(Axzip(".spi")), sph(Axzip(".sph"));
    ASSERT_EQ(spi.Load(), susie::kTypeArchive);
    ASSERT_EQ(sph.Load(), susie::kTypeArchive);
    const std::vector<susie::FileEntryRecord> records = List(spi, archive);
    const std::vector<susie::FileEntryRecord> records64 = List(sph, archive);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records64.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Compares whole records, so bytes after a name's terminating null must agree as well.
        EXPECT_EQ(std::memcmp(&records64[i], &records[i], sizeof records[i]), 0) << i;
        susie::FileEntryRecord info{};
        // The path and the file name are joined with nothing between them, so the listed path has
        // to bring its own trailing separator.
        EXPECT_EQ(sph.GetFileInfo(archive.c_str(), 0, (std::string(records[i].path) + records[i].filename).c_str(),
                                  0, &info),
                  susie::kSuccess);
        EXPECT_EQ(std::memcmp(&info, &records[i], sizeof info), 0) << i;
        HLOCAL bytes = nullptr;
        // For memory output the destination argument is the address of a handle, not a path: the
        // plug-in stores its block there, and the test frees it.
        ASSERT_EQ(sph.GetFile(archive.c_str(), static_cast<long>(records64[i].position),
                              reinterpret_cast<char*>(&bytes), susie::kOutputMemory, core::SkipProgress, 0),
                  susie::kSuccess);
        // The block's size is taken as the entry's length, so it must be exact: 3 bytes for "one"
        // and 1 for "2".
        EXPECT_EQ(std::string(static_cast<const char*>(LocalLock(bytes)), LocalSize(bytes)), i == 0 ? "one" : "2");
        LocalFree(bytes);
    }
    // Into a folder, by the plug-in's own hand.
    const std::string out = files.MakeFolder("out");
    // With flag 0 the same argument is a folder, and the plug-in names the file itself. The cast
    // is there because the parameter is not const.
    ASSERT_EQ(sph.GetFile(archive.c_str(), static_cast<long>(records64[1].position), const_cast<char*>(out.c_str()), 0,
                          core::SkipProgress, 0),
              susie::kSuccess);
    EXPECT_EQ(testing_support::ReadFile(out + "\\two.txt"), "2");
}

TEST_F(X64Host, NumbersPast4GiBSaySoAndTheRestStandWhole) {
    // A sparse file: 5 GiB of nothing, then the archive.
    constexpr uint64_t kStart = 5ULL << 30;
    // The ordinary ZIP offset fields hold 32 bits, so an archive starting at 5 GiB needs the ZIP64
    // fields and end record to state where its entry lies.
    const std::string zip = ziptest::BuildZip({{.name = "far.txt", .data = "far", .zip64Fields = true}},
                                              {.zip64End = true, .startsAt = kStart});
    const std::string archive = files / "far.zip";
    ASSERT_TRUE(testing_support::WriteFileAt(core::ToWide(archive.c_str()), zip, kStart));
    core::PluginModule sph(Axzip(".sph"));
    ASSERT_EQ(sph.Load(), susie::kTypeArchive);
    const std::vector<susie::FileEntryRecord> records = List(sph, archive);
    ASSERT_EQ(records.size(), 1u);
    // Cut to 32 bits, an offset of 5368709120 would read as 1073741824, a believable but wrong
    // place, so a marker value is expected instead.
    EXPECT_EQ(records[0].position, core::kBeyond32Bits);
    // The size fits in 32 bits, so it keeps its real value beside the marked position.
    EXPECT_EQ(records[0].filesize, 3u);
    EXPECT_STREQ(records[0].filename, "far.txt");
}

}  // namespace
