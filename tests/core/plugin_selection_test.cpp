/*
 * Checks which plug-in of a catalogue is picked for a file, a header or a memory image, what bytes
 * it is shown, and how a result code becomes text and a message box. The selection cases write a
 * small file that starts with a magic value and compare the returned pointer with the address of a
 * catalogue entry, so the order of the entries decides the expected answer. Load states are
 * checked as well, since a search may load a plug-in and release it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_format.h"
#include "plugin_selection.h"
#include "result_message.h"
#include "test_support.h"

using testing_support::FixturePath;
using testing_support::TempFolder;

namespace {

// The length 6 is given explicitly, so exactly the magic bytes are copied, without relying on a
// terminator.
std::string PictureFile() { return std::string(fixture::kPictureMagic, 6) + std::string(4, '\0'); }
std::string ArchiveFile() { return std::string(fixture::kArchiveMagic, 6) + std::string(8, '\0'); }

// Keeps the order of the list: catalogue[i] is the i-th name, which the cases below index by.
core::PluginCatalogue CatalogueOf(std::initializer_list<const char*> fixtures) {
    core::PluginCatalogue catalogue;
    for (const char* name : fixtures) catalogue.Append(core::PluginModule(FixturePath(name)));
    return catalogue;
}

TEST(Selection, EmptyCatalogueSelectsNothing) {
    core::PluginCatalogue empty;
    TempFolder folder;
    EXPECT_EQ(core::SelectForFile(empty, folder.Write("a.fx", PictureFile()).c_str(), 0), nullptr);
    // The call takes no size, so the buffer is a full two kilobytes.
    char header[2048] = {};
    EXPECT_EQ(core::SelectForHeader(empty, "a.fx", header), nullptr);
}

TEST(Selection, FirstAcceptingPluginStaysLoadedOthersAreReleasedAgain) {
    auto catalogue = CatalogueOf({"fx_image.spi", "fx_archive.spi", "fx_image_nopreview.spi"});
    TempFolder folder;
    std::string archive = folder.Write("a.fxa", ArchiveFile());

    // Entry 0 declines the archive and is released, entry 1 accepts, and the search ends before
    // entry 2.
    core::PluginModule* chosen = core::SelectForFile(catalogue, archive.c_str(), 0);
    ASSERT_EQ(chosen, &catalogue[1]);
    EXPECT_FALSE(catalogue[0].IsLoaded());
    EXPECT_TRUE(catalogue[1].IsLoaded());
    EXPECT_FALSE(catalogue[2].IsLoaded());  // never asked

    // An entry already loaded that declines stays loaded.
    std::string picture = folder.Write("a.fx", PictureFile());
    EXPECT_EQ(core::SelectForFile(catalogue, picture.c_str(), 0), &catalogue[0]);
    EXPECT_TRUE(catalogue[1].IsLoaded());
}

TEST(Selection, PluginThatAcceptsEverythingWinsWhenFirst) {
    auto catalogue = CatalogueOf({"fx_accept_all.spi", "fx_archive.spi"});
    TempFolder folder;
    EXPECT_EQ(core::SelectForFile(catalogue, folder.Write("a.fxa", ArchiveFile()).c_str(), 0), &catalogue[0]);
}

// The plug-in that accepts everything keeps the header it was shown, and
// tells it as an information item.
std::string LastHeader(const core::PluginModule& module) {
    // Filled with '?' so that bytes the plug-in leaves unwritten can't pass for zero padding.
    std::string header(2048, '?');
    EXPECT_EQ(module.GetInfo(fixture::kEchoHeaderInfo, header.data(), 2048), 2048);
    return header;
}

// Only the last header is kept, so each LastHeader must directly follow the selection it checks.
TEST(Selection, ShortInputIsOfferedAsTwoKilobytesPaddedWithZeros) {
    auto catalogue = CatalogueOf({"fx_accept_all_echo.spi"});
    TempFolder folder;
    std::string file = folder.Write("short.bin", "0123456789");

    ASSERT_NE(core::SelectForFile(catalogue, file.c_str(), 0), nullptr);
    EXPECT_EQ(LastHeader(catalogue[0]), "0123456789" + std::string(2038, '\0'));

    // The last argument is an offset into the file: 4 skips "0123", leaving 6 bytes and 2048 - 6 =
    // 2042 zeros.
    ASSERT_NE(core::SelectForFile(catalogue, file.c_str(), 4), nullptr);
    EXPECT_EQ(LastHeader(catalogue[0]), "456789" + std::string(2042, '\0'));

    // A file that cannot be opened: the plug-ins are still asked, with zeros.
    ASSERT_NE(core::SelectForFile(catalogue, (folder / "missing.bin").c_str(), 0), nullptr);
    EXPECT_EQ(LastHeader(catalogue[0]), std::string(2048, '\0'));

    const char image[3] = {'a', 'b', 'c'};
    ASSERT_NE(core::SelectForImage(catalogue, "mem.bin", image, sizeof image), nullptr);
    EXPECT_EQ(LastHeader(catalogue[0]), "abc" + std::string(2045, '\0'));

    // Longer than the header: just the first 2048 of the 5000 bytes are shown.
    std::string big(5000, 'z');
    ASSERT_NE(core::SelectForImage(catalogue, "mem.bin", big.data(), big.size()), nullptr);
    EXPECT_EQ(LastHeader(catalogue[0]), std::string(2048, 'z'));
}

// Files listed as no usable plug-ins come first here, and are neither
// loaded nor asked.
TEST(Selection, UnloadablePluginsAreSkipped) {
    TempFolder plugins, files;
    plugins.Write("broken.spi", "not a DLL");
    plugins.AddFixture("fx_other_type.spi");
    plugins.AddFixture("fx_image.spi");
    core::PluginCatalogue catalogue;
    core::PluginChoices choices;
    choices.SetOrder({"broken.spi", "fx_other_type.spi", "fx_image.spi"});
    catalogue.SetChoices(choices);
    // The same folder is given twice, yet three entries are expected: a file found again is not
    // added again.
    catalogue.Search(0x7, {plugins.Path(), plugins.Path()}, nullptr);
    catalogue.Arrange();
    ASSERT_EQ(catalogue.Count(), 3u);
    EXPECT_EQ(core::SelectForFile(catalogue, files.Write("a.fx", PictureFile()).c_str(), 0), &catalogue[2]);
    EXPECT_FALSE(catalogue[0].IsLoaded());
    EXPECT_FALSE(catalogue[1].IsLoaded());
}

TEST(ResultMessage, TextsByCode) {
    // Codes below zero get the same text as 11.
    const std::pair<int, const char*> cases[] = {
        {0, "正常終了"},
        {1, "中断"},
        {2, "未対応のフォーマット"},
        {3, "データが壊れている"},
        {4, "メモリーが確保出来ない"},
        {5, "メモリーエラー"},
        {6, "ファイル読み込みエラー"},
        {7, "窓が開けない"},
        {8, "内部エラー"},
        {9, "書き込みエラー"},
        {10, "ファイル終端を検出"},
        {11, "未対応の機能"},
        {-1, "未対応の機能"},
        {-100, "未対応の機能"},
    };
    for (auto [code, text] : cases) EXPECT_STREQ(core::ResultText(code), text) << code;
}

TEST(ResultMessage, ShowResultIsAnInformationBoxOfTheGivenOwner) {
    testing_support::CapturedMessageBoxes boxes;
    const HWND owner = GetDesktopWindow();  // any window: the box is only captured
    core::ShowResult(owner, 6, "C:\\missing.zip");
    // Stops the test here if no box was captured, as the lines below index the first one.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].owner, owner);
    // The given string is the body of the box; the text for code 6 becomes its caption.
    EXPECT_EQ(boxes.Boxes()[0].text, "C:\\missing.zip");
    EXPECT_EQ(boxes.Boxes()[0].caption, "ファイル読み込みエラー");
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

}  // namespace
