// GetPluginInfo read with guard bytes after each buffer.
#include "plugin_info_check.h"

#include <cstring>

namespace checks {
namespace {

// Asks for one item in a buffer of size bytes followed by guard bytes that
// show whether the plug-in wrote past it; false when there is no such item.
bool ReadItem(const core::PluginModule& plugin, int number, int size, InfoItem& item, Findings& findings) {
    constexpr int kGuard = 16;
    std::vector<char> buffer(static_cast<size_t>(size + kGuard), '\x5A');
    const int count = plugin.GetInfo(number, buffer.data(), size);
    const size_t length = strnlen(buffer.data(), static_cast<size_t>(size));
    const std::string what = "GetPluginInfo(" + std::to_string(number) + ")";
    for (int i = size; i < size + kGuard; ++i) {
        if (buffer[static_cast<size_t>(i)] != '\x5A') {
            findings.push_back({what, false, "wrote past its buffer of " + std::to_string(size) + " bytes"});
            break;
        }
    }
    if (count == 0) return false;
    item.number = number;
    item.text.assign(buffer.data(), length);
    if (length == static_cast<size_t>(size)) {
        findings.push_back({what, false, "no NUL within its buffer of " + std::to_string(size) + " bytes"});
    } else if (count != static_cast<int>(length)) {
        findings.push_back(
            {what, false,
             "returned " + std::to_string(count) + " for a text of " + std::to_string(length) + " characters"});
    }
    return true;
}

}  // namespace

std::vector<InfoItem> ReadPluginInfo(const core::PluginModule& plugin, Findings& findings) {
    std::vector<InfoItem> items;
    InfoItem item;
    if (ReadItem(plugin, 0, 8, item, findings)) items.push_back(item);
    if (ReadItem(plugin, 1, 259, item, findings)) items.push_back(item);
    for (int k = 2; k < 2 + 2 * 256; ++k) {
        if (!ReadItem(plugin, k, 64, item, findings)) break;
        items.push_back(item);
    }
    return items;
}

}  // namespace checks
