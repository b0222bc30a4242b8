#include "com_session.h"

namespace pixlode {

ComSession::ComSession()
    : init_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}

ComSession::~ComSession() {
    // S_FALSE (already initialised the same way) also counts and must be
    // balanced; RPC_E_CHANGED_MODE means the caller owns a different mode,
    // which stays as it is.
    if (SUCCEEDED(init_)) CoUninitialize();
}

bool ComSession::Usable() const { return SUCCEEDED(init_) || init_ == RPC_E_CHANGED_MODE; }

base::ComPtr<IWICImagingFactory> CreateWicFactory() {
    base::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IWICImagingFactory), factory.put_void())))
        factory.reset();
    return factory;
}

}  // namespace pixlode
