#include "plugin_width.h"

#include <windows.h>

#include "susie_plugin.h"

namespace core {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.data() + text.size() - end.size(),
                          static_cast<int>(end.size()), end.data(), static_cast<int>(end.size())) == CSTR_EQUAL;
}

}  // namespace

PluginWidth PluginWidthOf(std::string_view path) {
    return EndsWithNoCase(path, susie::kPluginExtensionX64) ? PluginWidth::k64 : PluginWidth::k32;
}

bool HasPluginExtension(std::string_view path) {
    return EndsWithNoCase(path, susie::kPluginExtensionX86) || EndsWithNoCase(path, susie::kPluginExtensionX64);
}

bool SixtyFourBitWindows() {
    static const bool wow64 = [] {
        BOOL under = FALSE;
        return IsWow64Process(GetCurrentProcess(), &under) && under;
    }();
    return wow64;
}

bool UsableOnThisWindows(PluginWidth width) { return width == PluginWidth::k32 || SixtyFourBitWindows(); }

const char* PluginWidthLabel(PluginWidth width) { return width == PluginWidth::k64 ? "64ビット" : ""; }

}  // namespace core
