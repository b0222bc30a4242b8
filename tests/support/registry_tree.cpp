/*
 * Takes down a registry key and its subkeys as a map from relative path to a text of values, and
 * compares two such maps. ReadRegistryTree opens the starting key and hands it to Read, which adds
 * an entry for that key and calls itself for the subkeys it can open, filling one shared map.
 * RegistryTreeDifference works on two finished maps without touching the registry, so a caller
 * takes one before and one after the change it looks at.
 */
#include "registry_tree.h"

#include <cstdio>
#include <vector>

namespace testing_support {
namespace {

std::string Utf8(const std::wstring& text) {
    // The length -1 makes the size count the terminating null: "ab" gives 3, and pop_back then
    // leaves two bytes. The fallback size of 1 keeps pop_back valid when the conversion fails.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

void Read(HKEY key, const std::wstring& path, RegistryTree& tree) {
    std::wstring values;
    wchar_t name[16384];
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        // The call overwrites both lengths with what it found, so they go back to the full room in
        // every round.
        DWORD nameLength = ARRAYSIZE(name), type = 0, size = static_cast<DWORD>(data.size());
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        wchar_t head[32];
        // A REG_DWORD of 1 named Size becomes "Size|4:01000000", its bytes in stored order.
        std::swprintf(head, ARRAYSIZE(head), L"|%lu:", static_cast<unsigned long>(type));
        values += std::wstring(name, nameLength) + head;
        for (DWORD b = 0; b < size; ++b) {
            wchar_t hex[4];
            std::swprintf(hex, ARRAYSIZE(hex), L"%02x", data[b]);
            values += hex;
        }
        values += L"\n";
    }
    tree[path] = values;
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = ARRAYSIZE(name);
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name, nameLength);
    }
    for (const std::wstring& child : children) {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        // The starting key lies under the empty path, so its children get no leading backslash:
        // "A", then "A\B".
        Read(sub, path.empty() ? child : path + L"\\" + child, tree);
        RegCloseKey(sub);
    }
}

}  // namespace

RegistryTree ReadRegistryTree(HKEY root, const std::wstring& key) {
    RegistryTree tree;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return tree;
    Read(opened, L"", tree);
    RegCloseKey(opened);
    return tree;
}

std::string RegistryTreeDifference(const RegistryTree& before, const RegistryTree& after) {
    std::string text;
    // Gone and changed keys come first, in path order, and added ones after them. A removed key
    // also brings a line for each subkey that was recorded below it.
    for (const auto& [path, values] : before) {
        auto found = after.find(path);
        if (found == after.end()) {
            text += "- " + Utf8(path) + "\n";
        } else if (found->second != values) {
            text += "~ " + Utf8(path) + "\n";
        }
    }
    for (const auto& [path, values] : after) {
        if (!before.count(path)) text += "+ " + Utf8(path) + "\n";
    }
    return text;
}

}  // namespace testing_support
