/*
 * Sets up and takes down the surroundings of a list page test and drives the page by the messages
 * that a user or the shell would cause. Set-up goes from plug-in files to current directory,
 * application context and sheet, each step relying on the one before, and take-down runs the other
 * way. The helpers read rows through the list control and pump the queue where posted messages may
 * still be waiting. Registry entries for a test extension are made and removed by an object of
 * their own.
 */
#include "list_page_fixture.h"

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

#include "fixture_format.h"

namespace browser_testing {

void ListPageTest::SetUp() {
    // The page talks to the shell and the shell link object through COM.
    oleInitialised_ = SUCCEEDED(OleInitialize(nullptr));
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);

    plugins.AddFixture("fx_image.spi");
    plugins.AddFixture("fx_archive.spi");
    // The plug-ins are in place and the current directory is set before the context is built, so
    // it starts with both.
    cd = std::make_unique<testing_support::ScopedCurrentDirectory>(plugins.Path());
    context = std::make_unique<core::AppContext>(codecLibrary.c_str());
    sheet = std::make_unique<ListPageSheet>(context.get());
    // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope with
    // a sheet that is missing or has no window.
    ASSERT_TRUE(sheet->Create(nullptr));
    ASSERT_TRUE(List().m_hWnd);
}

void ListPageTest::TearDown() {
    // The rows go with the window, while the page and the context live.
    if (sheet && sheet->m_hWnd) sheet->DestroyWindow();
    // Messages left over from the destruction are handled while the page still exists.
    Pump();
    // The page was given a pointer to the context, so the sheet goes first.
    sheet.reset();
    context.reset();
    cd.reset();
    if (oleInitialised_) OleUninitialize();
}

std::string ListPageTest::Title() const { return sheet->GetWindowText(); }

std::vector<std::string> ListPageTest::Column(int column) {
    std::vector<std::string> cells;
    for (int i = 0, n = List().GetItemCount(); i < n; ++i) cells.push_back(List().GetItemText(i, column));
    return cells;
}

int ListPageTest::Icon(int row) {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    List().SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

int ListPageTest::FindRow(const std::string& name) {
    for (int i = 0, n = List().GetItemCount(); i < n; ++i) {
        // Returns the first match in row order.
        if (lstrcmpiA(List().GetItemText(i, 0).c_str(), name.c_str()) == 0) return i;
    }
    return -1;
}

void ListPageTest::SelectOnly(int row) {
    // Index -1 stands for all rows, so this clears the whole selection. For the same reason a row
    // of -1, as FindRow gives for a missing name, must not be passed in.
    List().SetItemState(-1, 0, LVIS_SELECTED);
    List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void ListPageTest::Drop(const std::vector<std::string>& names) {
    // DROPFILES, then the names one after another, each with its NUL, and
    // one more NUL at the end.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& name : names) size += name.size() + 1;
    // Two names of five letters need 20 + 1 + 2 * 6 = 33 bytes. The zeroed block supplies the last
    // NUL, which the loop below does not write.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_TRUE(block);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset of the first name from the start of the block.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    char* text = reinterpret_cast<char*>(header + 1);
    for (const std::string& name : names) {
        std::memcpy(text, name.c_str(), name.size() + 1);
        text += name.size() + 1;
    }
    GlobalUnlock(block);
    // The page finishes the drop, which frees the block.
    Page().SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(block));
}

void ListPageTest::PressBackspace() {
    List().SendMessage(WM_KEYDOWN, VK_BACK, 0);
    Pump();
}

std::vector<std::string> ListPageTest::WorkCopiesNamed(const std::string& fileName) {
    std::vector<std::string> copies;
    const std::string work = Context().WorkFolder();
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((work + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return copies;
    do {
        // Skips plain files and names that begin with a dot, which covers the entries "." and
        // "..".
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == '.') continue;
        std::string copy = work + found.cFileName + "\\" + fileName;
        if (testing_support::FileExists(copy)) copies.push_back(copy);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return copies;
}

void ListPageTest::Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string ListPageTest::FixturePicture(uint16_t width, uint16_t height, bool withPixels) {
    fixture::PictureHeader header = {};
    std::memcpy(header.magic, fixture::kPictureMagic, sizeof header.magic);
    header.width = width;
    header.height = height;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    // Three bytes per pixel: 4 x 2 gives 24. Widening to size_t first keeps large sizes from
    // overflowing int.
    if (withPixels) bytes.append(size_t{width} * height * 3, '\x80');
    return bytes;
}

bool ListPageTest::MakeShortcut(const std::string& shortcut, const std::string& target) {
    return testing_support::MakeShortcut(shortcut, target);
}

bool ListPageTest::WaitForFile(const std::string& path, const std::string& bytes) {
    // 200 tries, 50 ms apart. A file with only part of the bytes counts as not there yet.
    for (int i = 0; i < 200; ++i) {
        if (testing_support::FileExists(path) && testing_support::ReadFile(path) == bytes) return true;
        Sleep(50);
    }
    return false;
}

namespace {
void SetClassesString(const std::string& key, const std::string& value) {
    HKEY h;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return;
    // A null name sets the key's default value; the size includes the closing NUL.
    RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}
}  // namespace

ScopedOpenMarker::ScopedOpenMarker(const std::string& extension)
    : extension_(extension), type_("TarnwickTest" + extension) {
    // The extension names the type, and the type holds the command: ".twopen" leads to
    // "TarnwickTest.twopen".
    SetClassesString(extension_, type_);
    SetClassesString(type_ + "\\shell\\open\\command", "cmd.exe /c copy /y \"%1\" \"%1.opened\"");
}

ScopedOpenMarker::~ScopedOpenMarker() {
    // SHDeleteKey also removes the subkeys, which the type has below it.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, extension_.c_str());
    SHDeleteKeyA(HKEY_CLASSES_ROOT, type_.c_str());
}

}  // namespace browser_testing
