// The texts of the two information dialogs' fields, from the records as
// the plug-in returned them: numbers unconverted, sizes, positions and CRCs
// as unsigned numbers (a size past 2 GiB is no negative number).
#pragma once

#include <string>

#include "archive_comparison.h"
#include "susie_plugin.h"

namespace testbench {

struct FileInfoTexts {
    std::string fileName, path, size, compressedSize, time, crc, position, method;
};

// Sizes "N KB (M バイト)", KB rounded up without wrapping; position and CRC
// "0x%08x (N)"; the time stamp as local time "Y年M月D日、 h:m:s", empty for 0;
// texts read within their fields.
FileInfoTexts FormatFileInfo(const susie::FileEntryRecord& record);

// The name GetFileInfo was given, and when it was the path and file name,
// why: "docs\\a.txt (ファイル名では見つからない)".
std::string AskedNameText(const checks::FileInfoAnswer& answer);

// Below a GetFileInfo comparison's verdict: how many entries the plug-in
// answered by which form of their name.
std::string FormsAnsweredText(const checks::Comparison& comparison);

struct PictureInfoTexts {
    std::string origin, width, height, depth, xDensity, yDensity;
};

// "(left, top)"; width, height and densities as unsigned decimals; the
// depth as "N bit".
PictureInfoTexts FormatPictureInfo(const susie::PictureInfoRecord& record);

}  // namespace testbench
