// The information dialogs' field texts.
#include "info_texts.h"

#include <cstdio>

#include "entry_text.h"
#include "mbcs.h"

namespace testbench {
namespace {

std::string SizeText(uint32_t bytes) {
    char text[64];
    // Adding 1023 before the shift rounds up: 0 bytes give 0 KB, 1 gives 1 and 1025 give 2. The
    // sum is made in 64 bits because 4294967295 + 1023 would wrap to 1022 in 32 bits and show 0 KB
    // instead of 4194304.
    const uint64_t kilobytes = (static_cast<uint64_t>(bytes) + 1023) >> 10;
    std::snprintf(text, sizeof text, "%llu KB (%lu バイト)", static_cast<unsigned long long>(kilobytes),
                  static_cast<unsigned long>(bytes));
    return text;
}

// The hexadecimal form is padded to eight digits: 255 becomes "0x000000ff (255)".
std::string HexAndDecimal(uint32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08lx (%lu)", static_cast<unsigned long>(value),
                  static_cast<unsigned long>(value));
    return text;
}

std::string TimeText(uint32_t timestamp) {
    SYSTEMTIME local;
    // A zero stamp is not converted at all, and one that cannot be converted gives the same empty
    // text, so local is read only after a successful conversion.
    if (timestamp == 0 || !browser::TimestampToLocalTime(timestamp, local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d年%d月%d日、 %d:%d:%d", local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond);
    return text;
}

std::string Unsigned(uint32_t value) { return std::to_string(value); }

}  // namespace

FileInfoTexts FormatFileInfo(const susie::FileEntryRecord& record) {
    FileInfoTexts texts;
    texts.fileName = std::string(core::FieldText(record.filename));
    texts.path = std::string(core::FieldText(record.path));
    texts.size = SizeText(record.filesize);
    texts.compressedSize = SizeText(record.compsize);
    texts.time = TimeText(record.timestamp);
    texts.crc = HexAndDecimal(record.crc);
    texts.position = HexAndDecimal(record.position);
    texts.method = std::string(core::FieldText(record.method));
    return texts;
}

// Only the two cases in which the file name alone did not serve add a note; any other value
// returns the bare name.
std::string AskedNameText(const checks::FileInfoAnswer& answer) {
    switch (answer.because) {
    case checks::ByPathBecause::kFileNameNotFound: return answer.name + " (ファイル名では見つからない)";
    case checks::ByPathBecause::kFileNameFoundOther: return answer.name + " (ファイル名では別のエントリ)";
    default: return answer.name;
    }
}

std::string FormsAnsweredText(const checks::Comparison& comparison) {
    return "ファイル名で " + std::to_string(comparison.byFileName) + " 件、パスとファイル名で " +
           std::to_string(comparison.byPathAndName) + " 件";
}

PictureInfoTexts FormatPictureInfo(const susie::PictureInfoRecord& record) {
    PictureInfoTexts texts;
    // The origin keeps its sign, unlike the sizes below.
    texts.origin = "(" + std::to_string(record.left) + ", " + std::to_string(record.top) + ")";
    // The cast shows the plug-in's value unsigned, so a width of -1 appears as 4294967295.
    texts.width = Unsigned(static_cast<uint32_t>(record.width));
    texts.height = Unsigned(static_cast<uint32_t>(record.height));
    texts.depth = std::to_string(record.colorDepth) + " bit";
    texts.xDensity = Unsigned(record.x_density);
    texts.yDensity = Unsigned(record.y_density);
    return texts;
}

}  // namespace testbench
