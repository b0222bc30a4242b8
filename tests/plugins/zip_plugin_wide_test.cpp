// The ZIP plug-in's wide-character exports: UTF-16 names from the archive
// (UTF-8 names as they are, code page 932 names as the system reads them),
// made safe by the rules of the narrow names, and paths that code page 932
// cannot hold, in both directions.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "susie_plugin.h"
#include "plugin_test_support.h"
#include "zip_plugin_fixture.h"
#include "zip_writer.h"

namespace ziptest {
namespace {

constexpr unsigned kIgnoreCase = 0x80;

std::wstring Repeated(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

bool HasUnpairedSurrogate(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

TEST_F(ZipPluginTest, WidePluginInfoCountsCharactersAndHonoursTheBufferLength) {
    struct Case {
        int infono;
        int buflen;
        std::wstring text;  // the characters written
        bool terminated;
    };
    const Case cases[] = {
        {0, 8, L"00AM", true},         {0, 4, L"00AM", false},  // no room for the zero
        {3, 64, Wide("ZIP ファイル"), true}, {3, 5, Wide("ZIP フ"), false},
        {2, 6, L"*.zip", true},        {4, 64, L"", false},     {-1, 64, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "infono " << c.infono << ", buflen " << c.buflen);
        wchar_t buffer[300];
        std::fill(std::begin(buffer), std::end(buffer), L'x');
        EXPECT_EQ(plugin_.getPluginInfoW(c.infono, buffer, c.buflen), static_cast<int>(c.text.size()));
        EXPECT_EQ(std::wstring(buffer, c.text.size()), c.text);
        EXPECT_EQ(buffer[c.text.size()], c.terminated ? L'\0' : L'x');
        EXPECT_EQ(buffer[c.buflen], L'x');
    }
    char header[susie::kHeaderSize] = "PK\x03\x04";
    EXPECT_EQ(plugin_.isSupportedW(L"any name", header), 1);
}

// Names that code page 932 cannot hold come out whole through the wide
// calls, and every record says what the narrow listing says of the same
// entry, apart from the names.
class ZipWideListingTest : public ZipPluginTest, public testing::WithParamInterface<Input> {};

TEST_P(ZipWideListingTest, GivesEveryNameWholeAndAgreesWithTheNarrowListing) {
    struct Case {
        std::string stored;
        bool utf8;
        std::wstring path;
        std::wstring filename;
    };
    const Case cases[] = {
        {"a.txt", false, L"", L"a.txt"},
        {"docs/", false, L"docs\\", L""},
        {"表\\予定.txt", false, Wide("表\\"), Wide("予定.txt")},  // "表" ends in 0x5C
        {Utf8(u8"日本語/表.txt"), true, Wide(u8"日本語\\"), Wide(u8"表.txt")},
        {Utf8(u8"한국어/사진.png"), true, Wide(u8"한국어\\"), Wide(u8"사진.png")},
        {Utf8(u8"📷 カメラ/写真 😀.jpg"), true, Wide(u8"📷 カメラ\\"), Wide(u8"写真 😀.jpg")},
        {Utf8(u8"Ελληνικά.txt"), true, L"", Wide(u8"Ελληνικά.txt")},
        // A broken UTF-8 sequence: the character it stands for is lost, not its neighbours.
        {"bad\xC3(utf8.txt", true, L"", Wide(u8"bad\uFFFD(utf8.txt")},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) {
        entries.push_back({.name = c.stored, .data = c.filename.empty() ? "" : c.stored, .method = kDeflated,
                           .flags = c.utf8 ? kFlagUtf8 : uint16_t{0}, .unixTime = 1700000000u});
    }
    Use(BuildZip(entries, {.zip64End = true}));
    const auto wide = ListOkW(GetParam());
    const auto narrow = ListOk(GetParam());
    ASSERT_EQ(wide.size(), std::size(cases));
    ASSERT_EQ(narrow.size(), wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        const susie::FileEntryRecordW& w = wide[i];
        const susie::FileEntryRecord& a = narrow[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(Field(w.path), cases[i].path);
        EXPECT_EQ(Field(w.filename), cases[i].filename);
        EXPECT_EQ(Method(w), Method(a));
        EXPECT_EQ(w.position, a.position);
        EXPECT_EQ(w.compsize, a.compsize);
        EXPECT_EQ(w.filesize, a.filesize);
        EXPECT_EQ(w.timestamp, a.timestamp);
        EXPECT_EQ(w.crc, a.crc);
        // A code page 932 name is the same in both kinds of record; only a
        // UTF-8 one may hold what the narrow record cannot.
        if (!cases[i].utf8) {
            EXPECT_EQ(Wide(Field(a.path)), cases[i].path);
            EXPECT_EQ(Wide(Field(a.filename)), cases[i].filename);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZipWideListingTest, testing::Values(Input::kFile, Input::kMemory),
                         [](const auto& info) { return info.param == Input::kFile ? "File" : "Memory"; });

// The rules of safe names hold for UTF-16 names as for narrow ones, and a
// file written to a folder lands in that folder under the listed name.
TEST_F(ZipPluginTest, WideNamesStayInsideTheFolder) {
    struct Case {
        std::string stored;  // UTF-8
        std::wstring path;
        std::wstring filename;
    };
    const Case cases[] = {
        {"../../evil.txt", L"", L"evil.txt"},
        {Utf8(u8"..\\..\\한.txt"), L"", Wide(u8"한.txt")},
        {"C:/Windows/evil.txt", L"C_\\Windows\\", L"evil.txt"},
        {Utf8(u8"사진.txt:숨김"), L"", Wide(u8"사진.txt_숨김")},
        {"nul.txt", L"", L"_nul.txt"},
        // Windows opens COM¹ as COM1.
        {Utf8(u8"COM¹.log"), L"", Wide(u8"_COM¹.log")},
        {Utf8(u8"lpt³"), L"", Wide(u8"_lpt³")},
        {Utf8(u8"COM⁴.txt"), L"", Wide(u8"COM⁴.txt")},
        {Utf8(u8"점. . ."), L"", Wide(u8"점")},
        {Utf8(u8"a<b>|?*\"😀.txt"), L"", Wide(u8"a_b_____😀.txt")},
        {std::string("ctl\x01\x1f.txt", 9), L"", L"ctl__.txt"},
        {Utf8(u8"폴더/.."), Wide(u8"폴더\\"), L""},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) {
        entries.push_back({.name = c.stored, .data = c.filename.empty() ? "" : "data", .flags = kFlagUtf8});
    }
    Use(BuildZip(entries));
    const auto records = ListOkW(Input::kFile);
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(Field(records[i].path), c.path);
        EXPECT_EQ(Field(records[i].filename), c.filename);
        for (Input input : {Input::kFile, Input::kMemory}) {
            TempFolder parent;
            // Names inside the test macros must be code page 932, which
            // their messages are: these are not.
            const std::wstring outName = Wide(u8"출력 📂");
            const std::wstring out = Wide(parent.Path(), CP_ACP) + L"\\" + outName;
            ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
            EXPECT_EQ(GetToFolderW(input, records[i].position, out + L"\\"), susie::kSuccess);
            EXPECT_EQ(ListFolder(Wide(parent.Path(), CP_ACP)), std::vector<std::wstring>{outName});
            const auto written = ListFolder(out);
            if (!c.filename.empty()) {
                EXPECT_EQ(written, std::vector<std::wstring>{c.filename});
            } else {
                EXPECT_TRUE(written.empty());
            }
        }
    }
}

// A record's name holds 199 UTF-16 units: a longer one is cut between whole
// characters (a surrogate pair is one) and keeps its extension.
TEST_F(ZipPluginTest, LongWideNamesAreCutBetweenWholeCharacters) {
    struct Case {
        const char* what;
        std::wstring name;
        std::wstring filename;
    };
    const std::wstring kana = Wide(u8"あ");
    const std::wstring emoji = Wide(u8"😀");
    const Case cases[] = {
        // 154 units: whole here, where the narrow record keeps 97 characters.
        {"double-byte", Repeated(kana, 150) + L".txt", Repeated(kana, 150) + L".txt"},
        {"ASCII", std::wstring(250, L'x') + L".jpeg", std::wstring(194, L'x') + L".jpeg"},
        // 97 pairs and ".jpg": the 98th pair would leave no room for the zero.
        {"surrogate pairs", Repeated(emoji, 120) + L".jpg", Repeated(emoji, 97) + L".jpg"},
        {"surrogate pairs, no extension", Repeated(emoji, 120), Repeated(emoji, 99)},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) {
        std::string utf8(c.name.size() * 3, '\0');
        utf8.resize(WideCharToMultiByte(CP_UTF8, 0, c.name.data(), static_cast<int>(c.name.size()), utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr));
        entries.push_back({.name = utf8, .data = "x", .flags = kFlagUtf8});
    }
    Use(BuildZip(entries));
    const auto records = ListOkW(Input::kFile);
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Field(records[i].path), L"");
        EXPECT_EQ(Field(records[i].filename), cases[i].filename);
        EXPECT_FALSE(HasUnpairedSurrogate(Field(records[i].filename)));
    }
}

// GetFileInfoW finds an entry by its UTF-16 name as GetArchiveInfoW lists
// it, "/" for "\", and with the flag without the case of ASCII letters.
TEST_F(ZipPluginTest, WideFileInfoFindsEntriesByTheirWideNames) {
    Use(BuildZip({{.name = "docs/readme.txt", .data = kText, .method = kDeflated},
                  {.name = Utf8(u8"한국어/사진.png"), .data = "photo", .flags = kFlagUtf8},
                  {.name = "表\\予定.txt", .data = "plan"}}));
    struct Case {
        std::wstring name;
        unsigned flag;
        int result;
        const char* data;  // of the entry found
    };
    const Case cases[] = {
        {L"docs\\readme.txt", 0, susie::kSuccess, nullptr},
        {L"DOCS/README.TXT", kIgnoreCase, susie::kSuccess, nullptr},
        {L"DOCS/README.TXT", 0, susie::kEndOfFile, nullptr},
        {Wide(u8"한국어/사진.PNG"), kIgnoreCase, susie::kSuccess, "photo"},
        {Wide(u8"한국어\\사진.png"), 0, susie::kSuccess, "photo"},
        {Wide("表\\予定.txt"), 0, susie::kSuccess, "plan"},
        {Wide(u8"사진.png"), kIgnoreCase, susie::kEndOfFile, nullptr},
        {L"", 0, susie::kEndOfFile, nullptr},
    };
    const auto listed = ListOkW(Input::kFile);
    for (Input input : {Input::kFile, Input::kMemory}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " flag " << c.flag);
            susie::FileEntryRecordW record{};
            const int result =
                input == Input::kFile
                    ? plugin_.getFileInfoW(archiveW_.c_str(), 0, c.name.c_str(), c.flag, &record)
                    : plugin_.getFileInfoW(reinterpret_cast<LPCWSTR>(bytes_.data()),
                                           static_cast<LONG_PTR>(bytes_.size()), c.name.c_str(),
                                           c.flag | susie::kInputMemory, &record);
            EXPECT_EQ(result, c.result);
            if (result != susie::kSuccess) continue;
            const auto same = std::find_if(listed.begin(), listed.end(), [&](const susie::FileEntryRecordW& r) {
                return std::memcmp(&r, &record, sizeof r) == 0;
            });
            EXPECT_NE(same, listed.end()) << "the record the listing has";
            std::string bytes;
            EXPECT_EQ(GetToMemoryW(input, record.position, bytes), susie::kSuccess);
            if (c.data) {
                EXPECT_EQ(bytes, c.data);
            }
        }
    }
}

// An archive in a folder whose name code page 932 cannot hold, named so
// itself: the wide calls list it, find its entries and write them out,
// under names of the same kind, wherever it is asked.
TEST_F(ZipPluginTest, WideCallsTakePathsThatCodePage932CannotHold) {
    const std::string photo = kText + "photo";
    const std::string zip = BuildZip({{.name = Utf8(u8"사진 📷/바다.png"), .data = photo, .method = kDeflated,
                                       .flags = kFlagUtf8, .dataDescriptor = true},
                                      {.name = "readme.txt", .data = "hello"}});
    const std::wstring folder = Wide(temp_.Path(), CP_ACP) + Wide(u8"\\보관 🗂");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring archive = folder + Wide(u8"\\압축 📦.zip");
    ASSERT_TRUE(testing_support::WriteFileAt(archive, zip));

    HLOCAL table = nullptr;
    ASSERT_EQ(plugin_.getArchiveInfoW(archive.c_str(), 0, 0, &table), susie::kSuccess);
    const auto* records = static_cast<const susie::FileEntryRecordW*>(LocalLock(table));
    const susie::FileEntryRecordW first = records[0];
    EXPECT_EQ(records[2].method[0], 0);
    LocalUnlock(table);
    LocalFree(table);
    const std::wstring path = Wide(u8"사진 📷\\");
    const std::wstring filename = Wide(u8"바다.png");
    EXPECT_EQ(Field(first.path), path);
    EXPECT_EQ(Field(first.filename), filename);

    susie::FileEntryRecordW found{};
    const std::wstring searched = Wide(u8"사진 📷/바다.png");
    ASSERT_EQ(plugin_.getFileInfoW(archive.c_str(), 0, searched.c_str(), 0, &found), susie::kSuccess);
    EXPECT_EQ(found.position, first.position);

    HLOCAL block = nullptr;
    ASSERT_EQ(plugin_.getFileW(archive.c_str(), static_cast<LONG_PTR>(first.position), reinterpret_cast<LPWSTR>(&block),
                               susie::kOutputMemory, nullptr, 0),
              susie::kSuccess);
    EXPECT_EQ(std::string(static_cast<const char*>(LocalLock(block)), LocalSize(block)), photo);
    LocalUnlock(block);
    LocalFree(block);

    const std::wstring out = folder + Wide(u8"\\풀기 ✨");
    ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
    std::wstring dest = out;
    ASSERT_EQ(plugin_.getFileW(archive.c_str(), static_cast<LONG_PTR>(first.position), dest.data(), 0, nullptr, 0),
              susie::kSuccess);
    EXPECT_EQ(ListFolder(out), std::vector<std::wstring>{filename});
    EXPECT_EQ(ReadFile(out + L"\\" + filename), photo);
}

}  // namespace
}  // namespace ziptest
