// The two blocks every decoder hands back, a local-memory header block and a
// local-memory block of rows, made, filled and handed over in one place.
#pragma once

#include "dib_layout.h"
#include "susie_plugin.h"
#include "unique_handle.h"

#include <windows.h>

namespace pixlode {

// fill(rows) writes every row and returns 0 or a SusieResult; whatever it
// leaves after each row's last pixel is cleared here (ClearRowEnds), and
// zeroRows has the rows zeroed before. 0 and both handles set, or the
// result and both left untouched.
template <typename Fill>
int HandOverPicture(const DecodedShape& shape, bool zeroRows, Fill&& fill, HLOCAL& infoHandle,
                    HLOCAL& bitsHandle) {
    base::UniqueLocal info(LocalAlloc(LHND, DecodedHeaderBytes(shape)));
    base::UniqueLocal bits(LocalAlloc(zeroRows ? LHND : LMEM_MOVEABLE, shape.imageSize));
    if (!info || !bits) return susie::kNoMemory;
    {
        base::LocalLock<uint8_t> rows(bits.get());
        if (!rows) return susie::kNoMemory;
        if (const int result = fill(rows.get()); result != susie::kSuccess) return result;
        ClearRowEnds(shape, rows.get());
    }
    {
        base::LocalLock<BITMAPINFO> header(info.get());
        if (!header) return susie::kNoMemory;
        WriteDecodedHeader(shape, header.get());
    }
    infoHandle = info.release();
    bitsHandle = bits.release();
    return susie::kSuccess;
}

}  // namespace pixlode
