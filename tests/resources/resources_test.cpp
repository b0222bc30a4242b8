// The program's resources, loaded from this test program, which links the
// same compiled .rc as the program. Texts are compared as the program sees
// them: through the ANSI calls, in code page 932.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resource.h"
#include "text_fit.h"

namespace {

// A null name gives the module of the running executable, where the linker put the compiled
// resources. The handle adds no reference, so nothing has to be released.
HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// A failure here ends only this test. The others still run, and their wrong Japanese texts then
// come from the environment's code page, not from the resources.
TEST(Resources, AnsiCodePageIs932) {
  // Every text comparison below relies on it.
  ASSERT_EQ(GetACP(), 932u) << "run the tests with LANG=ja_JP.UTF-8 (scripts/test-desktop.sh)";
}

TEST(Resources, StringTableHoldsProductNameAndRegistryKeys) {
  const struct {
    UINT id;
    const char* text;
  } rows[] = {
      {IDS_PRODUCT_NAME, "Tarnwick"},
      {IDS_REG_APP_KEY, "Software\\Oskel\\Tarnwick"},
      {IDS_REG_CONFIG_SUBKEY, "Config"},
      {IDS_REG_CODEC_KEY, "Software\\Oskel\\Pixlode"},
      {IDS_REG_MAKER_KEY, "Software\\Oskel"},
  };
  for (const auto& row : rows) {
    char text[260] = {};
    // LoadStringA returns 0 for an id the table lacks. The zeroed buffer then compares as an empty
    // string, and the loop goes on, so one run reports every bad row.
    EXPECT_GT(LoadStringA(Self(), row.id, text, sizeof text), 0) << row.id;
    EXPECT_STREQ(text, row.text) << row.id;
  }
}

// A menu written out one item a line, submenus indented below their item:
// "-" for a separator, "text >" for a submenu, "text = id" for a command,
// then "[grayed]" and "[right]" where they apply. Tabs in texts are shown
// as \t.
std::string Outline(HMENU menu, int depth = 0) {
  std::string out;
  // A menu handle that is not valid gives a count of -1, so the loop does not run and the outline
  // is empty.
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    char text[256] = {};
    // Set up anew for each item because cch works both ways: it goes in as the size of the buffer
    // and comes back as the length of the text. Reusing it would cut the next text to the length
    // of the last.
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = sizeof text;
    // TRUE looks the item up by position, which also reaches separators and submenus, where a
    // command id would be of no use.
    GetMenuItemInfoA(menu, i, TRUE, &item);
    out.append(depth * 2, ' ');
    if (item.fType & MFT_SEPARATOR) {
      out += "-\n";
      continue;
    }
    // Going byte by byte is fine in code page 932: the second byte of a double-byte character is
    // 0x40 or above, so it can never be mistaken for a tab.
    for (const char* c = text; *c; ++c) out += *c == '\t' ? std::string("\\t") : std::string(1, *c);
    if (item.hSubMenu) {
      out += " >";
    } else {
      out += " = " + std::to_string(item.wID);
    }
    // MFS_GRAYED is two bits, 3, and has the same value as MFS_DISABLED, so either bit in the
    // state writes the mark.
    if (item.fState & MFS_GRAYED) out += " [grayed]";
    if (item.fType & MFT_RIGHTJUSTIFY) out += " [right]";
    out += "\n";
    // Each level adds two spaces. The grayed "Empty" of the recent files list is at depth 2, below
    // an item at depth 1, and so starts with four.
    if (item.hSubMenu) out += Outline(item.hSubMenu, depth + 1);
  }
  return out;
}

std::string MenuOutline(UINT id) {
  HMENU menu = LoadMenuA(Self(), MAKEINTRESOURCEA(id));
  // A missing menu becomes text instead of an assertion, so the caller's comparison fails and
  // shows the id that was not found.
  if (!menu) return "no menu " + std::to_string(id);
  std::string outline = Outline(menu);
  // A loaded menu that belongs to no window has to be destroyed by hand; its submenus go with it.
  DestroyMenu(menu);
  return outline;
}

// The "&SPI" menu, the same in both menus.
std::string SpiItems(int depth) {
  // The depth is that of the items below "&SPI", not of "&SPI" itself: 1 in the main menu, 2 in
  // the popup, where "&SPI" already lies one level down. The lines bring the indentation of their
  // own submenus with them.
  const std::string indent(depth * 2, ' ');
  std::string out;
  for (const char* line : {"GetPre&view = 32800", "Get&PictureInfo = 32787", "-", "&File入力 >",
                           "  GetFile&Info = 32815", "  GetFile to &Memory = 32806",
                           "  GetFile to &File = 32805", "&Memory入力 >", "  Get&AchiveInfo() = 32817",
                           "  GetFile&Info() = 32816", "  GetFile() to &Memory = 32808",
                           "  GetFile() to &File = 32807", "-", "動作速度の計測(&T) = 32804"})
    out += indent + line + "\n";
  return out;
}

TEST(Resources, MainMenu) {
  // Command ids are written as numbers, not as the constants of resource.h, so renumbering a
  // constant fails here even though the program and its .rc would still agree with each other.
  const std::string expected =
      "ファイル(&F) >\n"
      "  開く(&O)\\tCtrl+O = 57601\n"
      "  フォルダを開く(&D)\\tCtrl+Shift+O = 32780\n"
      "  閉じる(&C) = 57602\n"
      "  -\n"
      "  展開(&E) = 32786\n"
      "  画像に変換(&T) = 32799\n"
      "  -\n"
      "  最近使ったファイル(&F) >\n"
      "    Empty = 57616 [grayed]\n"
      "  最近開いたフォルダ(&I) >\n"
      "    Empty = 32790 [grayed]\n"
      "  -\n"
      "  終了(&X) = 57665\n"
      "一括変換(&C) >\n"
      "  アーカイブ(&F) = 32781\n"
      "  フォルダ(&D) = 32782\n"
      "&SPI >\n" +
      SpiItems(1) +
      "ヘルプ(&H) > [right]\n"
      "  ヘルプ(&H) = 57670\n"
      "  レジストリのクリア(&R) = 32788\n"
      "  -\n"
      "  &About... Tarnwick = 57664\n";
  EXPECT_EQ(MenuOutline(IDR_MAINMENU), expected);
}

TEST(Resources, PopupMenu) {
  // A menu resource loads as a menu bar, so the popup proper is the submenu of a single top item,
  // "PopUp". That item is part of the outline, which puts the real entries at depth 1.
  const std::string expected =
      "PopUp >\n"
      "  開く(&O) = 32784\n"
      "  -\n"
      "  展開(&E) = 32786\n"
      "  画像に変換(&C) = 32799\n"
      "  -\n"
      "  全て選択(&A)\\tCtrl + A = 57642\n"
      "  -\n"
      "  ファイル情報(&F) = 32785\n"
      "  &SPI >\n" +
      SpiItems(2);
  EXPECT_EQ(MenuOutline(IDR_POPUP), expected);
}

// The outlines above compare with literals in the encoding the compiler gives them. Here the
// expected bytes are spelled out, so the test does not depend on that encoding.
TEST(Resources, MenuTextsReachAnsiCallsInCodePage932) {
  HMENU menu = LoadMenuA(Self(), MAKEINTRESOURCEA(IDR_MAINMENU));
  ASSERT_TRUE(menu);
  char text[64] = {};
  // MF_BYCOMMAND makes the second argument an id and not a position. The tab comes back as a real
  // tab character, since only Outline rewrites it.
  GetMenuStringA(GetSubMenu(menu, 0), ID_FILE_OPEN, text, sizeof text, MF_BYCOMMAND);
  // 開 = 8A 4A, く = 82 AD in code page 932.
  EXPECT_STREQ(text, "\x8A\x4A\x82\xAD(&O)\tCtrl+O");
  DestroyMenu(menu);
}

TEST(Resources, AcceleratorTable) {
  HACCEL table = LoadAcceleratorsA(Self(), MAKEINTRESOURCEA(IDR_ACCEL));
  ASSERT_TRUE(table);
  // There is room for more entries than expected, so an extra accelerator shows in the count
  // instead of being cut off unseen.
  ACCEL entries[8] = {};
  const int count = CopyAcceleratorTableA(table, entries, 8);
  // This has to stop the test: the loop below uses count as the limit for both arrays, and
  // expected has only three rows.
  ASSERT_EQ(count, 3);
  const ACCEL expected[] = {
      {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
      {FVIRTKEY | FCONTROL | FSHIFT, 'O', ID_FILE_OPEN_FOLDER},
      {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
  };
  for (int i = 0; i < count; ++i) {
    // The mask drops bits that do not change the key, such as FNOINVERT. FALT stays in it though
    // no row uses it, so an accelerator that gained Alt would fail.
    EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), expected[i].fVirt) << i;
    EXPECT_EQ(entries[i].key, expected[i].key) << i;
    EXPECT_EQ(entries[i].cmd, expected[i].cmd) << i;
  }
}

TEST(Resources, VersionResource) {
  char path[MAX_PATH] = {};
  // The version functions read a file by its path, not a loaded module, so the test program asks
  // for its own file name.
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueA hands out pointers into this block and copies nothing, so it must outlive
  // translation and every value below.
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  // The length is in bytes: one translation is a pair of WORDs, language and code page. Two
  // translations would give 8.
  ASSERT_EQ(length, 4u) << "one translation";
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

  const struct {
    const char* name;
    const char* value;
  } rows[] = {
      {"CompanyName", "Oskel"},
      {"FileDescription", "Tarnwick"},
      {"FileVersion", "1, 0, 0, 0"},
      {"ProductName", "Tarnwick"},
      {"ProductVersion", "1, 0, 0, 0"},
      {"LegalCopyright", "Copyright (C) 2026 Oskel"},
      {"OriginalFilename", "tarnwick.exe"},
  };
  for (const auto& row : rows) {
    char* value = nullptr;
    // The key of the string block is the translation in hexadecimal, language first: 0x0411, then
    // 932, which is 0x03A4, make "041103a4". If the translation changes, this key has to change
    // with it.
    const std::string key = std::string("\\StringFileInfo\\041103a4\\") + row.name;
    EXPECT_TRUE(VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) << row.name;
    // A failed query leaves value null, and the empty string stands in for it, so the row fails
    // with a readable message and the next ones are still checked.
    EXPECT_STREQ(value ? value : "", row.value) << row.name;
  }
}

TEST(Resources, IconHoldsEverySizeInFullColour) {
  // The group directory of icon 128: a 6-byte header, then 14-byte entries.
  HRSRC found = FindResourceA(Self(), MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
  ASSERT_TRUE(found);
  // The pointer leads straight into the loaded module and stays good while the module does; there
  // is nothing to unlock or free.
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(Self(), found)));
  ASSERT_TRUE(group);
  // The header is three WORDs: a reserved one, the type, and at offset 4 the number of images.
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  std::set<int> widths;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    // Width and height are single bytes, which cannot hold 256, so the format writes that size as
    // 0. The third entry, i = 2, starts at 6 + 28 = 34.
    const int width = entry[0] ? entry[0] : 256;
    EXPECT_EQ(entry[1] ? entry[1] : 256, width) << "square";
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32) << "bits of the " << width << " image";
    widths.insert(width);
  }
  // The set is compared as a whole, so an extra size fails as well as a missing one; two images of
  // the same width count once.
  EXPECT_EQ(widths, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));

  for (int size : {16, 32}) {
    // LoadImageA scales an image when the size asked for is missing, so it is the directory check
    // above that proves the size is stored. This part shows that the system can build an icon from
    // the data. Without LR_SHARED the icon is the caller's to destroy.
    auto icon = static_cast<HICON>(LoadImageA(Self(), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, size, size, 0));
    ASSERT_TRUE(icon) << size;
    ICONINFO info = {};
    // GetIconInfo makes new copies of the colour and mask bitmaps, so both have to be deleted
    // apart from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour = {};
    GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(Resources, ManifestSelectsCommonControls6) {
  HRSRC found = FindResourceA(Self(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  ASSERT_TRUE(found);
  // Resource data has no terminating zero, so the string takes its length from SizeofResource.
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(Self(), found))),
                             SizeofResource(Self(), found));
  for (const char* part : {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "processorArchitecture=\"x86\"",
                           "level=\"asInvoker\"", "supportedOS"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;

  // The loader took the manifest: comctl32 comes from the side-by-side
  // store of version 6 (Wine's DllGetVersion says 5 even there).
  HMODULE comctl = GetModuleHandleA("comctl32.dll");
  ASSERT_TRUE(comctl);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(comctl, path, MAX_PATH);
  // A folder of the side-by-side store is named after the assembly, its public key token and its
  // version, in that order. Ending the pattern at "_6." fixes the major version and leaves the
  // rest open. The search ignores case, as paths do.
  EXPECT_TRUE(StrStrIA(path, "microsoft.windows.common-controls_6595b64144ccf1df_6.")) << path;
}

// Dialog templates. The layout is read from the template itself, in dialog
// units and with the styles as written: the dialog manager turns the
// WS_BORDER of edits and lists into a client edge, rounds positions into
// pixels, and Wine ignores the template's character set. Texts and the
// controls themselves are checked on dialogs created for real.

std::string Narrow(const std::wstring& wide) {
  char text[512] = {};
  // The length -1 converts the terminating zero too, so the result ends where the wide text does.
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
  return text;
}

struct TemplateItem {
  int id;
  std::string className;
  DWORD style, exStyle;
  RECT place;  // left, top, width, height
};

struct Template {
  DWORD style, exStyle;
  int width, height;
  WORD pointSize;
  BYTE charset;
  std::string face;
  std::vector<TemplateItem> items;
};

// Walks a DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items, the only kind of
// template the .rc files hold.
class TemplateReader {
 public:
  // The reader holds only a cursor into the resource. Read moves it to the end of the template, so
  // one reader serves one Read.
  explicit TemplateReader(const void* data) : at_(static_cast<const BYTE*>(data)) {}

  // The format has no offsets: each field is found only by having passed the ones before it.
  // Values that nobody needs are therefore taken and dropped, and leaving one out would shift
  // everything after it.
  Template Read() {
    Template t = {};
    Take<WORD>();  // version
    // 0xFFFF in the second WORD marks the extended format. Anything else returns the zeroed
    // Template, with no items, which the callers' comparisons then report.
    if (Take<WORD>() != 0xFFFF) return t;
    Take<DWORD>();  // help id
    t.exStyle = Take<DWORD>();
    t.style = Take<DWORD>();
    const WORD count = Take<WORD>();
    Take<short>();
    Take<short>();
    t.width = Take<short>();
    t.height = Take<short>();
    NameOrOrdinal();  // menu
    NameOrOrdinal();  // class
    String();         // caption
    // The font fields exist only with this style bit. Reading them without it would eat into the
    // first item.
    if (t.style & DS_SETFONT) {
      t.pointSize = Take<WORD>();
      Take<WORD>();  // weight
      Take<BYTE>();  // italic
      t.charset = Take<BYTE>();
      t.face = String();
    }
    for (WORD i = 0; i < count; ++i) {
      // Each item starts on a DWORD boundary, but the strings and creation data before it can end
      // in between.
      AlignToDword();
      TemplateItem item = {};
      Take<DWORD>();  // help id
      item.exStyle = Take<DWORD>();
      item.style = Take<DWORD>();
      item.place.left = Take<short>();
      item.place.top = Take<short>();
      item.place.right = Take<short>();
      item.place.bottom = Take<short>();
      // The id has 32 bits in this format, so the 0xFFFFFFFF of a label without an id of its own
      // becomes -1.
      item.id = static_cast<int>(Take<DWORD>());
      item.className = NameOrOrdinal();
      NameOrOrdinal();  // text
      // The WORD counts the bytes that follow it. From C++17 on the right side of += is evaluated
      // first, so the count is added to a cursor that has already passed the WORD.
      at_ += Take<WORD>();  // creation data
      t.items.push_back(item);
    }
    return t;
  }

 private:
  // Copies the next value out and moves the cursor past it. memcpy needs no alignment and no cast
  // of the pointer. T appears only as the result, so each call has to name it.
  template <class T>
  T Take() {
    T value;
    memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string String() {
    std::wstring text;
    // The terminating zero is taken as well, which leaves the cursor on the next field.
    for (WCHAR c; (c = Take<WCHAR>()) != 0;) text += c;
    return Narrow(text);
  }
  // Empty, an ordinal (the predefined classes by their atoms), or a string.
  std::string NameOrOrdinal() {
    // The first WORD decides. 0 is an empty field. 0xFFFF means that an ordinal follows: 0x81
    // gives "Edit", while 0x90, outside the predefined classes, gives "#144". Any other value is
    // already the first character of a string, so the cursor steps back before the string is read.
    const WORD first = Take<WORD>();
    if (first == 0) return "";
    if (first != 0xFFFF) {
      at_ -= sizeof first;
      return String();
    }
    const WORD ordinal = Take<WORD>();
    const char* classes[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    return ordinal >= 0x80 && ordinal <= 0x85 ? classes[ordinal - 0x80] : "#" + std::to_string(ordinal);
  }
  // An address with remainder 2 moves on by 2. With remainder 0 the inner term is 4, and the outer
  // % 4 turns it into 0, so an aligned cursor stays where it is.
  void AlignToDword() { at_ += (4 - reinterpret_cast<uintptr_t>(at_) % 4) % 4; }

  const BYTE* at_;
};

Template ReadTemplate(UINT id) {
  HRSRC found = FindResourceA(Self(), MAKEINTRESOURCEA(id), RT_DIALOG);
  // A missing dialog gives an empty template, so tests fail on its values and not on a null
  // pointer.
  if (!found) return {};
  return TemplateReader(LockResource(LoadResource(Self(), found))).Read();
}

// Returns the first match, so it suits only ids that are unique in the dialog, not the -1 of the
// labels. The pointer leads into t.items and must not outlive t.
const TemplateItem* FindItem(const Template& t, int id) {
  for (const TemplateItem& item : t.items)
    if (item.id == id) return &item;
  return nullptr;
}

constexpr DWORD kPageStyle = WS_CHILD | WS_DISABLED | WS_CAPTION;
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Empty text and null differ: "" demands a control without text, null skips the comparison. A
// place of {} has width 0, which skips the layout check.
struct ControlRow {
  int id;
  const char* className;
  DWORD style;        // bits that must be set
  const char* text;   // null: not compared
  RECT place;         // left, top, width, height; all 0: not compared
  DWORD exStyle = 0;  // bits that must be set
};

// The controls listed need not be all that the template has: the tests look up each row's id and
// do not report items without a row.
struct DialogRow {
  UINT id;
  const char* caption;
  DWORD style;
  DWORD exStyle;
  BYTE charset;
  int width, height;
  std::vector<ControlRow> controls;
};

// The table is built on the first call and shared by the layout, text and fit tests, so a new
// dialog or control added here is covered by all three.
const std::vector<DialogRow>& Dialogs() {
  constexpr DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  // Only the first button of each radio group adds WS_GROUP, in its own row; the buttons after it
  // belong to that group.
  constexpr DWORD radio = BS_AUTORADIOBUTTON;
  constexpr DWORD field = ES_AUTOHSCROLL | WS_BORDER;
  constexpr DWORD readOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
  static const std::vector<DialogRow> rows = {
      {IDD_PROP_LIST, "メイン", kPageStyle, WS_EX_ACCEPTFILES, SHIFTJIS_CHARSET, 399, 299,
       {{IDC_LIST, "SysListView32",
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_ALIGNLEFT | LVS_OWNERDATA,
         nullptr,
         {7, 7, 385, 285}, WS_EX_CLIENTEDGE}}},
      {IDD_PROP_CONFIG, "設定", kPageStyle, 0, DEFAULT_CHARSET, 399, 299,
       {{IDC_EXTRACT_SUBFOLDERS, "Button", check, "サブフォルダも展開", {30, 78, 66, 10}},
        {IDC_EXTRACT_NESTED_ARCHIVES, "Button", check, "アーカイブ内アーカイブも展開", {30, 46, 108, 10}},
        {IDC_EXTRACT_IMAGES_ONLY, "Button", check, "画像ファイルのみ展開", {30, 62, 75, 10}},
        {IDC_CREATE_ARCHIVE_FOLDER, "Button", check, "アーカイブ名でフォルダを作成", {30, 30, 108, 10}},
        {IDC_OUT_PATH_DESKTOP, "Button", radio | WS_GROUP, "デスクトップ", {26, 135, 45, 10}},
        {IDC_OUT_PATH_BESIDE_FILE, "Button", radio, "ファイルと同じ場所", {26, 151, 66, 10}},
        {IDC_OUT_PATH_SPECIFIED, "Button", radio, "指定", {26, 167, 30, 10}},
        {IDC_OUT_PATH, "Edit", field, nullptr, {36, 181, 155, 12}},
        {IDC_BROWSE_OUT_PATH, "Button", BS_PUSHBUTTON, "参照", {163, 165, 26, 14}},
        {IDC_OUT_IMAGE_BMP, "Button", radio | WS_GROUP, "BMP", {26, 238, 30, 10}},
        {IDC_OUT_IMAGE_JPG, "Button", radio, "JPG", {59, 238, 29, 10}},
        {IDC_OUT_IMAGE_PNG, "Button", radio, "PNG", {94, 238, 29, 10}},
        {IDC_OUT_IMAGE_NONE, "Button", radio, "変換しない", {130, 238, 46, 10}},
        {IDC_SEARCH_SUSIE_FOLDER, "Button", check, "Susieフォルダ", {174, 46, 52, 10}},
        {IDC_SEARCH_USER_FOLDER, "Button", check, "任意のフォルダ", {174, 62, 55, 10}},
        {IDC_SEARCH_PATH, "Edit", field, nullptr, {185, 77, 173, 12}},
        {IDC_BROWSE_SEARCH_PATH, "Button", BS_PUSHBUTTON, "参照", {330, 61, 27, 14}},
        {IDC_RELOAD_PLUGINS, "Button", BS_PUSHBUTTON, "リロード", {230, 137, 37, 14}},
        {IDC_PLUGIN_SETTINGS, "Button", BS_PUSHBUTTON, "設定", {281, 137, 40, 14}},
        {IDC_CODEC_SETTINGS, "Button", BS_PUSHBUTTON, "詳細設定", {136, 251, 48, 14}},
        {IDC_PERFORMANCE_COUNT, "Edit", field, nullptr, {239, 197, 40, 14}},
        {IDC_PLUGIN_TIME_LIMIT, "Edit", field | ES_NUMBER, nullptr, {307, 158, 30, 12}},
        {IDC_SEND_TO_ADD, "Button", BS_PUSHBUTTON, "追加", {285, 235, 34, 14}},
        {IDC_SEND_TO_REMOVE, "Button", BS_PUSHBUTTON, "削除", {323, 235, 34, 14}},
        {IDC_FILE_TYPES_ADD, "Button", BS_PUSHBUTTON, "登録", {285, 253, 34, 14}},
        {IDC_FILE_TYPES_REMOVE, "Button", BS_PUSHBUTTON, "解除", {323, 253, 34, 14}},
        {IDC_ONE_WINDOW, "Button", check, "一つのウィンドウで開く", {221, 274, 120, 10}}}},
      {IDD_PROGRESS, "ファイルの展開中...", kModalStyle, 0, DEFAULT_CHARSET, 200, 84,
       {{IDCANCEL, "Button", BS_DEFPUSHBUTTON, "中止", {129, 63, 50, 14}},
        {IDC_PROGRESS_BAR, "msctls_progress32", WS_BORDER, nullptr, {7, 45, 186, 10}},
        {IDC_PROGRESS_ITEM, "Static", 0, "", {7, 7, 186, 8}},
        {IDC_PROGRESS_COUNT, "Static", 0, "0 個完了", {21, 31, 172, 8}}}},
      {IDD_FILE_INFO, "ファイル情報 -GetFileInfo()", kModalStyle, 0, DEFAULT_CHARSET, 215, 204,
       {{IDC_FILEINFO_NAME, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_PATH, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_SIZE, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_COMPSIZE, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_TIME, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_CRC, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_POSITION, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_METHOD, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_ASKED, "Edit", readOnly, "", {}},
        {IDC_FILEINFO_PLUGIN, "Edit", readOnly, "", {}},
        {IDOK, "Button", BS_DEFPUSHBUTTON, "OK", {}}}},
      {IDD_PICTURE_INFO, "画像情報 -GetPictureInfo()", kModalStyle, 0, DEFAULT_CHARSET, 215, 179,
       {{IDC_PICTINFO_NAME, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_ORIGIN, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_WIDTH, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_HEIGHT, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_DEPTH, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_XDENSITY, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_YDENSITY, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_PLUGIN, "Edit", readOnly, "", {}},
        {IDC_PICTINFO_TEXT, "Button", BS_PUSHBUTTON, "内部テキスト", {}},
        {IDOK, "Button", BS_DEFPUSHBUTTON, "OK", {}}}},
      {IDD_SPI_CONFIGS, "プラグインの設定", kModalStyle, 0, DEFAULT_CHARSET, 380, 248,
       {{IDC_PLUGIN_LIST, "SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         nullptr, {7, 7, 300, 140}},
        {IDC_PLUGIN_UP, "Button", BS_PUSHBUTTON, "上へ", {314, 7, 59, 14}},
        {IDC_PLUGIN_DOWN, "Button", BS_PUSHBUTTON, "下へ", {314, 25, 59, 14}},
        {IDC_PLUGIN_VERSION, "Button", BS_PUSHBUTTON, "バージョン情報", {314, 49, 59, 14}},
        {IDC_PLUGIN_SETTINGS, "Button", BS_PUSHBUTTON, "設定", {314, 67, 59, 14}},
        {IDC_PLUGIN_STATE, "Edit", ES_MULTILINE | ES_READONLY, nullptr, {50, 154, 257, 22}},
        {IDC_PLUGIN_EXPORTS, "Edit", ES_MULTILINE | ES_READONLY, nullptr, {50, 182, 257, 22}},
        {IDC_PLUGIN_EXTENSIONS, "Edit", field, nullptr, {50, 210, 110, 12}},
        {IDOK, "Button", BS_DEFPUSHBUTTON, "OK", {262, 227, 53, 14}},
        {IDCANCEL, "Button", BS_PUSHBUTTON, "キャンセル", {320, 227, 53, 14}}}},
      {IDD_ABOUTBOX, "About", kModalStyle, 0, DEFAULT_CHARSET, 175, 99,
       {{IDOK, "Button", BS_DEFPUSHBUTTON, "OK", {118, 78, 50, 14}},
        {IDC_ABOUT_TEXT, "Static", SS_CENTER | WS_GROUP, nullptr, {16, 57, 91, 32}}}},
  };
  return rows;
}

// Takes right and bottom as width and height, as the tables store them: {30, 78, 66, 10} becomes
// "30,78 66x10". Comparing texts lets a failure show both places in full.
std::string PlaceText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "x" +
         std::to_string(r.bottom);
}

TEST(ResourcesDialogs, TemplatesHoldTheirLayout) {
  for (const DialogRow& row : Dialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(row.id));
    const Template t = ReadTemplate(row.id);
    // Ordinary styles are compared as a subset, so the template may set more bits than the row
    // names. The extended style on the next line has to match exactly.
    EXPECT_EQ(t.style & row.style, row.style);
    EXPECT_EQ(t.exStyle, row.exStyle);
    EXPECT_EQ(t.width, row.width);
    EXPECT_EQ(t.height, row.height);
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.face, "MS UI Gothic");
    EXPECT_EQ(t.charset, row.charset);
    for (const ControlRow& control : row.controls) {
      SCOPED_TRACE("control " + std::to_string(control.id));
      const TemplateItem* item = FindItem(t, control.id);
      // The item is dereferenced below, so a missing control ends the whole test, including the
      // dialogs still to come.
      ASSERT_TRUE(item);
      // Window class names ignore case, and a template may spell a class out in any case instead
      // of using its ordinal.
      EXPECT_EQ(lstrcmpiA(item->className.c_str(), control.className), 0) << item->className;
      EXPECT_EQ(item->style & control.style, control.style);
      EXPECT_EQ(item->exStyle & control.exStyle, control.exStyle);
      if (control.place.right) {
        EXPECT_EQ(PlaceText(item->place), PlaceText(control.place));
      }
    }
  }
}

// The settings page's data exchange finds the end of a radio group by the
// next control that starts a group, so the template order is part of its
// meaning.
TEST(ResourcesDialogs, SettingsPageKeepsItsControlOrderAndGroups) {
  std::vector<int> order;
  std::vector<int> groupStarts;
  // The loop's reference to the items member keeps the whole temporary Template alive until the
  // loop ends.
  for (const TemplateItem& item : ReadTemplate(IDD_PROP_CONFIG).items) {
    order.push_back(item.id);
    if (item.style & WS_GROUP) groupStarts.push_back(item.id);
  }
  // The controls added later come after all of these, so that the radio
  // groups and the tab order of the others stay as they were.
  const std::vector<int> expectedOrder = {1022, 1023, 1024, 1025, 1028, 1030, 1029, 1031, 1032, 1016, 1017, 1018,
                                          1027, 1019, 1020, 1021, 1026, -1,   -1,   -1,   -1,   -1,   1036, -1,
                                          1037, 1041, -1,   1043, -1,   1051, -1,   -1,   -1,   1053, 1054, -1,
                                          1055, 1056, 1052};
  // The order gives the groups their extent: the one that starts at 1028 runs through 1032,
  // because 1016 after it is the next start. A control inserted among them would become part of a
  // group.
  EXPECT_EQ(order, expectedOrder);
  // Then the note and the added labels, each starting a group of its own
  // as a text does.
  EXPECT_EQ(groupStarts, (std::vector<int>{1028, 1016, -1, -1, -1, -1, -1}));
}

// FALSE leaves every message to the dialog manager, WM_INITDIALOG included, so the controls keep
// the texts the template gave them.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string Text(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST(ResourcesDialogs, DialogsCreateWithTheirTexts) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  // The list view and progress bar classes come from comctl32. A dialog with a control of an
  // unregistered class is not created at all.
  InitCommonControlsEx(&classes);
  // The pages are child windows and need a parent; it is never shown.
  HWND parent = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 700, nullptr, nullptr, Self(),
                                nullptr);
  ASSERT_TRUE(parent);
  for (const DialogRow& row : Dialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(row.id));
    // The same window serves as parent of the child pages and as owner of the popup dialogs.
    HWND dialog = CreateDialogParamA(Self(), MAKEINTRESOURCEA(row.id), parent, NoDialogProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(dialog), row.caption);
    for (const ControlRow& control : row.controls) {
      SCOPED_TRACE("control " + std::to_string(control.id));
      HWND item = GetDlgItem(dialog, control.id);
      ASSERT_TRUE(item);
      if (control.text) {
        EXPECT_EQ(Text(item), control.text);
      }
    }
    // These dialogs are modeless, so they end with DestroyWindow; EndDialog belongs to modal ones.
    DestroyWindow(dialog);
  }
  DestroyWindow(parent);
}

// At the DPI of this test run; the end-to-end run at 144 DPI looks at the
// program's own windows the same way.
TEST(ResourcesDialogs, TextsFitTheirControls) {
  HWND parent = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 700, nullptr, nullptr, Self(),
                                nullptr);
  ASSERT_TRUE(parent);
  HDC screen = GetDC(nullptr);
  // Read from the screen, so the fit is measured at the same DPI at which the dialogs are laid
  // out.
  const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  for (const DialogRow& row : Dialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(row.id));
    HWND dialog = CreateDialogParamA(Self(), MAKEINTRESOURCEA(row.id), parent, NoDialogProc, 0);
    ASSERT_TRUE(dialog);
    // The dialog manager made this font from the template, and it belongs to the dialog. It is
    // only borrowed here, so the measuring has to come before DestroyWindow.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // texts that do not fit.
    EXPECT_EQ(testing_support::OverflowingTexts(dialog, font, dpi), std::vector<std::string>{});
    DestroyWindow(dialog);
  }
  DestroyWindow(parent);
}

}  // namespace
