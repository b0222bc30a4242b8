// Resource identifiers of the settings dialog, shared by pixlode.rc, its
// dialog procedure and the tests that drive it.
#pragma once

#define IDD_PIXLODE_SETTINGS 100
#define IDC_JPEG_QUALITY 1001
#define IDC_JPEG_QUALITY_SPIN 1002
#define IDC_PNG_INTERLACE 1003
#define IDC_JPEG_OPTIMIZE_HUFFMAN 1004
