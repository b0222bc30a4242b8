#include "archive_row.h"

#include "entry_table.h"
#include "entry_text.h"
#include "mbcs.h"

namespace browser {

void FormatArchiveCell(const susie::FileEntryRecord& record, int column, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    char formatted[32];
    switch (column) {
    case kColumnName:
        CopyCellText(core::FieldText(record.filename), text, size);
        return;
    case kColumnPath:
        CopyCellText(core::FieldText(record.path), text, size);
        return;
    case kColumnMethod:
        CopyCellText(core::FieldText(record.method), text, size);
        return;
    case kColumnSize:
    case kColumnPackedSize: {
        const uint32_t bytes = column == kColumnSize ? record.filesize : record.compsize;
        if (bytes == core::kBeyond32Bits) {
            CopyCellText(core::kBeyond32BitsText, text, size);
            return;
        }
        FormatSize(formatted, bytes, 0);
        break;
    }
    case kColumnDate: {
        SYSTEMTIME local;
        if (record.timestamp == 0 || !TimestampToLocalTime(record.timestamp, local)) return;
        FormatDateTime(formatted, sizeof formatted, local);
        break;
    }
    case kColumnPosition:
        if (record.position == core::kBeyond32Bits) {
            CopyCellText(core::kBeyond32BitsText, text, size);
            return;
        }
        [[fallthrough]];
    case kColumnCrc:
        FormatHex(formatted, sizeof formatted, column == kColumnPosition ? record.position : record.crc);
        break;
    default:
        return;
    }
    CopyCellText(formatted, text, size);
}

}  // namespace browser
