// The numbers and names by which the program's windows, commands and
// settings are known from outside. They are written out here, not taken
// from the program's resource header, so that a number that changes there
// fails these tests instead of moving with them.
#pragma once

namespace program {

// Commands of the main menu, the accelerators and the system menu.
inline constexpr int kOpenFileCommand = 57601;     // "開く(&O)" of the File menu
inline constexpr int kRecentFileCommand = 57616;   // the newest recent file
inline constexpr int kOpenEntryCommand = 32784;    // "開く(&O)" of the list's popup menu
inline constexpr int kExtractCommand = 32786;      // "展開(&E)"
inline constexpr int kClearRegistryCommand = 32788;
inline constexpr int kRecentFolderCommand = 32790;  // the newest recent folder
inline constexpr int kExitCommand = 57665;          // "終了(&X)"
inline constexpr int kCloseBoxCode = 61536;         // SC_CLOSE, the exit code of the close box
inline constexpr int kCodecMissingExitCode = 1;     // ended for want of the codec library
inline constexpr int kHelpCommand = 57670;          // "ヘルプ(&H)" of the Help menu
inline constexpr int kAboutCommand = 57664;         // "&About... Tarnwick"
inline constexpr int kConvertCommand = 32799;              // "画像に変換(&C)"
inline constexpr int kBatchConvertArchiveCommand = 32781;  // "一括変換(&C)" → "アーカイブ(&F)"
inline constexpr int kBatchConvertFolderCommand = 32782;   // "一括変換(&C)" → "フォルダ(&D)"

// Pages of the main window.
inline constexpr int kListPage = 0;
inline constexpr int kSettingsPage = 1;

// The list page.
inline constexpr int kList = 1001;

// A running copy's work folder ("~SPI" and four hexadecimal digits in the
// temporary folder) holds this file, open without sharing.
inline constexpr char kWorkFolderMark[] = "tarnwick.lock";

// The windows that show pictures.
inline constexpr char kImageViewClass[] = "ImageView_1740857";

// The settings page.
inline constexpr int kOutPathDesktop = 1028;
inline constexpr int kOutPathBesideFile = 1030;
inline constexpr int kOutPathSpecified = 1029;
inline constexpr int kOutPath = 1031;
inline constexpr int kOutImageBmp = 1016;
inline constexpr int kOutImageJpg = 1017;
inline constexpr int kOutImagePng = 1018;
inline constexpr int kOutImageNone = 1027;
inline constexpr int kCreateArchiveFolder = 1025;     // flags 0x01
inline constexpr int kExtractNestedArchives = 1023;   // flags 0x02
inline constexpr int kExtractSubfolders = 1022;       // flags 0x04
inline constexpr int kExtractImagesOnly = 1024;       // flags 0x08
inline constexpr int kSearchSusieFolder = 1019;       // flags 0x10
inline constexpr int kSearchUserFolder = 1020;        // flags 0x20
inline constexpr int kSearchPath = 1021;
inline constexpr int kPerformanceCount = 1043;
inline constexpr int kReloadButton = 1036;          // "リロード"
inline constexpr int kPluginSettingsButton = 1037;  // "設定"
inline constexpr int kCodecSettingsButton = 1041;   // "詳細設定"

// The six check boxes with the bit of "flags" each one stands for.
struct FlagBox {
    int id;
    unsigned bit;
};
inline constexpr FlagBox kFlagBoxes[] = {
    {kCreateArchiveFolder, 0x01}, {kExtractNestedArchives, 0x02}, {kExtractSubfolders, 0x04},
    {kExtractImagesOnly, 0x08},   {kSearchSusieFolder, 0x10},     {kSearchUserFolder, 0x20},
};

// The About box: the text made from the version resource.
inline constexpr int kAboutText = 1042;

// The codec library's settings dialog.
inline constexpr char kCodecSettingsCaption[] = "Pixlode の設定";

// The plug-in settings dialog.
inline constexpr char kPluginSettingsCaption[] = "プラグインの設定";
inline constexpr int kPluginList = 1038;  // a report list with check boxes
inline constexpr int kPluginVersionButton = 1039;
inline constexpr int kPluginUpButton = 1057;
inline constexpr int kPluginDownButton = 1058;
inline constexpr int kPluginStateField = 1059;
inline constexpr int kPluginExportsField = 1060;
inline constexpr int kPluginExtensionsField = 1061;
// Its columns.
inline constexpr int kPluginNameColumn = 0;
inline constexpr int kPluginKindColumn = 1;
inline constexpr int kPluginStateColumn = 2;
inline constexpr int kPluginExtensionsColumn = 3;

// The window of a slow plug-in call: "中止" is IDCANCEL.
inline constexpr char kPluginWaitCaption[] = "プラグインの応答待ち";
inline constexpr int kWaitContinue = 1045;  // "待つ"
inline constexpr int kWaitEnd = 1046;       // "終了"

}  // namespace program
