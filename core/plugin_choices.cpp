/*
 * Holds the user's plug-in choices in memory, carries them to and from the registry, and parses
 * and matches extension lists. Lookups go through Key, a lower-cased file name, while the name as
 * given is kept beside it for writing back. Load passes what it reads through SetOrder, Set and
 * NormalizeExtensionList, so a bad entry is dropped and the others still count.
 * NameHasListedExtension expects a list in the form NormalizeExtensionList makes, as it trims no
 * blanks itself.
 */
#include "plugin_choices.h"

#include <windows.h>

#include <cstring>

#include "code_page_932.h"
#include "mbcs.h"
#include "registry_keys.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr char kKey[] = TW_REG_APP_KEY "\\Plugins";
constexpr char kExtensionsKey[] = TW_REG_APP_KEY "\\Plugins\\Extensions";
constexpr char kOrderValue[] = "Order";
constexpr char kOffValue[] = "Off";
// A list of more names than this is no list the program wrote.
constexpr DWORD kLargestList = 1u << 20;
// Both limits are in bytes without the NUL. Load sizes its buffers by them, and IsChoosableName
// and NormalizeExtensionList refuse anything longer, so what was accepted can be read back whole.
constexpr size_t kLongestFileName = 255;
constexpr size_t kLongestExtensionList = 255;

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes of a REG_MULTI_SZ value as its strings; false for a value of
// another kind, too large, or not ended as such a list is.
bool ReadMultiString(HKEY key, const char* name, std::vector<std::string>* strings) {
    // The first query gives only the kind and size, so an oversized value is refused before memory
    // is taken for it. If the value grows before the second query, that one fails and the list
    // counts as unreadable.
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ ||
        size > kLargestList) {
        return false;
    }
    std::string bytes(size, '\0');
    if (size && RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) !=
                    ERROR_SUCCESS) {
        return false;
    }
    bytes.resize(size);
    // Each string with its NUL, and one more NUL at the end (an empty list
    // may be that NUL alone, or nothing).
    if (!bytes.empty() && bytes.back() != '\0') return false;
    // The last byte is known to be NUL here, so find always succeeds. With a.spi, NUL, b.spi, NUL,
    // NUL the strings start at 0 and 6, and the empty one at 12 ends the list.
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == at) break;
        strings->push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

// Joins the strings as ReadMultiString expects them: a.spi and b.spi take 5 + 1 + 5 + 1 + 1 = 13
// bytes, an empty vector a single NUL. An empty string among them would end the list early when it
// is read back.
bool WriteMultiString(HKEY key, const char* name, const std::vector<std::string>& strings) {
    std::string bytes;
    for (const std::string& s : strings) bytes.append(s).push_back('\0');
    bytes.push_back('\0');
    return RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool IsExtensionByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("_-+!#$%&'()~.", c) != nullptr;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One item ("*.TLG", ".tlg") as its extension in lower case ("tlg").
bool ItemExtension(std::string_view item, std::string* extension) {
    if (!item.empty() && item.front() == '*') item.remove_prefix(1);
    if (item.size() < 2 || item.front() != '.') return false;
    item.remove_prefix(1);
    if (item.front() == '.' || item.back() == '.') return false;
    extension->clear();
    for (size_t i = 0; i < item.size(); ++i) {
        const auto c = static_cast<unsigned char>(item[i]);
        if (base::IsLeadByte(c)) {
            // Trail bytes in code page 932 start at 0x40. The pair is copied unchanged, since
            // lower-casing a trail byte with the value of a letter would make another character.
            if (i + 1 >= item.size() || static_cast<unsigned char>(item[i + 1]) < 0x40) return false;
            extension->append(item.substr(i, 2));
            ++i;
        } else if (IsExtensionByte(c)) {
            extension->push_back(AsciiLower(static_cast<char>(c)));
        } else {
            return false;
        }
    }
    return true;
}

// Whether the bytes of a and b, each starting at a character, are the same
// text with letters compared without case (a trail byte is compared as it
// is: it is no letter, whatever its value).
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (base::IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// A plug-in's file name, as the registry may hold it.
bool IsChoosableName(const std::string& name) { return name.size() <= kLongestFileName && IsPlainFileName(name); }

}  // namespace

bool NormalizeExtensionList(std::string_view text, std::string* normalized) {
    std::string out;
    std::vector<std::string> seen;
    while (true) {
        // A semicolon (0x3B) lies below the trail bytes of code page 932, so this search by bytes
        // cannot cut a character in two.
        const size_t semicolon = text.find(';');
        const std::string_view item = Trimmed(text.substr(0, semicolon));
        // Blank items are skipped: "*.TLG;; .tlg ;.tlg6" becomes "*.tlg;*.tlg6", and a blank text
        // becomes the empty list, which is a success.
        if (!item.empty()) {
            std::string extension;
            if (!ItemExtension(item, &extension)) return false;
            bool again = false;
            for (const std::string& s : seen) again = again || s == extension;
            if (!again) {
                if (!out.empty()) out += ';';
                out += "*." + extension;
                seen.push_back(extension);
            }
        }
        if (semicolon == std::string_view::npos) break;
        text.remove_prefix(semicolon + 1);
    }
    // The limit is on the result, so repeats and blanks in the typed text do not count against it.
    if (out.size() > kLongestExtensionList) return false;
    *normalized = std::move(out);
    return true;
}

bool NameHasListedExtension(std::string_view name, std::string_view list) {
    if (list.empty()) return true;
    while (!list.empty()) {
        const size_t semicolon = list.find(';');
        // The dot stays in the comparison: for "*.tlg" the item is ".tlg", so "a.TLG" matches and
        // "atlg" does not.
        std::string_view item = list.substr(0, semicolon);
        if (!item.empty() && item.front() == '*') item.remove_prefix(1);
        // "." is no trail byte in code page 932: a "." in the name is where
        // a character starts, and so is the name's rest after it.
        if (item.size() >= 2 && name.size() >= item.size() &&
            SameTextIgnoringCase(name.substr(name.size() - item.size()), item)) {
            return true;
        }
        if (semicolon == std::string_view::npos) break;
        list.remove_prefix(semicolon + 1);
    }
    return false;
}

// Lower-cases a copy of the name for use as a map key, so that "A.SPI" and "a.spi" are one
// plug-in.
std::string PluginChoices::Key(const std::string& fileName) {
    std::string key = fileName;
    CharLowerBuffA(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

void PluginChoices::SetOrder(const std::vector<std::string>& fileNames) {
    order_.clear();
    rank_.clear();
    for (const std::string& name : fileNames) {
        // The rank is the size of order_ before the push, and a name refused or already ranked
        // takes no number: A.spi, a.spi, b.spi give A.spi rank 0 and b.spi rank 1. rank_ and
        // order_ have to change together.
        if (!IsChoosableName(name) || !rank_.emplace(Key(name), order_.size()).second) continue;
        order_.push_back(name);
    }
}

size_t PluginChoices::Rank(const std::string& fileName) const {
    auto it = rank_.find(Key(fileName));
    return it == rank_.end() ? kNotRanked : it->second;
}

PluginChoice PluginChoices::Of(const std::string& fileName) const {
    auto it = choices_.find(Key(fileName));
    return it == choices_.end() ? PluginChoice{} : it->second.second;
}

void PluginChoices::Set(const std::string& fileName, const PluginChoice& choice) {
    if (!IsChoosableName(fileName)) return;
    // A default choice is removed, not stored. operator== compares what the map holds, so a stored
    // default would make two sets with the same meaning differ.
    if (choice == PluginChoice{}) {
        choices_.erase(Key(fileName));
    } else {
        choices_[Key(fileName)] = {fileName, choice};
    }
}

PluginChoices PluginChoices::Load() {
    PluginChoices choices;
    base::UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return choices;
    std::vector<std::string> names;
    if (ReadMultiString(key.get(), kOrderValue, &names)) choices.SetOrder(names);
    std::vector<std::string> off;
    if (ReadMultiString(key.get(), kOffValue, &off)) {
        // This replaces the whole choice, so Off has to be read before the extension lists; done
        // after them, it would wipe a list already taken.
        for (const std::string& name : off) choices.Set(name, {false, {}});
    }

    base::UniqueRegKey extensions;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kExtensionsKey, 0, KEY_READ, extensions.put()) != ERROR_SUCCESS) {
        return choices;
    }
    for (DWORD index = 0;; ++index) {
        char name[kLongestFileName + 2] = {};
        char value[kLongestExtensionList + 2] = {};
        // Each call overwrites both sizes, so they are set again for every value. 256 admits 255
        // bytes and a NUL, and the byte held back keeps the zeroed buffers ended.
        DWORD nameSize = sizeof name - 1, valueSize = sizeof value - 1, type = 0;
        const LONG result = RegEnumValueA(extensions.get(), index, name, &nameSize, nullptr, &type,
                                          reinterpret_cast<BYTE*>(value), &valueSize);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Too long a name or list is none of ours: the next one may be.
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        std::string list;
        // Registry data may lack its NUL, hence the bounded length. Normalizing again brings a
        // list edited by hand, such as "*.TLG; .tlg6", into the form the matching relies on.
        if (!NormalizeExtensionList(std::string_view(value, strnlen(value, valueSize)), &list)) continue;
        // Starts from what Off has set, so that a plug-in can be off and still keep its list.
        PluginChoice choice = choices.Of(name);
        choice.extensions = list;
        choices.Set(name, choice);
    }
    return choices;
}

bool PluginChoices::Save() const {
    base::UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::vector<std::string> off;
    for (const auto& [k, named] : choices_) {
        if (!named.second.on) off.push_back(named.first);
    }
    bool saved = WriteMultiString(key.get(), kOrderValue, order_) && WriteMultiString(key.get(), kOffValue, off);

    // The lists are written afresh: one the user cleared goes.
    RegDeleteTreeA(key.get(), "Extensions");
    // Created only after the delete: a handle opened before it would belong to a deleted key, and
    // writes through it would fail.
    base::UniqueRegKey extensions;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kExtensionsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, extensions.put(),
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    for (const auto& [k, named] : choices_) {
        const std::string& list = named.second.extensions;
        if (list.empty()) continue;
        // The write stands before saved in the condition, so an earlier failure does not keep the
        // later lists from being written. The size counts the NUL: "*.tlg" takes 6 bytes.
        saved = RegSetValueExA(extensions.get(), named.first.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(list.c_str()),
                               static_cast<DWORD>(list.size() + 1)) == ERROR_SUCCESS &&
                saved;
    }
    return saved;
}

}  // namespace core
