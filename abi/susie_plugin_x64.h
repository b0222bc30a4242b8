// The records of a 64-bit plug-in (.sph) as bytes that any build can read:
// the 32-bit program gets them from its 64-bit plug-in host and turns them
// into its own. Every field has a fixed width here, so the layout does not
// depend on the compiler that reads it; where a 64-bit build includes this
// header, the compiler checks it against the records 64-bit plug-ins really
// write (susie_plugin.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "susie_plugin.h"

namespace susie {

#pragma pack(push, 1)

struct FileEntryRecord64 {
    unsigned char method[8];
    uint64_t position;
    uint64_t compsize;
    uint64_t filesize;
    uint64_t timestamp;
    char path[200];
    char filename[200];
    uint32_t crc;
    char dummy[4];
};

struct FileEntryRecordW64 {
    unsigned char method[8];
    uint64_t position;
    uint64_t compsize;
    uint64_t filesize;
    uint64_t timestamp;
    char16_t path[200];
    char16_t filename[200];
    uint32_t crc;
    char dummy[4];
};

struct PictureInfoRecord64 {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
    int16_t colorDepth;
    char dummy[2];
    uint64_t hInfo;  // the host's handle: a number to hand back, never memory here
};

#pragma pack(pop)

static_assert(sizeof(FileEntryRecord64) == 448);
static_assert(offsetof(FileEntryRecord64, position) == 8);
static_assert(offsetof(FileEntryRecord64, timestamp) == 32);
static_assert(offsetof(FileEntryRecord64, path) == 40);
static_assert(offsetof(FileEntryRecord64, filename) == 240);
static_assert(offsetof(FileEntryRecord64, crc) == 440);
static_assert(sizeof(FileEntryRecordW64) == 848);
static_assert(offsetof(FileEntryRecordW64, path) == 40);
static_assert(offsetof(FileEntryRecordW64, filename) == 440);
static_assert(offsetof(FileEntryRecordW64, crc) == 840);
static_assert(sizeof(PictureInfoRecord64) == 32);
static_assert(offsetof(PictureInfoRecord64, colorDepth) == 20);
static_assert(offsetof(PictureInfoRecord64, hInfo) == 24);

#ifdef _WIN64
// The description is the real thing, field by field, as the 64-bit
// compiler lays it out.
#define SUSIE_SAME_FIELD(described, native, field)                                     \
    static_assert(offsetof(described, field) == offsetof(native, field) &&             \
                      sizeof(described::field) == sizeof(native::field),               \
                  #field " of " #described " lies where " #native " has it")
static_assert(sizeof(FileEntryRecord64) == sizeof(FileEntryRecord));
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, method);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, position);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, compsize);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, filesize);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, timestamp);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, path);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, filename);
SUSIE_SAME_FIELD(FileEntryRecord64, FileEntryRecord, crc);
static_assert(sizeof(FileEntryRecordW64) == sizeof(FileEntryRecordW));
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, method);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, position);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, compsize);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, filesize);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, timestamp);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, path);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, filename);
SUSIE_SAME_FIELD(FileEntryRecordW64, FileEntryRecordW, crc);
static_assert(sizeof(PictureInfoRecord64) == sizeof(PictureInfoRecord));
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, left);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, top);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, width);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, height);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, x_density);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, y_density);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, colorDepth);
SUSIE_SAME_FIELD(PictureInfoRecord64, PictureInfoRecord, hInfo);
#undef SUSIE_SAME_FIELD
#endif

}  // namespace susie
