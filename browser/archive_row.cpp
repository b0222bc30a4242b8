#include "archive_row.h"

#include <cstring>
#include <string_view>

#include "entry_text.h"
#include "mbcs.h"

namespace browser {
namespace {

template <size_t N, size_t M>
void CopyField(char (&out)[N], const char (&field)[M]) {
    static_assert(N > M, "room for the field and its zero byte");
    std::string_view text = core::FieldText(field);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

}  // namespace

void FormatArchiveRow(const susie::FileEntryRecord& record, ArchiveRowTexts& texts) {
    CopyField(texts.fileName, record.filename);
    CopyField(texts.path, record.path);
    CopyField(texts.method, reinterpret_cast<const char(&)[sizeof record.method]>(record.method));
    FormatSize(texts.size, record.filesize, 0);
    FormatSize(texts.packedSize, record.compsize, 0);
    texts.date[0] = '\0';
    SYSTEMTIME local;
    if (record.timestamp != 0 && TimestampToLocalTime(record.timestamp, local)) {
        FormatDateTime(texts.date, sizeof texts.date, local);
    }
    FormatHex(texts.position, sizeof texts.position, record.position);
    FormatHex(texts.crc, sizeof texts.crc, record.crc);
}

}  // namespace browser
