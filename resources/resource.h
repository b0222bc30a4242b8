// Identifiers of the program's resources, its controls and its commands.
// Included by the .rc files and by C++ code alike, so it holds nothing but
// #defines. The numbers are fixed: tests and other programs that drive the
// window look the menus and controls up by them.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_PROP_LIST 129
#define IDD_PROP_CONFIG 201
#define IDD_FILE_INFO 204
#define IDD_PICTURE_INFO 205
#define IDD_PROGRESS 206
#define IDD_SPI_CONFIGS 207
#define IDD_PLUGIN_WAIT 208

// Menus, accelerators, icon.
#define IDR_MAINMENU 202
#define IDR_POPUP 203
#define IDR_ACCEL 128
#define IDI_APP 128

// String table.
#define IDS_PRODUCT_NAME 128
#define IDS_REG_APP_KEY 129
#define IDS_REG_CONFIG_SUBKEY 130
#define IDS_REG_CODEC_KEY 131
#define IDS_REG_MAKER_KEY 132

// List page (IDD_PROP_LIST).
#define IDC_LIST 1001

// File information (IDD_FILE_INFO): one read-only field per record field.
#define IDC_FILEINFO_NAME 1003
#define IDC_FILEINFO_PATH 1004
#define IDC_FILEINFO_SIZE 1005
#define IDC_FILEINFO_COMPSIZE 1006
#define IDC_FILEINFO_TIME 1007
#define IDC_FILEINFO_CRC 1008
#define IDC_FILEINFO_POSITION 1009
#define IDC_FILEINFO_METHOD 1010
// The name GetFileInfo was given: the file name, or the path and file name
// when the file name alone did not find the entry.
#define IDC_FILEINFO_ASKED 1044

// Picture information (IDD_PICTURE_INFO). 1008 to 1010 are reused here with
// other meanings than in IDD_FILE_INFO.
#define IDC_PICTINFO_ORIGIN 1008
#define IDC_PICTINFO_WIDTH 1009
#define IDC_PICTINFO_HEIGHT 1010
#define IDC_PICTINFO_DEPTH 1011
#define IDC_PICTINFO_XDENSITY 1012
#define IDC_PICTINFO_YDENSITY 1013
#define IDC_PICTINFO_TEXT 1014
#define IDC_PICTINFO_NAME 1015

// Settings page (IDD_PROP_CONFIG). The two radio groups run in template
// order: desktop, beside the file, specified; BMP, JPG, PNG, no conversion.
#define IDC_OUT_IMAGE_BMP 1016
#define IDC_OUT_IMAGE_JPG 1017
#define IDC_OUT_IMAGE_PNG 1018
#define IDC_SEARCH_SUSIE_FOLDER 1019
#define IDC_SEARCH_USER_FOLDER 1020
#define IDC_SEARCH_PATH 1021
#define IDC_EXTRACT_SUBFOLDERS 1022
#define IDC_EXTRACT_NESTED_ARCHIVES 1023
#define IDC_EXTRACT_IMAGES_ONLY 1024
#define IDC_CREATE_ARCHIVE_FOLDER 1025
#define IDC_BROWSE_SEARCH_PATH 1026
#define IDC_OUT_IMAGE_NONE 1027
#define IDC_OUT_PATH_DESKTOP 1028
#define IDC_OUT_PATH_SPECIFIED 1029
#define IDC_OUT_PATH_BESIDE_FILE 1030
#define IDC_OUT_PATH 1031
#define IDC_BROWSE_OUT_PATH 1032
#define IDC_RELOAD_PLUGINS 1036
#define IDC_PLUGIN_SETTINGS 1037  // also the "設定" button of IDD_SPI_CONFIGS
#define IDC_CODEC_SETTINGS 1041
#define IDC_PERFORMANCE_COUNT 1043
#define IDC_PLUGIN_TIME_LIMIT 1051
#define IDC_ONE_WINDOW 1052
#define IDC_SEND_TO_ADD 1053
#define IDC_SEND_TO_REMOVE 1054
#define IDC_FILE_TYPES_ADD 1055
#define IDC_FILE_TYPES_REMOVE 1056

// Progress dialog (IDD_PROGRESS).
#define IDC_PROGRESS_BAR 1033
#define IDC_PROGRESS_ITEM 1034
#define IDC_PROGRESS_COUNT 1035

// Plug-in settings dialog (IDD_SPI_CONFIGS).
#define IDC_PLUGIN_LIST 1038
#define IDC_PLUGIN_VERSION 1039
#define IDC_PLUGIN_UP 1057
#define IDC_PLUGIN_DOWN 1058
#define IDC_PLUGIN_STATE 1059
#define IDC_PLUGIN_EXPORTS 1060
#define IDC_PLUGIN_EXTENSIONS 1061
#define IDC_FILEINFO_PLUGIN 1062
#define IDC_PICTINFO_PLUGIN 1063

// About box (IDD_ABOUTBOX).
#define IDC_ABOUT_TEXT 1042

// The window of a slow plug-in call (IDD_PLUGIN_WAIT): "中止" is IDCANCEL.
#define IDC_WAIT_TEXT 1044
#define IDC_WAIT_CONTINUE 1045
#define IDC_WAIT_END 1046

// Commands of the "ファイル(&F)" menu. The numbers of open, close, the recent
// files, exit, select all, help and About are the customary ones of the
// Windows class libraries.
#define ID_FILE_OPEN 57601
#define ID_FILE_OPEN_FOLDER 32780
#define ID_FILE_CLOSE 57602
#define ID_FILE_EXTRACT 32786
#define ID_FILE_CONVERT 32799
#define ID_FILE_MRU_FIRST 57616
#define ID_FILE_MRU_LAST 57631
#define ID_FOLDER_MRU_FIRST 32790
#define ID_FOLDER_MRU_LAST 32798
#define ID_APP_EXIT 57665

// "一括変換(&C)".
#define ID_BATCH_CONVERT_ARCHIVE 32781
#define ID_BATCH_CONVERT_FOLDER 32782

// Commands of the list page's popup menu.
#define ID_LIST_OPEN_SELECTED 32784
#define ID_EDIT_SELECT_ALL 57642
#define ID_LIST_FILE_INFO 32785

// "&SPI": the plug-in function tests.
#define ID_SPI_GET_PREVIEW 32800
#define ID_SPI_GET_PICTURE_INFO 32787
#define ID_SPI_FILE_GET_FILE_INFO 32815
#define ID_SPI_FILE_GET_FILE_TO_MEMORY 32806
#define ID_SPI_FILE_GET_FILE_TO_FILE 32805
#define ID_SPI_MEMORY_GET_ARCHIVE_INFO 32817
#define ID_SPI_MEMORY_GET_FILE_INFO 32816
#define ID_SPI_MEMORY_GET_FILE_TO_MEMORY 32808
#define ID_SPI_MEMORY_GET_FILE_TO_FILE 32807
#define ID_SPI_MEASURE_SPEED 32804

// "ヘルプ(&H)".
#define ID_HELP 57670
#define ID_HELP_CLEAR_REGISTRY 32788
#define ID_APP_ABOUT 57664
