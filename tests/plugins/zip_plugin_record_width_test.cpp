// Offsets and sizes past 4 GiB: whole in the pointer-sized fields of a
// 64-bit plug-in's records, read here through the fixed-width description
// the 32-bit program reads them with (which the 64-bit compiler checks
// against the real records wherever it includes the header), and the
// largest value in a 32-bit plug-in's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "susie_plugin.h"
#include "susie_plugin_x64.h"
#include "zip_plugin_fixture.h"
#include "zip_writer.h"

namespace ziptest {
namespace {

constexpr bool k64Bit = sizeof(void*) == 8;

// The table's block as the bytes a host copies out of the plug-in.
std::string TableBytes(HLOCAL table) {
    std::string bytes(static_cast<const char*>(LocalLock(table)), LocalSize(table));
    LocalUnlock(table);
    LocalFree(table);
    return bytes;
}

TEST_F(ZipPluginTest, EntriesPast4GiBKeepTheirPositionsInA64BitPlugin) {
    // A sparse file: 5 GiB of nothing, then the archive.
    constexpr uint64_t kStart = 5ULL << 30;
    const std::string data = kText;
    const std::string zip = BuildZip({{.name = "far/away.txt", .data = data, .method = kDeflated, .zip64Fields = true},
                                      {.name = "near.txt", .data = "x", .zip64Fields = true}},
                                     {.zip64End = true, .startsAt = kStart});
    ASSERT_TRUE(testing_support::WriteFileAt(Wide(archive_, CP_ACP), zip, kStart));

    HLOCAL table = nullptr;
    ASSERT_EQ(plugin_.getArchiveInfo(archive_.c_str(), 0, 0, &table), susie::kSuccess);
    const std::string bytes = TableBytes(table);
    if (!k64Bit) {
        // No 32-bit host reaches past 4 GiB: the record says so with the largest value.
        ASSERT_GE(bytes.size(), 3 * sizeof(susie::FileEntryRecord));
        susie::FileEntryRecord first;
        std::memcpy(&first, bytes.data(), sizeof first);
        EXPECT_EQ(first.position, std::numeric_limits<uint32_t>::max());
        EXPECT_EQ(first.filesize, data.size());
        return;
    }
    ASSERT_GE(bytes.size(), 3 * sizeof(susie::FileEntryRecord64));
    susie::FileEntryRecord64 records[3];
    std::memcpy(records, bytes.data(), sizeof records);
    EXPECT_EQ(records[0].position, kStart);
    EXPECT_EQ(records[0].filesize, data.size());
    EXPECT_EQ(records[0].compsize, Deflate(data).size());
    EXPECT_EQ(records[0].crc, Crc32(data));
    EXPECT_STREQ(records[0].path, "far\\");
    EXPECT_STREQ(records[0].filename, "away.txt");
    EXPECT_GT(records[1].position, kStart);
    EXPECT_STREQ(records[1].filename, "near.txt");
    EXPECT_EQ(records[2].method[0], 0);

    // The wide table the same way, and the entry itself from where it lies.
    ASSERT_EQ(plugin_.getArchiveInfoW(archiveW_.c_str(), 0, 0, &table), susie::kSuccess);
    const std::string wideBytes = TableBytes(table);
    ASSERT_GE(wideBytes.size(), sizeof(susie::FileEntryRecordW64));
    susie::FileEntryRecordW64 wide;
    std::memcpy(&wide, wideBytes.data(), sizeof wide);
    EXPECT_EQ(wide.position, kStart);
    EXPECT_EQ(std::u16string(wide.filename), u"away.txt");

    std::string unpacked;
    EXPECT_EQ(GetToMemory(Input::kFile, static_cast<uintptr_t>(records[0].position), unpacked), susie::kSuccess);
    EXPECT_TRUE(unpacked == data);
    EXPECT_EQ(GetToMemoryW(Input::kFile, static_cast<uintptr_t>(records[1].position), unpacked), susie::kSuccess);
    EXPECT_EQ(unpacked, "x");
}

}  // namespace
}  // namespace ziptest
