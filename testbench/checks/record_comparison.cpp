// Records compared field by field in layout order, the first difference named.
#include "record_comparison.h"

#include <cstdio>
#include <cstring>

#include "entry_table.h"
#include "mbcs.h"

namespace checks {
namespace {

// Finds where two file entry records first differ and puts it into words. CompareTables pairs the
// records by index and passes each pair to FirstDifference, which tries the fields in layout
// order. CompareText and CompareNumber fill one shared RecordDifference and return true at a
// mismatch, which ends the chain. DescribeDifference makes the text from the result.
std::string Unsigned(uint32_t value) { return std::to_string(value); }

// Taking an unsigned char keeps bytes from 0x80 up from being sign-extended, so the text is four
// characters and fits.
std::string HexByte(unsigned char value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// A text field: its texts when they differ, else the first differing byte
// after the NUL. False when the fields agree.
bool CompareText(const char* name, const char* a, const char* b, size_t size, RecordDifference& out) {
    // The whole field is compared, so bytes after the NUL count too.
    if (std::memcmp(a, b, size) == 0) return false;
    out.field = name;
    // Bounded by the field, since a text may fill it without a NUL.
    std::string_view ta(a, strnlen(a, size)), tb(b, strnlen(b, size));
    if (ta != tb) {
        out.expected = std::string(ta);
        out.actual = std::string(tb);
        return true;
    }
    // The texts agree here, so the difference lies further on. For the bytes 'a', 0, 'x' against
    // 'a', 0, 'y' the search starts at 1, finds the NULs equal and reports offset 2.
    for (size_t i = ta.size(); i < size; ++i) {
        if (a[i] != b[i]) {
            out.offset = static_cast<long>(i);
            out.expected = HexByte(static_cast<unsigned char>(a[i]));
            out.actual = HexByte(static_cast<unsigned char>(b[i]));
            break;
        }
    }
    return true;
}

bool CompareNumber(const char* name, uint32_t a, uint32_t b, RecordDifference& out) {
    if (a == b) return false;
    out.field = name;
    out.expected = Unsigned(a);
    out.actual = Unsigned(b);
    return true;
}

}  // namespace

std::optional<RecordDifference> FirstDifference(const susie::FileEntryRecord& expected,
                                                const susie::FileEntryRecord& actual, size_t index) {
    if (std::memcmp(&expected, &actual, sizeof expected) == 0) return std::nullopt;
    RecordDifference d;
    d.index = index;
    d.name = core::RecordName(expected);
    // The fields are taken by reference so that they stay arrays and sizeof a is the field's full
    // size, not a pointer's.
    auto text = [&](const char* name, const auto& a, const auto& b) {
        return CompareText(name, reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), sizeof a, d);
    };
    // In the order of the record's layout, so that "first" means first byte.
    if (text("method", expected.method, actual.method) ||
        CompareNumber("position", expected.position, actual.position, d) ||
        CompareNumber("compsize", expected.compsize, actual.compsize, d) ||
        CompareNumber("filesize", expected.filesize, actual.filesize, d) ||
        CompareNumber("timestamp", expected.timestamp, actual.timestamp, d) ||
        text("path", expected.path, actual.path) || text("filename", expected.filename, actual.filename) ||
        CompareNumber("crc", expected.crc, actual.crc, d)) {
        return d;
    }
    return std::nullopt;  // unreachable: the records differ somewhere above
}

std::optional<RecordDifference> CompareTables(const susie::FileEntryRecord* expected, size_t count,
                                              const void* returned, size_t returnedBytes) {
    const auto* records = static_cast<const susie::FileEntryRecord*>(returned);
    // Only whole records count: 900 bytes hold two of 428, and the rest is ignored. A null table
    // holds none, so the first expected record is reported as missing.
    const size_t available = returned ? returnedBytes / sizeof(susie::FileEntryRecord) : 0;
    for (size_t i = 0; i < count; ++i) {
        if (i >= available) {
            RecordDifference d;
            d.index = i;
            d.name = core::RecordName(expected[i]);
            d.field = "record";
            d.expected = d.name;
            d.actual = "(none)";
            return d;
        }
        susie::FileEntryRecord copy;
        std::memcpy(&copy, &records[i], sizeof copy);
        if (auto d = FirstDifference(expected[i], copy, i)) return d;
    }
    return std::nullopt;
}

std::string DescribeDifference(const RecordDifference& d, const char* expectedLabel, const char* actualLabel) {
    std::string text = "#" + std::to_string(d.index) + " " + d.name + "\n" + d.field;
    // The offset stays -1 unless the difference lies after the NUL.
    if (d.offset >= 0) text += " +" + std::to_string(d.offset) + " (after NUL)";
    text += "\n";
    text += std::string(expectedLabel) + ": " + d.expected + "\n";
    text += std::string(actualLabel) + ": " + d.actual;
    return text;
}

}  // namespace checks
