// Browsing an archive in the real program: a ZIP opened from the recent
// files lists its entries with every column filled, a ZIP inside it opens
// on a double click and Backspace goes back out, and pictures, in the
// archive and on disk, open in windows of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_view_remote.h"
#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "test_files.h"

namespace {

using E2EBrowseArchive = ProgramTest;
using e2e_files::Hex;
using e2e_files::kEntryDateText;
using Rows = std::vector<std::vector<std::string>>;

constexpr UINT kBarsWidth = 120, kBarsHeight = 80;    // the PNG inside the archive
constexpr UINT kPhotoWidth = 200, kPhotoHeight = 150;  // the BMP on disk

// Long enough for a command's dialog or message box to have shown up.
constexpr DWORD kQuietPeriod = 1000;

// The archive the cases browse, and the rows the list shows for it: a
// deflated text, a stored file of 1.5 MB in a folder, a ZIP inside, and a
// PNG picture in a folder.
struct OuterArchive {
    std::string bytes;
    Rows rows;
};

// Where each entry's local header starts: after the ones before it, each a
// 30-byte header, the name and the packed data.
std::vector<uint32_t> LocalHeaderOffsets(const std::vector<ziptest::ZipEntry>& entries) {
    std::vector<uint32_t> offsets;
    uint32_t offset = 0;
    for (const auto& entry : entries) {
        offsets.push_back(offset);
        const size_t packed = entry.method == ziptest::kDeflated ? ziptest::Deflate(entry.data).size() : entry.data.size();
        offset += static_cast<uint32_t>(30 + entry.name.size() + packed);
    }
    return offsets;
}

std::string InnerArchive() {
    return ziptest::BuildZip({e2e_files::Stored("deep/inside.txt", "inside"), e2e_files::Stored("second.txt", "2nd")});
}

OuterArchive MakeOuterArchive(const testing_support::TempFolder& scratch) {
    std::string text;
    while (text.size() < 3000) text += "Every row of the list is one entry of the archive.\r\n";
    text.resize(3000);
    std::string big(1572864, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    const std::string inner = InnerArchive();
    const std::string png = e2e_files::PngFile(e2e_files::ColourBars(kBarsWidth, kBarsHeight), scratch);
    const std::vector<ziptest::ZipEntry> entries = {
        e2e_files::Deflated("readme.txt", text), e2e_files::Stored("data/big.bin", big),
        e2e_files::Stored("inner.zip", inner), e2e_files::Stored("pics/bars.png", png)};
    // The size texts below hold for these sizes: whole kibibytes rounded up,
    // and from 1 MiB on, MiB and the rest in KiB.
    EXPECT_LE(ziptest::Deflate(text).size(), 1024u);
    EXPECT_LE(inner.size(), 1024u);
    EXPECT_GT(png.size(), 0u);
    EXPECT_LE(png.size(), 1024u);

    const std::vector<uint32_t> at = LocalHeaderOffsets(entries);
    auto crc = [&](size_t i) { return Hex(ziptest::Crc32(entries[i].data)); };
    auto type = [&](const char* name) { return e2e_files::ShellTypeName(scratch, name); };
    OuterArchive archive;
    archive.bytes = ziptest::BuildZip(entries);
    archive.rows = {
        {"readme.txt", "3 KB", type("readme.txt"), kEntryDateText, "1 KB", "", "Deflate", Hex(at[0]), crc(0)},
        {"big.bin", "1.512 MB", type("big.bin"), kEntryDateText, "1.512 MB", "data\\", "Store", Hex(at[1]),
         crc(1)},
        {"inner.zip", "1 KB", type("inner.zip"), kEntryDateText, "1 KB", "", "Store", Hex(at[2]), crc(2)},
        {"bars.png", "1 KB", type("bars.png"), kEntryDateText, "1 KB", "pics\\", "Store", Hex(at[3]), crc(3)},
    };
    return archive;
}
constexpr int kInnerArchiveRow = 2;
constexpr int kPictureRow = 3;

// A window of the views' class in this process, as another running copy of
// the program would have one: the program closes those at exit too. It
// closes like a view, by the default handling of WM_CLOSE.
class StandInView {
public:
    StandInView() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = program::kImageViewClass;
        RegisterClassA(&windowClass);
        window_ = CreateWindowA(program::kImageViewClass, "stand-in", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    }
    ~StandInView() {
        if (IsWindow(window_)) DestroyWindow(window_);
        UnregisterClassA(program::kImageViewClass, GetModuleHandleA(nullptr));
    }
    StandInView(const StandInView&) = delete;
    StandInView& operator=(const StandInView&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

std::vector<std::string> Names(const Rows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.empty() ? "" : row[0]);
    return names;
}

TEST_F(E2EBrowseArchive, ARecentArchiveListsEveryColumnAndANestedArchiveOpensAndGoesBack) {
    const OuterArchive outer = MakeOuterArchive(startFolder);
    const std::string archive = startFolder.Write("outer.zip", outer.bytes);
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive});
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());

    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - outer.zip (axzip.spi)"));
    EXPECT_EQ(list.Rows(), outer.rows);
    SaveScreenshot("archive-listing");

    // A real double click on the row of the archive inside: it is read into
    // memory and listed, under its own name.
    const RECT row = list.RowRect(kInnerArchiveRow);
    ASSERT_GT(row.bottom, row.top);
    ASSERT_TRUE(e2e::DoubleClick(main.Control(program::kList), {row.left + 40, (row.top + row.bottom) / 2}));
    ASSERT_TRUE(TitleBecomes("Tarnwick - inner.zip (axzip.spi)"));
    const Rows inner = list.Rows();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(Names(inner), (std::vector<std::string>{"inside.txt", "second.txt"}));
    EXPECT_EQ(inner[0][5], "deep\\");
    EXPECT_EQ(inner[1][8], Hex(ziptest::Crc32("2nd")));

    // Backspace in the list lists the outer archive again.
    ASSERT_TRUE(e2e::PressKeys(main.Handle(), {VK_BACK}));
    ASSERT_TRUE(TitleBecomes("Tarnwick - outer.zip (axzip.spi)"));
    EXPECT_EQ(list.Rows(), outer.rows);
    EXPECT_TRUE(e2e::NoDialogAppears(process.Id(), main.Handle(), kQuietPeriod));

    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    // The archive from disk is in the recent files; the one from memory is
    // not, though Backspace took its copy's place in the history.
    EXPECT_EQ(e2e::ReadRecentList(e2e::kRecentFilesKey), std::vector<std::string>{archive});
}

TEST_F(E2EBrowseArchive, PicturesFromTheArchiveAndFromDiskOpenInViewsThatExitCloses) {
    const OuterArchive outer = MakeOuterArchive(startFolder);
    const std::string archive = startFolder.Write("outer.zip", outer.bytes);
    const std::string photo =
        startFolder.Write("photo.bmp", e2e_files::BmpFile(e2e_files::ColourBars(kPhotoWidth, kPhotoHeight)));
    e2e::WriteRecentList(e2e::kRecentFilesKey, 8, {archive, photo});
    ASSERT_TRUE(Start());
    e2e::RemoteListView list(main.Control(program::kList));
    ASSERT_TRUE(list.IsUsable());
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand));
    ASSERT_TRUE(TitleBecomes("Tarnwick - outer.zip (axzip.spi)"));

    // The picture entry, opened by the list's popup command.
    std::vector<HWND> views;
    auto viewCountBecomes = [&](size_t count) {
        return e2e::WaitUntil([&] {
            views = e2e::VisibleWindowsOfClass(process.Id(), program::kImageViewClass);
            return views.size() == count;
        });
    };
    ASSERT_TRUE(list.SelectOnly(kPictureRow));
    ASSERT_TRUE(PostMessageA(main.Page(program::kListPage), WM_COMMAND, MAKEWPARAM(program::kOpenEntryCommand, 0), 0));
    ASSERT_TRUE(viewCountBecomes(1)) << views.size() << " views";
    HWND entryView = views[0];
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::TextOf(entryView) == "bars.png (120x80x24 bit, pixlode.dll)"; }))
        << e2e::TextOf(entryView);
    EXPECT_EQ(GetWindow(entryView, GW_OWNER), nullptr);
    // Smaller than a new window: the window shrinks to the picture.
    RECT client{};
    ASSERT_TRUE(GetClientRect(entryView, &client));
    EXPECT_EQ(client.right, LONG{kBarsWidth});
    EXPECT_EQ(client.bottom, LONG{kBarsHeight});
    // The list stays as it was.
    EXPECT_EQ(main.Title(), "Tarnwick - outer.zip (axzip.spi)");
    EXPECT_EQ(list.Rows(), outer.rows);

    // The picture file, opened from the recent files.
    ASSERT_TRUE(main.PostCommand(program::kRecentFileCommand + 1));
    ASSERT_TRUE(viewCountBecomes(2)) << views.size() << " views";
    HWND fileView = views[0] == entryView ? views[1] : views[0];
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::TextOf(fileView) == "photo.bmp (200x150x24 bit, pixlode.dll)"; }))
        << e2e::TextOf(fileView);
    ASSERT_TRUE(GetClientRect(fileView, &client));
    EXPECT_EQ(client.right, LONG{kPhotoWidth});
    EXPECT_EQ(client.bottom, LONG{kPhotoHeight});
    EXPECT_EQ(main.Title(), "Tarnwick - outer.zip (axzip.spi)");
    EXPECT_EQ(list.RowCount(), static_cast<int>(outer.rows.size()));
    SaveScreenshot("image-view", fileView);
    SaveScreenshot("image-view-entry", entryView);
    // A picture file enters the recent files; a picture from an archive
    // does not.
    EXPECT_TRUE(e2e::WaitUntil([&] {
        return e2e::ReadRecentList(e2e::kRecentFilesKey) == std::vector<std::string>{photo, archive};
    }));

    // At exit the program closes every window of the views' class, its own
    // and those of other programs.
    StandInView standIn;
    ASSERT_TRUE(IsWindow(standIn.Handle()));
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_FALSE(IsWindow(standIn.Handle()));
    EXPECT_FALSE(IsWindow(entryView));
    EXPECT_FALSE(IsWindow(fileView));
}

}  // namespace
