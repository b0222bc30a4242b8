#include "entry_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "device_names.h"

namespace axzip {
namespace {

constexpr size_t kMaxText = kNameFieldSize - 1;
// A cut name keeps an extension up to this long (with its dot): enough for
// any file type, while a dot early in a long title is not taken for one.
constexpr size_t kLongestKeptExtension = 16;

constexpr bool IsTrailByte(uint8_t c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Single bytes that must not reach a Windows file name: control characters,
// the reserved punctuation, lead bytes without their second byte, and bytes
// that code page 932 leaves undefined. A table, since every byte of every
// name of a large listing passes here.
constexpr auto kForbiddenSingle = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<uint8_t>(c);
        table[b] = b < 0x20 || b == 0x7F || IsLeadByte(b) || b == 0x80 || b == 0xA0 || b >= 0xFD;
    }
    for (char c : std::string_view("<>:\"|?*")) table[static_cast<uint8_t>(c)] = true;
    return table;
}();

// What the rules below need to know of an encoding: how long the character
// at i is (2 for a whole double-byte or surrogate pair, else 1: half a pair
// stands alone), which single units a file name must not hold, and the
// device names.
struct Cp932Text {
    using Char = char;
    using View = std::string_view;
    static size_t CharLength(View s, size_t i) {
        return IsLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() && IsTrailByte(static_cast<uint8_t>(s[i + 1]))
                   ? 2
                   : 1;
    }
    static bool IsForbiddenSingle(Char c) { return kForbiddenSingle[static_cast<uint8_t>(c)]; }
    static bool IsDevice(View name) { return base::IsDeviceName(name); }
};

struct Utf16Text {
    using Char = char16_t;
    using View = std::u16string_view;
    static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
    static size_t CharLength(View s, size_t i) {
        return IsHighSurrogate(s[i]) && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF ? 2 : 1;
    }
    // A surrogate that reaches here is unpaired.
    static bool IsForbiddenSingle(Char c) {
        return c < 0x80 ? kForbiddenSingle[c] : IsSurrogate(c);
    }
    static bool IsDevice(View name) { return base::IsDeviceName(name); }
};

template <typename Char>
bool IsSeparator(Char c) {
    return c == '/' || c == '\\';
}

template <typename Char>
Char FoldAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// Copies text, never half a character, with the units a file name must not
// hold replaced by "_"; returns the units written, at most room.
template <typename Text>
size_t WriteCleaned(typename Text::View text, typename Text::Char* out, size_t room) {
    size_t written = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = Text::CharLength(text, i);
        if (room - written < n) break;
        if (n == 2) {
            out[written++] = text[i];
            out[written++] = text[i + 1];
        } else {
            out[written++] = Text::IsForbiddenSingle(text[i]) ? '_' : text[i];
        }
        i += n;
    }
    return written;
}

// One element of a name, cleaned: where it ends once trailing dots and
// spaces are gone, and whether it needs the device-name prefix. Cleaning
// keeps every character's length, so the cleaned size is known up front.
template <typename Text>
struct Element {
    using Char = typename Text::Char;
    typename Text::View raw;  // trailing dots and spaces already cut
    bool prefix = false;

    explicit Element(typename Text::View text) {
        size_t keep = 0;
        for (size_t i = 0; i < text.size();) {
            const size_t n = Text::CharLength(text, i);
            if (n == 2 || (text[i] != '.' && text[i] != ' ')) keep = i + n;
            i += n;
        }
        raw = text.substr(0, keep);
        prefix = !raw.empty() && Text::IsDevice(raw);
    }
    bool empty() const { return raw.empty(); }
    size_t size() const { return raw.size() + (prefix ? 1 : 0); }

    // Writes at most room units, never half a character; returns the count.
    size_t WriteTo(Char* out, size_t room) const {
        size_t written = 0;
        if (prefix && room > 0) out[written++] = '_';
        return written + WriteCleaned<Text>(raw, out + written, room - written);
    }

    // Writes a name longer than room cut short. Its extension is kept whole
    // and the cut made before it, so that the name keeps its file type.
    size_t WriteCutTo(Char* out, size_t room) const {
        // A trail byte or a surrogate is never a dot, so the last dot is a character.
        const size_t dot = raw.rfind('.');
        if (dot == Text::View::npos || dot == 0 || raw.size() - dot > kLongestKeptExtension) {
            return WriteTo(out, room);
        }
        const auto extension = raw.substr(dot);
        size_t written = 0;
        if (prefix) out[written++] = '_';
        written += WriteCleaned<Text>(raw.substr(0, dot), out + written, room - extension.size() - written);
        return written + WriteCleaned<Text>(extension, out + written, room - written);
    }
};

template <typename Text, typename Safe>
void MakeSafeNameOf(typename Text::View name, Safe& out) {
    using Char = typename Text::Char;
    std::memset(&out, 0, sizeof out);
    size_t pathSize = 0;
    bool pathFull = false;
    auto addFolder = [&](typename Text::View text) {
        const Element<Text> element(text);
        if (element.empty() || pathFull) return;
        if (element.size() + 1 > kMaxText - pathSize) {
            pathFull = true;  // keep the leading folders whole rather than a cut one
            return;
        }
        pathSize += element.WriteTo(out.path + pathSize, element.size());
        out.path[pathSize++] = '\\';
    };

    size_t elementStart = 0;
    for (size_t i = 0; i < name.size();) {
        const size_t n = Text::CharLength(name, i);
        if (n == 1 && IsSeparator(name[i])) {
            addFolder(name.substr(elementStart, i - elementStart));
            elementStart = i + 1;
        }
        i += n;
    }

    const Element<Text> last(name.substr(elementStart));
    if (last.empty()) return;  // a folder entry
    size_t size = last.size() <= kMaxText ? last.WriteTo(out.filename, kMaxText)
                                           : last.WriteCutTo(out.filename, kMaxText);
    if (size < last.size()) {
        // Cut short: the cut may have left trailing dots or spaces again.
        while (size > 0 && (out.filename[size - 1] == '.' || out.filename[size - 1] == ' ')) --size;
        std::fill(out.filename + size, out.filename + kNameFieldSize, Char{0});
        if (size == 0) out.filename[0] = '_';
    }
}

template <typename Text>
bool SameEntryNameOf(typename Text::View a, typename Text::View b, bool ignoreCase) {
    using Char = typename Text::Char;
    if (a.size() != b.size()) return false;
    auto fold = [ignoreCase](Char c) {
        if (c == '/') return static_cast<Char>('\\');
        return ignoreCase ? FoldAscii(c) : c;
    };
    for (size_t i = 0; i < a.size();) {
        const size_t n = Text::CharLength(a, i);
        if (n == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else if (fold(a[i]) != fold(b[i])) {
            return false;
        }
        i += n;
    }
    return true;
}

template <typename Text>
bool EndsWithSeparatorOf(typename Text::View path) {
    bool separator = false;
    for (size_t i = 0; i < path.size();) {
        const size_t n = Text::CharLength(path, i);
        separator = n == 1 && IsSeparator(path[i]);
        i += n;
    }
    return separator;
}

}  // namespace

void MakeSafeName(std::string_view name, SafeName& out) {
    MakeSafeNameOf<Cp932Text>(name, out);
}
void MakeSafeName(std::u16string_view name, SafeNameW& out) {
    MakeSafeNameOf<Utf16Text>(name, out);
}

bool SameEntryName(std::string_view a, std::string_view b, bool ignoreCase) {
    return SameEntryNameOf<Cp932Text>(a, b, ignoreCase);
}
bool SameEntryName(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    return SameEntryNameOf<Utf16Text>(a, b, ignoreCase);
}

bool EndsWithSeparator(std::string_view path) {
    return EndsWithSeparatorOf<Cp932Text>(path);
}
bool EndsWithSeparator(std::u16string_view path) {
    return EndsWithSeparatorOf<Utf16Text>(path);
}

void MethodText(uint16_t method, std::span<unsigned char, 8> out) {
    struct Known {
        uint16_t method;
        const char* text;
    };
    static constexpr Known kKnown[] = {
        {0, "Store"}, {1, "Shrink"}, {6, "Implode"}, {8, "Deflate"}, {9, "Deflat64"}, {12, "BZip2"},
        {14, "LZMA"}, {93, "Zstd"},  {95, "XZ"},     {98, "PPMd"},   {99, "AES"},
    };
    std::fill(out.begin(), out.end(), 0);
    char text[8] = {};
    const auto* known = std::find_if(std::begin(kKnown), std::end(kKnown),
                                     [method](const Known& k) { return k.method == method; });
    if (known != std::end(kKnown)) {
        std::memcpy(text, known->text, std::min<size_t>(std::strlen(known->text), sizeof text));
    } else {
        text[0] = 'M';
        std::to_chars(text + 1, text + sizeof text, method);
    }
    std::memcpy(out.data(), text, out.size());
}

}  // namespace axzip
