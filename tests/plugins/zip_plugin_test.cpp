// The ZIP archive plug-in axzip.spi (axzip.sph in the 64-bit tests), loaded
// and called as a host calls it, on archives the tests write themselves.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin_test_support.h"
#include "susie_plugin.h"
#include "test_support.h"
#include "zip_plugin_fixture.h"
#include "zip_writer.h"

namespace ziptest {
namespace {

// --- GetPluginInfo and IsSupported ------------------------------------------

TEST_F(ZipPluginTest, PluginInfoHonoursTheBufferLength) {
    // written is the count the export must return, without the closing zero; terminated tells
    // whether a zero follows those bytes.
    struct Case {
        int infono;
        int buflen;
        int written;
        const char* text;  // the bytes written
        bool terminated;
    };
    // The zero is written only where it fits: "00AM" in 8 bytes gets one, in 4 it does not. The
    // name in number 3 is 4 single bytes and 4 double-byte characters, 12 bytes in all; with room
    // for 5, the fifth byte could hold only half a character, so 4 are written and the zero takes
    // the fifth. Numbers outside the known ones write nothing at all.
    const Case cases[] = {
        {0, 8, 4, "00AM", true},   {0, 4, 4, "00AM", false},  // no room for the zero
        {0, 2, 2, "00", false},    {1, 259, 32, "ZIP archive plug-in for Tarnwick", true},
        {2, 64, 5, "*.zip", true}, {3, 64, 12, "ZIP ファイル", true},
        {3, 5, 4, "ZIP ", true},  // never half a double-byte character
        {4, 64, 0, "", false},     {-1, 64, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "infono " << c.infono << ", buflen " << c.buflen);
        // It must stay larger than the longest buflen below, 259, because the byte at buflen
        // itself is read afterwards.
        char buffer[300];
        // A filler that is not zero lets the checks tell a zero the plug-in wrote from a byte it
        // left alone.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(plugin_.getPluginInfo(c.infono, buffer, c.buflen), c.written);
        EXPECT_EQ(std::string(buffer, c.written), c.text);
        // Where the text fills the whole length, as with 4 bytes in a buffer of 4, this is the
        // first byte beyond it and must still be filler.
        EXPECT_EQ(buffer[c.written], c.terminated ? '\0' : 'x');
        // Whatever was asked for, the byte just past the stated length is not the plug-in's to
        // write.
        EXPECT_EQ(buffer[c.buflen], 'x');
    }
}

// The host hands over the file's first 2048 bytes, or, as older 32-bit
// hosts do, the open file: a handle, whose value has a high word of 0.
// Either way the signature decides, not the name. A 64-bit host never
// passes a handle, so there such a value is nothing to read.
TEST_F(ZipPluginTest, IsSupportedLooksAtTheSignatureInMemoryOrThroughAHandle) {
    struct Case {
        const char* name;
        std::string bytes;
        int accepted;
    };
    // The names are misleading on purpose of the check: an archive called a.txt is accepted and
    // plain text called text.zip is not. An archive with two bytes before it is refused here,
    // since only a signature at the very start counts, and so is a signature cut off after three
    // bytes.
    const Case cases[] = {
        {"a.txt", BuildZip({{.name = "a.txt", .data = "x"}}), 1},
        {"empty.zip", BuildZip({}), 1},
        {"sfx.zip", "MZ" + BuildZip({{.name = "a.txt", .data = "x"}}), 0},
        {"zeros.zip", std::string(16, '\0'), 0},
        {"text.zip", kText, 0},
        {"short.zip", "PK\x03", 0},
        {"empty-file.zip", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string header = c.bytes;
        // The plug-in is given no length, so the block must have the full header size; shorter
        // files are filled up with zeros, and the empty one becomes zeros throughout.
        header.resize(susie::kHeaderSize);
        EXPECT_EQ(plugin_.isSupported(c.name, header.data()) != 0, c.accepted != 0);

        const std::string path = temp_.Write(c.name, c.bytes);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // This is what tells a handle from an address: a value of 0x10000 or more would be taken
        // for a pointer to the header, and the call below would then test something else.
        ASSERT_LT(reinterpret_cast<uintptr_t>(file), 0x10000u);
        // The host's file pointer, wherever it stands, is left there.
        SetFilePointer(file, 2, nullptr, FILE_BEGIN);
        // The same argument is a file to the 32-bit plug-in and nothing readable to the 64-bit
        // one, so the second refuses even the good archives.
        EXPECT_EQ(plugin_.isSupported(path.c_str(), file) != 0, sizeof(void*) == 4 && c.accepted != 0);
        // Moving by 0 from the current place changes nothing and returns the position, which must
        // be the 2 set above even though the plug-in read the signature at the start.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 2u);
        CloseHandle(file);
    }
    EXPECT_EQ(plugin_.isSupported("null.zip", nullptr), 0);
}

// --- Listing --------------------------------------------------------------

constexpr uint32_t kStamp = 1700000000;  // 2023-11-14 22:13:20 UTC

// The order matters: EveryKindOfEntryListed answers entry for entry, and tests pick out entries 0,
// 1 and 2 by index. Only a.txt carries a Unix time, which the time stamp test relies on. A new
// kind of entry belongs at the end of both lists.
std::vector<ZipEntry> EveryKindOfEntry() {
    return {
        {.name = "a.txt", .data = "hello", .unixTime = kStamp},
        {.name = "docs/", .data = ""},
        {.name = "docs/readme.txt", .data = kText, .method = kDeflated},
        {.name = Utf8(u8"日本語/表.txt"), .data = "utf-8 name", .method = kDeflated, .flags = kFlagUtf8},
        {.name = "表\\予定.txt", .data = "code page 932 name"},  // "表" ends in 0x5C
        {.name = "streamed.bin", .data = kText + kText, .method = kDeflated, .dataDescriptor = true},
        {.name = "zip64.bin", .data = kText, .method = kDeflated, .zip64Fields = true},
    };
}

// One entry as the plug-in should list it, in code page 932, with the unpacked bytes from which
// the tests work out size and CRC.
struct Expected {
    const char* path;
    const char* filename;
    const char* method;
    std::string data;
};

// This runs parallel to EveryKindOfEntry, index by index. Slashes have become backslashes, the
// folder part keeps its closing backslash, a folder entry has a path but an empty file name, and
// the UTF-8 name has been converted to code page 932.
std::vector<Expected> EveryKindOfEntryListed() {
    return {
        {"", "a.txt", "Store", "hello"},
        {"docs\\", "", "Store", ""},
        {"docs\\", "readme.txt", "Deflate", kText},
        {"日本語\\", "表.txt", "Deflate", "utf-8 name"},
        {"表\\", "予定.txt", "Store", "code page 932 name"},
        {"", "streamed.bin", "Deflate", kText + kText},
        {"", "zip64.bin", "Deflate", kText},
    };
}

// Each test of this class runs twice, on the archive as a file and as a memory image, and must see
// the same listing from both.
class ZipListingTest : public ZipPluginTest, public testing::WithParamInterface<Input> {};

TEST_P(ZipListingTest, ListsEveryKindOfEntry) {
    // The entries stay the same in both rounds; only the records at the archive's end differ, so
    // the listing must not change.
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "ZIP64 end records" : "plain end record");
        Use(BuildZip(EveryKindOfEntry(), {.zip64End = zip64}));
        const auto records = ListOk(GetParam());
        const auto expected = EveryKindOfEntryListed();
        ASSERT_EQ(records.size(), expected.size());
        uint32_t previous = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const susie::FileEntryRecord& r = records[i];
            SCOPED_TRACE(expected[i].filename);
            EXPECT_EQ(Field(r.path), expected[i].path);
            EXPECT_EQ(Field(r.filename), expected[i].filename);
            EXPECT_EQ(Method(r), expected[i].method);
            EXPECT_EQ(r.filesize, expected[i].data.size());
            EXPECT_EQ(r.crc, expected[i].data.empty() ? 0 : Crc32(expected[i].data));
            // The first entry stands at position 0, equal to the starting value of previous, so
            // the check for rising positions begins with the second.
            if (i > 0) {
                EXPECT_GT(r.position, previous);
            }
            previous = r.position;
        }
        // Entry 2 is docs/readme.txt; its compressed size is the length of the deflate stream
        // alone, without the header before it.
        EXPECT_EQ(records[2].compsize, Deflate(kText).size());
    }
}

TEST_P(ZipListingTest, TimeStampsAreUtcSeconds) {
    Use(BuildZip(EveryKindOfEntry()));
    const auto records = ListOk(GetParam());
    ASSERT_GE(records.size(), 2u);
    // The extended timestamp field is taken as it is.
    EXPECT_EQ(records[0].timestamp, kStamp);
    // A DOS time is the writer's local time: shown in local time again, it
    // reads as the archive wrote it.
    const uint64_t ticks = 116444736000000000ULL + records[1].timestamp * 10000000ULL;
    // FILETIME holds the low half first. The cast cuts ticks to its lower 32 bits and the shift
    // brings down the upper ones.
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcParts, localParts;
    ASSERT_TRUE(FileTimeToSystemTime(&utc, &utcParts));
    // A null zone means the one set on this machine. This call applies the daylight saving rule of
    // the date being converted, so the result does not depend on the season in which the test
    // runs.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts));
    // Entry 1 is the docs folder, which has no Unix time, so these parts come from the DOS time in
    // its header. Such a time counts seconds in steps of two, which is why an even value like 56
    // survives exactly.
    EXPECT_EQ(localParts.wYear, 2024);
    EXPECT_EQ(localParts.wMonth, 5);
    EXPECT_EQ(localParts.wDay, 17);
    EXPECT_EQ(localParts.wHour, 12);
    EXPECT_EQ(localParts.wMinute, 34);
    EXPECT_EQ(localParts.wSecond, 56);
}

// No entries is a success, not an error, and List also checks that a table given for it has its
// closing record.
TEST_P(ZipListingTest, EmptyArchiveGivesAnEmptyTable) {
    Use(BuildZip({}));
    EXPECT_TRUE(ListOk(GetParam()).empty());
}

// Damage of every kind the central directory can carry: each gives a code,
// none a crash.
TEST_P(ZipListingTest, DamagedArchivesGiveACode) {
    const std::string good = BuildZip(EveryKindOfEntry());
    // The last match is taken because the end record closes the archive; the first central match
    // below is the header of a.txt, the first entry.
    const size_t end = good.rfind("PK\x05\x06");
    const size_t central = good.find("PK\x01\x02");
    // The bytes come in by value, so each patch works on its own copy and good stays whole for the
    // next case. The value is copied in the machine's byte order, which on Windows is the
    // little-endian order ZIP uses.
    auto patch32 = [](std::string bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    auto patch16 = [](std::string bytes, size_t at, uint16_t value) {
        std::memcpy(bytes.data() + at, &value, 2);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    // The offsets count from a record's signature. Both entry counts, at 8 and 10, are changed
    // together so that they agree with each other and only the directory contradicts them. Text
    // without any archive structure and an archive spread over disks count as an unsupported
    // format; the other cases are recognised as ZIP but broken.
    const Case cases[] = {
        {"not an archive", std::string(kText), susie::kUnsupportedFormat},
        {"cut in half", good.substr(0, good.size() / 2), susie::kBrokenData},
        {"end record cut short", good.substr(0, good.size() - 5), susie::kBrokenData},
        {"entry count beyond the directory", patch16(patch16(good, end + 8, 60000), end + 10, 60000),
         susie::kBrokenData},
        {"directory size beyond the file", patch32(good, end + 12, 0x7FFFFFFF), susie::kBrokenData},
        {"directory offset nowhere", patch32(good, end + 16, 0x7FFFFFF0), susie::kBrokenData},
        {"compressed size past the end", patch32(good, central + 20, 0xFFFFFF00), susie::kBrokenData},
        {"local header past the end", patch32(good, central + 42, 0x7FFFFFFF), susie::kBrokenData},
        {"name running past the directory", patch16(good, central + 28, 0xFFFF), susie::kBrokenData},
        {"directory signature lost", patch32(good, central, 0), susie::kBrokenData},
        {"second disk", patch16(good, end + 4, 1), susie::kUnsupportedFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Use replaces both the file and the memory image, so the damaged bytes reach the plug-in
        // by either input.
        Use(c.bytes);
        std::vector<susie::FileEntryRecord> records;
        EXPECT_EQ(List(GetParam(), records), c.result);
        // A failed listing must be all or nothing: entries read before the damage was met may not
        // come back in a partial table.
        EXPECT_TRUE(records.empty());
    }
}

// The generated names end in File or Memory, so that a failing run shows which input it used.
INSTANTIATE_TEST_SUITE_P(Inputs, ZipListingTest, testing::Values(Input::kFile, Input::kMemory),
                         [](const auto& info) { return info.param == Input::kFile ? "File" : "Memory"; });

// --- Extraction -----------------------------------------------------------

class ZipExtractionTest : public ZipPluginTest,
                          public testing::WithParamInterface<std::tuple<Input, Output>> {
protected:
    Input input() const { return std::get<0>(GetParam()); }
    Output output() const { return std::get<1>(GetParam()); }

    // The entry's bytes by the output under test; for a folder, the names
    // written there as well.
    int Get(uint32_t position, std::string& bytes, std::vector<std::string>* written = nullptr,
            susie::ProgressCallback progress = nullptr) {
        // With memory output the written list is left as the caller passed it, so checks on it
        // have weight only for folder output.
        if (output() == Output::kMemory) return GetToMemory(input(), position, bytes, progress);
        // A new folder for each call means that the names found in it afterwards were written by
        // this call alone.
        TempFolder out;
        const int result = GetToFolder(input(), position, out.Path(), progress);
        const auto names = ListFolder(out.Path());
        // Only a single file is read back. With none or several, bytes stays empty, so a stray
        // second file makes a comparison of contents fail too.
        bytes = names.size() == 1 ? ReadFile(out / names[0]) : std::string();
        if (written) *written = names;
        return result;
    }
};

TEST_P(ZipExtractionTest, GivesEachEntrysBytes) {
    Use(BuildZip(EveryKindOfEntry()));
    // Listing by file serves memory input as well: the archive starts at offset 0, so a position
    // in the file is the same position in the image.
    const auto records = ListOk(Input::kFile);
    const auto expected = EveryKindOfEntryListed();
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].filename[0] == '\0') continue;  // the folder
        SCOPED_TRACE(expected[i].filename);
        std::string bytes;
        std::vector<std::string> written;
        EXPECT_EQ(Get(records[i].position, bytes, &written), susie::kSuccess);
        EXPECT_EQ(bytes, expected[i].data);
        if (output() == Output::kFolder) {
            // Only the file name is used in the target folder: docs\readme.txt arrives as
            // readme.txt, and no docs folder is made.
            EXPECT_EQ(written, std::vector<std::string>{expected[i].filename});
        }
    }
}

// A bad entry gives its code; a folder entry gives success. Neither writes
// a thing, and a folder's data (some writers give it an empty deflate
// stream) is checked all the same, so a folder and memory agree.
TEST_P(ZipExtractionTest, BadEntriesAndFolderEntriesWriteNothing) {
    // This is a valid stream that unpacks to 1000 bytes. The case using it claims 0xFFFFFFF0
    // bytes, so the plug-in must end with an error code and not depend on the claim being true.
    const std::string bomb = Deflate(std::string(1000, 'z'));
    struct Case {
        const char* what;
        ZipEntry entry;
        int result;
    };
    // The fields crc, size and packed set what the archive says or holds independently of data,
    // which is how an entry comes to contradict itself. Damage gives kBrokenData; an encrypted
    // entry or a method that is not handled gives kUnsupportedFormat, even though nothing in it is
    // damaged.
    const Case cases[] = {
        {"CRC mismatch",
         {.name = "crc.txt", .data = kText, .method = kDeflated, .crc = 1234},
         susie::kBrokenData},
        {"stored CRC mismatch", {.name = "crc.txt", .data = "abc", .crc = 1234}, susie::kBrokenData},
        {"encrypted",
         {.name = "secret.txt", .data = "x", .flags = kFlagEncrypted},
         susie::kUnsupportedFormat},
        {"bzip2", {.name = "b.txt", .data = "x", .method = 12}, susie::kUnsupportedFormat},
        {"deflate garbage",
         {.name = "g.txt", .data = "x", .method = kDeflated, .packed = std::string(64, '\xFF')},
         susie::kBrokenData},
        {"deflate cut short",
         {.name = "c.txt", .data = kText, .method = kDeflated, .packed = Deflate(kText).substr(0, 40)},
         susie::kBrokenData},
        {"size claims 4 GiB",
         {.name = "big.txt", .data = "z", .method = kDeflated, .packed = bomb, .size = 0xFFFFFFF0},
         susie::kBrokenData},
        {"size claims less than the data",
         {.name = "small.txt", .data = kText, .method = kDeflated, .size = 10},
         susie::kBrokenData},
        {"stored size differs from its data",
         {.name = "s.txt", .data = "abc", .size = 2},
         susie::kBrokenData},
        {"stored folder", {.name = "dir/", .data = ""}, susie::kSuccess},
        // Two bytes of empty stream, as Python's zipfile writes a folder.
        {"deflated folder", {.name = "dir/", .data = "", .method = kDeflated}, susie::kSuccess},
        {"folder of deflate garbage",
         {.name = "dir/", .data = "", .method = kDeflated, .packed = std::string(8, '\xFF')},
         susie::kBrokenData},
        {"folder whose CRC is not that of no bytes",
         {.name = "dir/", .data = "", .method = kDeflated, .crc = 5},
         susie::kBrokenData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry under test is the only one in its archive, so its header stands at position 0,
        // which is what Get is given.
        Use(BuildZip({c.entry}));
        std::string bytes;
        std::vector<std::string> written;
        EXPECT_EQ(Get(0, bytes, &written), c.result);
        // For memory output this holds on failure because no block may be handed out, which
        // GetToMemory checks, and for the good folders because they hold no bytes.
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(written.empty());
    }
}

TEST_P(ZipExtractionTest, PositionThatIsNoEntryGivesACode) {
    Use(BuildZip(EveryKindOfEntry()));
    std::string bytes;
    // Position 1 lies inside the first entry's header, so no signature is found there.
    EXPECT_EQ(Get(1, bytes), susie::kBrokenData);
    // Ten bytes before the end there is less left than a local header needs, so reading one would
    // run past the archive.
    EXPECT_EQ(Get(static_cast<uint32_t>(bytes_.size()) - 10, bytes), susie::kBrokenData);
    // The end itself is the limit case: with memory input the plug-in gets an image of length 0,
    // since the fixture turns away only positions beyond the end.
    EXPECT_EQ(Get(static_cast<uint32_t>(bytes_.size()), bytes), susie::kBrokenData);
}

// A result other than 0 asks the plug-in to stop. The calling convention is part of the callback's
// type: in a 32-bit build a function with another one would leave the stack wrong.
int __stdcall StopAtOnce(int, int, LONG_PTR) {
    return 1;
}

TEST_P(ZipExtractionTest, ProgressCallbackCanStop) {
    Use(BuildZip({{.name = "docs/readme.txt", .data = kText, .method = kDeflated}}));
    std::string bytes;
    std::vector<std::string> written;
    // kAborted also proves that the callback is called at least once for an entry this small;
    // without a call the result would be success.
    EXPECT_EQ(Get(0, bytes, &written, StopAtOnce), susie::kAborted);
    // Stopping must leave no partly written file in the folder.
    EXPECT_TRUE(written.empty());
}

INSTANTIATE_TEST_SUITE_P(InputsAndOutputs, ZipExtractionTest,
                         testing::Combine(testing::Values(Input::kFile, Input::kMemory),
                                          testing::Values(Output::kMemory, Output::kFolder)),
                         [](const auto& info) {
                             // The two parameters join into names such as FileToMemory or
                             // MemoryToFolder.
                             return std::string(std::get<0>(info.param) == Input::kFile ? "File" : "Memory") +
                                    "To" + (std::get<1>(info.param) == Output::kMemory ? "Memory" : "Folder");
                         });

TEST_F(ZipPluginTest, FailedEntryLeavesAnExistingFileAlone) {
    // The data itself unpacks without trouble and only the CRC is wrong, which can be known no
    // earlier than the last byte. A plug-in that opened the target file first would have destroyed
    // the old contents by then.
    Use(BuildZip({{.name = "keep.txt", .data = kText, .method = kDeflated, .crc = 1}}));
    TempFolder out;
    out.Write("keep.txt", "precious");
    EXPECT_EQ(GetToFolder(Input::kFile, 0, out.Path()), susie::kBrokenData);
    // The folder must hold nothing but the old file, so a temporary file left over from the failed
    // call would fail here.
    EXPECT_EQ(ListFolder(out.Path()), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadFile(out / "keep.txt"), "precious");
}

TEST_F(ZipPluginTest, WrittenFileCarriesTheEntrysTime) {
    Use(BuildZip({{.name = "a.txt", .data = "hello", .unixTime = kStamp}}));
    TempFolder out;
    ASSERT_EQ(GetToFolder(Input::kFile, 0, out.Path()), susie::kSuccess);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((out / "a.txt").c_str(), GetFileExInfoStandard, &data));
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // This undoes the conversion in TimeStampsAreUtcSeconds: the tick count goes back to whole
    // seconds, and the division drops any fraction of a second. The entry's UTC time must arrive
    // without a shift by the local time zone.
    EXPECT_EQ((ticks - 116444736000000000ULL) / 10000000ULL, kStamp);
}

// --- Archives of other writers -------------------------------------------

// Made at build time by Python's zipfile and Info-ZIP's zip, beside the
// files they hold (make_outside_archives.py), as a Windows path.
std::string OutsideArchives() {
    // The folder from the build is an absolute path with forward slashes, reached through drive Z:
    // here. For example, /build/out becomes Z:\build\out.
    std::string folder = std::string("Z:") + OUTSIDE_ARCHIVES_FOLDER;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

// The parameter is an archive's file name in the folder OutsideArchives gives.
class OutsideArchiveTest : public ZipPluginTest, public testing::WithParamInterface<const char*> {};

// Entries of sizes around multiples of the inflate buffer, a folder entry
// and data descriptors: each comes out as the writer took it in, by either
// input and either output.
TEST_P(OutsideArchiveTest, EveryEntryComesOutByteForByte) {
    const std::string folder = OutsideArchives();
    // The archive is copied into the fixture's own folder and image, so the calls never work on
    // the built file itself.
    Use(ReadFile(folder + "\\" + GetParam()));
    ASSERT_FALSE(bytes_.empty()) << "missing: " << folder << "\\" << GetParam();
    for (Input input : {Input::kFile, Input::kMemory}) {
        SCOPED_TRACE(input == Input::kFile ? "file input" : "memory input");
        const auto records = ListOk(input);
        // Without a lower bound, a listing that came back short would pass, since the loop checks
        // only the entries it is given.
        ASSERT_GT(records.size(), 20u);
        for (const susie::FileEntryRecord& record : records) {
            const std::string filename = Field(record.filename);
            // The listed path ends in a backslash or is empty, so path and file name join without
            // a separator.
            const std::string name = Field(record.path) + filename;
            SCOPED_TRACE(name);
            // A folder entry has no file beside the archive to compare with; it must be listed
            // with size 0 and unpack to nothing.
            const std::string expected = filename.empty() ? "" : ReadFile(folder + "\\data\\" + name);
            ASSERT_EQ(record.filesize, expected.size());

            std::string bytes;
            EXPECT_EQ(GetToMemory(input, record.position, bytes), susie::kSuccess);
            EXPECT_EQ(bytes.size(), expected.size());
            // The sizes are compared on their own above, and this line gives only true or false,
            // so a mismatch does not print the whole contents into the log.
            EXPECT_TRUE(bytes == expected);

            TempFolder out;
            EXPECT_EQ(GetToFolder(input, record.position, out.Path()), susie::kSuccess);
            const auto written = ListFolder(out.Path());
            if (filename.empty()) {
                EXPECT_TRUE(written.empty());
            } else {
                // The test stops here if the name is wrong, because the next line reads the file
                // under that name.
                ASSERT_EQ(written, std::vector<std::string>{filename});
                EXPECT_TRUE(ReadFile(out / filename) == expected);
            }
        }
    }
}

// The archives differ in writer, in compression level and in whether the writer streamed its
// output.
INSTANTIATE_TEST_SUITE_P(Writers, OutsideArchiveTest,
                         testing::Values("python-0.zip", "python-1.zip", "python-6.zip", "python-9.zip",
                                         "python-streamed.zip", "infozip-1.zip", "infozip-6.zip",
                                         "infozip-9.zip", "infozip-streamed.zip"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // The last four characters are ".zip". GoogleTest allows neither dots
                             // nor dashes in these names, so python-0.zip becomes python_0.
                             name.resize(name.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- Names ------------------------------------------------------------------

// Whatever an entry is called, the listing shows a safe name and a file
// written to a folder lands in that folder under the listed file name.
TEST_F(ZipPluginTest, HostileNamesStayInsideTheFolder) {
    // An empty filename means the entry is listed as a folder, so extracting it succeeds and
    // writes no file.
    struct Case {
        std::string name;
        const char* path;
        const char* filename;
    };
    // Dot parts are dropped, not followed: a/./../b.txt keeps its folder a. Characters Windows
    // does not allow in names each become one underscore, so the five after the b in a<b> and on
    // give five. Device names get an underscore in front, even with an extension or a space behind
    // them, and closing dots and spaces go. The control character name states its length, 9 bytes.
    const Case cases[] = {
        {"../../evil.txt", "", "evil.txt"},
        {"..\\..\\evil.txt", "", "evil.txt"},
        {"/abs/evil.txt", "abs\\", "evil.txt"},
        {"C:/Windows/evil.txt", "C_\\Windows\\", "evil.txt"},
        {"C:evil.txt", "", "C_evil.txt"},
        {"a/./../b.txt", "a\\", "b.txt"},
        {"stream.txt:hidden", "", "stream.txt_hidden"},
        {"nul.txt", "", "_nul.txt"},
        {"COM1", "", "_COM1"},
        {"conin$.txt", "", "_conin$.txt"},
        {"lpt0 .log", "", "_lpt0 .log"},
        {"dots. . .", "", "dots"},
        {"a<b>|?*\".txt", "", "a_b_____.txt"},
        {std::string("ctl\x01\x1f.txt", 9), "", "ctl__.txt"},
        {"\x81/broken", "_\\", "broken"},  // a lead byte without its second byte
        {"sub/..", "sub\\", ""},           // nothing left of the file name: a folder
        {"..", "", ""},
    };
    std::vector<ZipEntry> entries;
    // An entry listed as a folder gets no data, since extracting a folder still checks what the
    // entry holds.
    for (const Case& c : cases) entries.push_back({.name = c.name, .data = c.filename[0] ? "data" : ""});
    Use(BuildZip(entries));
    const auto records = ListOk(Input::kFile);
    ASSERT_EQ(records.size(), std::size(cases));

    for (size_t i = 0; i < records.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Field(records[i].path), c.path);
        EXPECT_EQ(Field(records[i].filename), c.filename);
        for (Input input : {Input::kFile, Input::kMemory}) {
            // The target is a folder inside another temporary one, so a file that climbed out by
            // one level would show up next to it.
            TempFolder parent;
            const std::string out = parent.MakeFolder("out");
            // The target is named with a closing backslash here, which the plug-in must accept
            // without treating the name differently.
            EXPECT_EQ(GetToFolder(input, records[i].position, out + "\\"), susie::kSuccess);
            // This is the check for escape: after the call the parent holds the target folder and
            // nothing else.
            EXPECT_EQ(ListFolder(parent.Path()), std::vector<std::string>{"out"});
            const auto written = ListFolder(out);
            if (c.filename[0]) {
                EXPECT_EQ(written, std::vector<std::string>{c.filename});
            } else {
                EXPECT_TRUE(written.empty());
            }
        }
    }
}

// The piece is a string and not a char because a double-byte character takes two of them.
std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A record's name holds 199 bytes: a longer file name is cut at a character
// boundary and keeps its extension, so that its type stays what it was.
TEST_F(ZipPluginTest, LongNamesAreCutKeepingTheirExtension) {
    struct Case {
        const char* what;
        std::string name;
        std::string filename;
    };
    // The limit counts bytes, and the extension is set aside first: 194 and the 5 of ".jpeg" make
    // 199. 97 double-byte characters and ".txt" make 198, as one more character would need two
    // bytes. What follows the early dot in "a." is too long to keep as an extension, so that name
    // is simply cut at 199. The underscore put before a device name counts too: 5, 190 and 4 make
    // 199.
    const Case cases[] = {
        {"ASCII", std::string(250, 'x') + ".jpeg", std::string(194, 'x') + ".jpeg"},
        // 97 characters of two bytes: the 98th would leave no room for ".txt".
        {"double-byte", Repeated("あ", 120) + ".txt", Repeated("あ", 97) + ".txt"},
        {"double-byte extension", std::string(250, 'x') + ".テキスト", std::string(190, 'x') + ".テキスト"},
        // 99 characters: the 100th would leave no room for the zero.
        {"no extension", Repeated("あ", 120), Repeated("あ", 99)},
        {"dot early in a long title", "a." + std::string(250, 'x'), "a." + std::string(197, 'x')},
        {"device name", "con." + std::string(250, 'x') + ".txt", "_con." + std::string(190, 'x') + ".txt"},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) entries.push_back({.name = c.name, .data = "x"});
    Use(BuildZip(entries));
    const auto records = ListOk(Input::kFile);
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Field(records[i].path), "");
        EXPECT_EQ(Field(records[i].filename), cases[i].filename);
    }
}

TEST_F(ZipPluginTest, LongPathsKeepTheirLeadingFolders) {
    std::string longPath;
    // The first ten parts take 8 bytes each with their separator and the other twenty 9, 260 bytes
    // in all, well beyond what a record's path can hold.
    for (int i = 0; i < 30; ++i) longPath += "folder" + std::to_string(i) + "/";
    Use(BuildZip({{.name = longPath + "f.txt", .data = "y"}}));
    const auto records = ListOk(Input::kFile);
    ASSERT_EQ(records.size(), 1u);
    // Whole folders only, as many as fit in 199 bytes.
    const std::string path = Field(records[0].path);
    // Ten parts of 8 bytes and thirteen of 9 make 197; the next would bring it to 206. The lower
    // bound of 180 catches a path cut much too early.
    EXPECT_LE(path.size(), 199u);
    EXPECT_GT(path.size(), 180u);
    EXPECT_EQ(path.back(), '\\');
    EXPECT_EQ(path.substr(0, 16), "folder0\\folder1\\");
    // Shortening the path must not touch the file name, which has a field of its own.
    EXPECT_EQ(Field(records[0].filename), "f.txt");
}

TEST_F(ZipPluginTest, FileInfoFindsEntriesByPathAndName) {
    Use(BuildZip(EveryKindOfEntry()));
    constexpr unsigned kIgnoreCase = 0x80;
    // A null filename marks a search that must find nothing.
    struct Case {
        const char* name;
        unsigned flag;
        int result;
        const char* filename;
    };
    // Either separator finds the entry, but the whole path must match: readme.txt without its
    // folder is not found. The second byte of "表" is a backslash by value and must not be read as
    // a separator. An empty name finds nothing, not even the folder entry with its empty file
    // name.
    const Case cases[] = {
        {"docs\\readme.txt", 0, susie::kSuccess, "readme.txt"},
        {"docs/readme.txt", 0, susie::kSuccess, "readme.txt"},
        {"DOCS\\README.TXT", kIgnoreCase, susie::kSuccess, "readme.txt"},
        {"DOCS\\README.TXT", 0, susie::kEndOfFile, nullptr},
        {"日本語\\表.txt", kIgnoreCase, susie::kSuccess, "表.txt"},
        {"表\\予定.txt", 0, susie::kSuccess, "予定.txt"},
        {"readme.txt", kIgnoreCase, susie::kEndOfFile, nullptr},
        {"", 0, susie::kEndOfFile, nullptr},
    };
    for (Input input : {Input::kFile, Input::kMemory}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " flag " << c.flag);
            susie::FileEntryRecord record{};
            // For a file the second argument is the archive's offset; for a memory image the same
            // argument carries its length.
            const int result = input == Input::kFile
                                   ? plugin_.getFileInfo(archive_.c_str(), 0, c.name, c.flag, &record)
                                   : plugin_.getFileInfo(bytes_.data(), static_cast<long>(bytes_.size()),
                                                         c.name, c.flag | susie::kInputMemory, &record);
            EXPECT_EQ(result, c.result);
            if (c.filename) {
                EXPECT_EQ(Field(record.filename), c.filename);
                std::string bytes;
                // The position in the found record must be good for GetFile as it stands, without
                // a listing first.
                EXPECT_EQ(GetToMemory(input, record.position, bytes), susie::kSuccess);
                EXPECT_EQ(bytes.size(), record.filesize);
            }
        }
    }
}

// --- Archives behind other data ---------------------------------------------

// A self-extracting program is a stub with the archive appended; its
// offsets count from the archive's start, or from the file's when the
// writer adjusted them.
TEST_F(ZipPluginTest, ArchiveBehindOtherDataIsFoundFromAnyStart) {
    // The stub is 1000 bytes long, so the first entry's header stands at offset 1000 of the file.
    const std::string stub = "MZ" + std::string(998, '\x90');
    for (bool adjusted : {false, true}) {
        Use(BuildZip(EveryKindOfEntry(), {.prefix = stub, .offsetsFromFileStart = adjusted}));
        std::string header = bytes_;
        header.resize(susie::kHeaderSize);
        // The signature check refuses such a file because it begins with MZ, yet the listing calls
        // below must still open it.
        EXPECT_EQ(plugin_.isSupported("sfx.exe", header.data()), 0);
        // The host may point at the archive's start or at the file's; both must lead to the same
        // directory.
        for (long offset : {static_cast<long>(stub.size()), 0L}) {
            SCOPED_TRACE(testing::Message() << (adjusted ? "adjusted" : "plain") << ", offset " << offset);
            // Use sets the offset back to 0, so it has to be set after that call. Only the listing
            // by file passes it on.
            offset_ = offset;
            const auto records = ListOk(Input::kFile);
            const auto expected = EveryKindOfEntryListed();
            ASSERT_EQ(records.size(), expected.size());
            // The position is 1000 in all four combinations, whichever way the writer counted and
            // whichever offset was given.
            EXPECT_EQ(records[0].position, stub.size());  // positions are offsets in the file
            for (size_t i = 0; i < records.size(); ++i) {
                std::string bytes;
                // The position is passed on without adding the offset; adding it would count the
                // stub twice.
                EXPECT_EQ(GetToMemory(Input::kFile, records[i].position, bytes), susie::kSuccess);
                EXPECT_EQ(bytes, expected[i].data);
            }
        }
    }
}


// --- Directories kept between calls ---------------------------------------

// The calls a host makes for each entry in turn use the archive's directory
// as the listing left it. An archive that changed in between, whatever
// stayed the same, is read afresh; a deleted one is a read error, never
// bytes kept from before.
TEST_F(ZipPluginTest, KeptDirectoryNeverOutlivesItsFile) {
    // Streamed entries take their sizes and CRC from the directory, so a
    // directory kept too long shows in GetFile as in GetFileInfo.
    auto archive = [](char fill) {
        // The two archives differ only in the letter that fills the entries. Names, sizes and
        // order are the same, so nothing but the contents and CRCs tells one from the other.
        return BuildZip({{.name = "docs/a.txt", .data = std::string(3000, fill), .method = kDeflated,
                          .dataDescriptor = true},
                         {.name = "b.txt", .data = std::string(500, fill), .dataDescriptor = true}});
    };
    const std::string before = archive('x');
    const std::string after = archive('y');
    // The compressed entry could in principle come out at another length for another letter. The
    // cases depend on equal sizes, as a change of size would be too easy to notice.
    ASSERT_EQ(before.size(), after.size());
    const std::string afterData[] = {std::string(3000, 'y'), std::string(500, 'y')};

    auto lastWrite = [](const std::string& path) {
        // Zeroed first, so that a failed query gives time 0 instead of whatever was on the stack.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        return data.ftLastWriteTime;
    };
    struct Case {
        const char* what;
        // The changes run later, inside the loop, after the directory has been used. An ASSERT in
        // one of them leaves only that function; the test itself goes on.
        std::function<void()> change;
        int result;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [&] { temp_.Write("test.zip", after); }, susie::kSuccess},
        {"replaced by a file of the same size and time",
         [&] {
             const std::string other = temp_.Write("other.zip", after);
             // The old archive's time must be read before the move, which puts the new file in its
             // place.
             const FILETIME time = lastWrite(archive_);
             HANDLE file = CreateFileA(other.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             SetFileTime(file, nullptr, nullptr, &time);
             CloseHandle(file);
             // The time is read back because a failed SetFileTime would quietly turn this into an
             // easier case, where the time differs as well.
             const FILETIME set = lastWrite(other);
             ASSERT_EQ(CompareFileTime(&time, &set), 0);
             ASSERT_TRUE(MoveFileExA(other.c_str(), archive_.c_str(), MOVEFILE_REPLACE_EXISTING));
         },
         susie::kSuccess},
        {"deleted", [&] { ASSERT_TRUE(DeleteFileA(archive_.c_str())); }, susie::kReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the first archive again, as the one before has overwritten,
        // replaced or deleted it.
        Use(before);
        const auto records = ListOk(Input::kFile);
        ASSERT_EQ(records.size(), 2u);
        for (const susie::FileEntryRecord& record : records) {
            std::string bytes;
            // These calls give the plug-in its chance to keep the directory; without them the
            // change below would have nothing stale to expose.
            ASSERT_EQ(GetToMemory(Input::kFile, record.position, bytes), susie::kSuccess);
        }

        c.change();
        for (size_t i = 0; i < records.size(); ++i) {
            std::string bytes;
            // The old positions still hold in the new archive, because both are laid out alike.
            // Stale sizes or CRCs would give an error here, and kept bytes would give the old
            // letter.
            EXPECT_EQ(GetToMemory(Input::kFile, records[i].position, bytes), c.result);
            if (c.result == susie::kSuccess) {
                EXPECT_TRUE(bytes == afterData[i]);
            }
            susie::FileEntryRecord found{};
            const std::string name = Field(records[i].path) + Field(records[i].filename);
            EXPECT_EQ(plugin_.getFileInfo(archive_.c_str(), 0, name.c_str(), 0, &found), c.result);
            if (c.result == susie::kSuccess) {
                // The CRC comes out of the directory itself, so this shows at once whether the
                // directory was read again.
                EXPECT_EQ(found.crc, Crc32(afterData[i]));
            }
        }
    }

    // Two archives of the same size, called by turns, each give their own.
    Use(before);
    // Now both files exist side by side with equal sizes and entry names, so only the path tells
    // which directory belongs to which.
    const std::string copy = temp_.Write("copy.zip", after);
    // The second round comes back to each archive after the other was used, which a directory kept
    // under the wrong file would not survive.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : {archive_, copy}) {
            susie::FileEntryRecord found{};
            ASSERT_EQ(plugin_.getFileInfo(path.c_str(), 0, "b.txt", 0, &found), susie::kSuccess);
            EXPECT_EQ(found.crc, Crc32(std::string(500, path == copy ? 'y' : 'x')));
        }
    }
}

// What the kept directory gives is what reading the archive afresh gives:
// the second listing of a file is the first one byte for byte, and every
// entry, found by name or by position, comes out as from the memory image,
// which is read afresh on every call. Damaged archives give the same codes.
TEST_F(ZipPluginTest, KeptDirectoryGivesWhatAFreshReadGives) {
    const std::string good = BuildZip(EveryKindOfEntry(), {.zip64End = true});
    std::string badHeader = BuildZip(EveryKindOfEntry());
    const uint32_t nowhere = 0x7FFFFFFF;
    // Offset 42 in a central header is where its local header stands; the first entry's now points
    // far beyond the archive.
    std::memcpy(badHeader.data() + badHeader.find("PK\x01\x02") + 42, &nowhere, 4);
    // Entries whose names differ only in case, and "ヂ" and "ア", whose
    // second bytes differ only as "a" and "A" do: only the first is the same
    // name without case.
    const std::string likeNames = BuildZip({{.name = "a.txt", .data = "1"},
                                            {.name = "A.txt", .data = "22"},
                                            {.name = "dir/ヂ.txt", .data = "333"},
                                            {.name = "DIR\\ア.txt", .data = "4444"},
                                            {.name = "a.txt", .data = "55555"}});
    struct Case {
        const char* what;
        std::string bytes;
        // Names to look up in addition, chosen for other case, other separators or no match at
        // all.
        std::vector<std::string> searched;  // besides each entry's own name
    };
    const Case cases[] = {
        {"every kind of entry", good, {"DOCS/README.TXT", "日本語/表.TXT", "nothing.txt"}},
        {"a local header outside the archive", badHeader, {"a.txt"}},
        {"like names", likeNames, {"A.TXT", "dir\\ア.txt", "DIR/ヂ.TXT", "Dir/ア.Txt"}},
        {"no archive", kText, {"a.txt"}},
    };
    constexpr unsigned kIgnoreCase = 0x80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.bytes);
        std::vector<susie::FileEntryRecord> first, second, fromMemory;
        // The result is not fixed here, since the cases include failures; what counts is that the
        // two later listings give the same one.
        const int listed = List(Input::kFile, first);
        EXPECT_EQ(List(Input::kFile, second), listed);
        EXPECT_EQ(List(Input::kMemory, fromMemory), listed);
        ASSERT_EQ(second.size(), first.size());
        // Whole records are compared, including the bytes behind the end of each name, so a record
        // must be filled in the same way every time.
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof first[0]), 0);

        std::vector<std::string> names = c.searched;
        // A failed listing has no records, so for the damaged cases only the names in searched are
        // tried.
        for (const susie::FileEntryRecord& record : fromMemory) {
            names.push_back(Field(record.path) + Field(record.filename));
            std::string fromFile, fromImage;
            EXPECT_EQ(GetToMemory(Input::kFile, record.position, fromFile),
                      GetToMemory(Input::kMemory, record.position, fromImage));
            EXPECT_TRUE(fromFile == fromImage);
        }
        for (const std::string& name : names) {
            for (unsigned flag : {0u, kIgnoreCase}) {
                SCOPED_TRACE(testing::Message() << name << " flag " << flag);
                // Both start zeroed, so the comparison below also means something when nothing is
                // found: the two calls must leave the same bytes behind.
                susie::FileEntryRecord fromFile{}, fromImage{};
                EXPECT_EQ(plugin_.getFileInfo(archive_.c_str(), 0, name.c_str(), flag, &fromFile),
                          plugin_.getFileInfo(bytes_.data(), static_cast<long>(bytes_.size()), name.c_str(),
                                              flag | susie::kInputMemory, &fromImage));
                EXPECT_EQ(std::memcmp(&fromFile, &fromImage, sizeof fromFile), 0);
            }
        }
    }
    // The like names found as a search along the listing finds them.
    Use(likeNames);
    struct Search {
        const char* name;
        unsigned flag;
        // Every entry of likeNames has its own size, 1 to 5, so the size tells which one was
        // found; 0 means none may be.
        uint32_t size;  // of the entry found
    };
    // The first match in listing order wins: A.TXT without case gives the entry of size 1, not 2,
    // and a.txt gives 1, not the later one of size 5. With case, A.txt skips the first and gives
    // 2. The folder of the fourth entry is stored as DIR, so dir\ア.txt with case finds nothing.
    // Without case, the two kana names still stay apart, as 4 and 3.
    const Search searches[] = {
        {"A.txt", 0, 2},          {"A.TXT", kIgnoreCase, 1}, {"a.txt", 0, 1},
        {"dir\\ア.txt", 0, 0},    {"DIR/ア.TXT", kIgnoreCase, 4}, {"dir/ヂ.TXT", kIgnoreCase, 3},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(testing::Message() << search.name << " flag " << search.flag);
        susie::FileEntryRecord found{};
        const int result = plugin_.getFileInfo(archive_.c_str(), 0, search.name, search.flag, &found);
        // A name that is not there is reported as kEndOfFile, not as a broken archive.
        EXPECT_EQ(result, search.size ? susie::kSuccess : susie::kEndOfFile);
        if (search.size) {
            EXPECT_EQ(found.filesize, search.size);
        }
    }
}

}  // namespace
}  // namespace ziptest
