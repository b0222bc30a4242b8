// COM on the calling thread for the length of one library call. The host
// may call from its user-interface thread (already initialised, often as a
// single-threaded apartment) or from a bare worker thread (not initialised).
#pragma once

#include "com_ptr.h"

#include <wincodec.h>

namespace pixlode {

class ComSession {
public:
    ComSession();
    ~ComSession();
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

    // False when COM could not be brought up at all on this thread.
    bool Usable() const;

private:
    HRESULT init_;
};

// A new WIC factory, or null. Needs a usable ComSession.
base::ComPtr<IWICImagingFactory> CreateWicFactory();

}  // namespace pixlode
