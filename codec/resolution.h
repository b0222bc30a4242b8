// A decoded picture's resolution, given in dots per inch, as the two places
// an image plug-in reports it: the DIB's pixels per metre and the picture
// information record's density. 0 where the picture says nothing usable.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pixlode {

inline LONG PelsPerMeter(double dpi) {
    if (!(dpi > 0) || dpi > 1e6) return 0;
    return static_cast<LONG>(std::lround(dpi / 0.0254));
}

inline uint16_t DensityOf(double dpi) {
    if (!(dpi > 0)) return 0;
    return static_cast<uint16_t>(std::min(std::lround(dpi), 65535l));
}

}  // namespace pixlode
