// Which processor a plug-in is built for, by its file name (.spi 32-bit,
// .sph 64-bit), and whether this Windows can run it: the 32-bit program
// runs 64-bit plug-ins in its 64-bit host, which only 64-bit Windows
// starts.
#pragma once

#include <string_view>

namespace core {

enum class PluginWidth { k32, k64 };

// .sph, in any letter case, is 64-bit; every other name 32-bit.
PluginWidth PluginWidthOf(std::string_view path);
// Whether the name is one the catalogue lists (.spi or .sph).
bool HasPluginExtension(std::string_view path);

// Whether the program runs on 64-bit Windows (under WoW64): asked once.
bool SixtyFourBitWindows();
bool UsableOnThisWindows(PluginWidth width);

// How the plug-in lists show a plug-in's kind: empty for the program's own
// (32-bit), "64ビット" for the other.
const char* PluginWidthLabel(PluginWidth width);
// What the lists say of a plug-in this Windows cannot run.
inline constexpr char kNotUsableHere[] = "64ビット版の Windows でのみ使えます";

}  // namespace core
