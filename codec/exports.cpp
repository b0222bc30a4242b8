// The exported functions: the Susie image plug-in interface, narrow and
// wide (UTF-16 file names, for names code page 932 cannot hold), and
// GetModuleInstance, which hands out the codec object.
#include "export_guard.h"
#include "codec_object.h"
#include "config_dialog.h"
#include "picture_decoder.h"
#include "picture_input.h"
#include "plugin_info.h"
#include "supported_header.h"
#include "susie_plugin.h"
#include "format_signature.h"

#include <type_traits>

// extern "C" turns off C++ name mangling and with it overloading, so the narrow and wide forms
// need separate names and share their bodies through templates.
#define PIXLODE_EXPORT extern "C" __declspec(dllexport)

namespace {

// dw is the address of the file's first 2048 bytes or, from an older 32-bit
// host, the open file's handle; the name is not looked at.
int IsKnownPicture(void* dw) {
    const int known = susie::GuardedExport([&] {
        // The header object must live until IdentifyFormat returns, since data() is read during
        // that call.
        const susie::SupportedHeader header(dw);
        return pixlode::IdentifyFormat(header.data(), header.size()) !=
                       pixlode::ImageFormat::kUnknown
                   ? 1
                   : 0;
    });
    // Folds every result but 1 into 0, so a failure code reads as "not known" to a host that tests
    // for nonzero.
    return known == 1 ? 1 : 0;
}

// The bodies of the picture exports, for either kind of file name.
template <typename Char>
int PictureInfo(const Char* buf, LONG_PTR len, unsigned flag, susie::PictureInfoRecord* lpInfo) {
    return susie::GuardedExport([&] {
        // Tested before Open, so a call with nowhere to put the answer reads no input. The cast
        // makes every return an int, as a lambda without a stated return type must deduce the same
        // type from each.
        if (!lpInfo) return static_cast<int>(susie::kMemoryError);
        pixlode::PictureInput input;
        if (const int result = input.Open(buf, len, flag); result != susie::kSuccess)
            return result;
        return pixlode::ReadPictureInfo(input, *lpInfo);
    });
}

template <typename Char>
int Picture(const Char* buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo, HLOCAL* pHBm,
            susie::ProgressCallback progress, LONG_PTR data) {
    return susie::GuardedExport([&] {
        // Both pointers are needed, so one missing refuses the call before either is written. They
        // are then cleared, so a later failure or stop leaves the host with null handles instead
        // of stale ones.
        if (!pHBInfo || !pHBm) return static_cast<int>(susie::kMemoryError);
        *pHBInfo = nullptr;
        *pHBm = nullptr;
        // The host may stop before and after the one long step.
        if (progress && progress(0, 1, data) != 0) return static_cast<int>(susie::kAborted);
        // Owns the opened input for the rest of the lambda; it is released on every way out, early
        // returns included.
        pixlode::PictureInput input;
        if (const int result = input.Open(buf, len, flag); result != susie::kSuccess)
            return result;
        // Held in locals until nothing can fail any more: the host sees either both handles or
        // neither.
        HLOCAL info = nullptr, bits = nullptr;
        if (const int result = pixlode::DecodePicture(input, info, bits);
            result != susie::kSuccess)
            return result;
        // A stop is still honoured once decoding is done. The host has not been given the handles
        // at this point, so both blocks must be freed here or they would leak.
        if (progress && progress(1, 1, data) != 0) {
            LocalFree(info);
            LocalFree(bits);
            return static_cast<int>(susie::kAborted);
        }
        *pHBInfo = info;
        *pHBm = bits;
        // From here on the host owns both blocks and frees them with LocalFree.
        return static_cast<int>(susie::kSuccess);
    });
}

}  // namespace

PIXLODE_EXPORT int __stdcall GetPluginInfo(int infono, LPSTR buf, int buflen) {
    return susie::GuardedExport([&] { return pixlode::CopyPluginInfo(infono, buf, buflen); });
}

PIXLODE_EXPORT int __stdcall GetPluginInfoW(int infono, LPWSTR buf, int buflen) {
    // The type of buf picks the wide overload of CopyPluginInfo.
    return susie::GuardedExport([&] { return pixlode::CopyPluginInfo(infono, buf, buflen); });
}

PIXLODE_EXPORT int __stdcall IsSupported(LPCSTR, void* dw) { return IsKnownPicture(dw); }

// Differs from IsSupported only in the type of the ignored name, so both give the same answer for
// the same dw.
PIXLODE_EXPORT int __stdcall IsSupportedW(LPCWSTR, void* dw) { return IsKnownPicture(dw); }

PIXLODE_EXPORT int __stdcall GetPictureInfo(LPCSTR buf, LONG_PTR len, unsigned flag,
                                            susie::PictureInfoRecord* lpInfo) {
    // Char is deduced from buf, here char and in the wide export wchar_t; that choice carries
    // through to PictureInput::Open.
    return PictureInfo(buf, len, flag, lpInfo);
}

PIXLODE_EXPORT int __stdcall GetPictureInfoW(LPCWSTR buf, LONG_PTR len, unsigned flag,
                                             susie::PictureInfoRecord* lpInfo) {
    return PictureInfo(buf, len, flag, lpInfo);
}

PIXLODE_EXPORT int __stdcall GetPicture(LPCSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                        HLOCAL* pHBm, susie::ProgressCallback progress,
                                        LONG_PTR data) {
    return Picture(buf, len, flag, pHBInfo, pHBm, progress, data);
}

PIXLODE_EXPORT int __stdcall GetPictureW(LPCWSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                         HLOCAL* pHBm, susie::ProgressCallback progress,
                                         LONG_PTR data) {
    return Picture(buf, len, flag, pHBInfo, pHBm, progress, data);
}

// The picture itself serves as its preview.
PIXLODE_EXPORT int __stdcall GetPreview(LPCSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                        HLOCAL* pHBm, susie::ProgressCallback progress,
                                        LONG_PTR data) {
    // A preview therefore costs a full decode, and follows the same rules for progress, stopping
    // and ownership as GetPicture.
    return Picture(buf, len, flag, pHBInfo, pHBm, progress, data);
}

PIXLODE_EXPORT int __stdcall GetPreviewW(LPCWSTR buf, LONG_PTR len, unsigned flag, HLOCAL* pHBInfo,
                                         HLOCAL* pHBm, susie::ProgressCallback progress,
                                         LONG_PTR data) {
    return Picture(buf, len, flag, pHBInfo, pHBm, progress, data);
}

PIXLODE_EXPORT int __stdcall ConfigurationDlg(HWND parent, int fnc) {
    return susie::GuardedExport([&] {
        // 0 shows the about box and 1 the settings. Closing the settings with Cancel reports
        // success too, because the dialog's result is not passed on; ShowConfigDialog of the codec
        // object does return it.
        switch (fnc) {
        case 0: pixlode::ShowAboutBox(parent); return static_cast<int>(susie::kSuccess);
        case 1: pixlode::ShowSettingsDialog(parent); return static_cast<int>(susie::kSuccess);
        default: return static_cast<int>(susie::kNotImplemented);
        }
    });
}

PIXLODE_EXPORT CodecLibrary* __stdcall GetModuleInstance(int) {
    // Needs no guard, as taking the address of a static object cannot throw. The host must not
    // delete the object, and its pointer is good only while the DLL stays loaded.
    return pixlode::TheCodecObject();
}

// Each writer's state lives in its call (the settings too, read from the
// registry at each call): several may run at once.
PIXLODE_EXPORT unsigned __stdcall GetCodecFlags() { return kCodecConcurrentWriters; }

// The exports must have exactly the types the host calls them through.
static_assert(std::is_same_v<decltype(&GetPluginInfo), susie::GetPluginInfoFn>);
// On 32-bit x86 the calling convention is part of a function's type, so a dropped __stdcall stops
// the build here instead of unbalancing the stack at run time.
static_assert(std::is_same_v<decltype(&IsSupported), susie::IsSupportedFn>);
static_assert(std::is_same_v<decltype(&GetPictureInfo), susie::GetPictureInfoFn>);
static_assert(std::is_same_v<decltype(&GetPicture), susie::GetPictureFn>);
// Previews are checked against the picture type, so the signatures of GetPicture and GetPreview
// have to change together.
static_assert(std::is_same_v<decltype(&GetPreview), susie::GetPictureFn>);
static_assert(std::is_same_v<decltype(&GetPluginInfoW), susie::GetPluginInfoWFn>);
static_assert(std::is_same_v<decltype(&IsSupportedW), susie::IsSupportedWFn>);
static_assert(std::is_same_v<decltype(&GetPictureInfoW), susie::GetPictureInfoWFn>);
static_assert(std::is_same_v<decltype(&GetPictureW), susie::GetPictureWFn>);
static_assert(std::is_same_v<decltype(&GetPreviewW), susie::GetPictureWFn>);
static_assert(std::is_same_v<decltype(&ConfigurationDlg), susie::ConfigurationDlgFn>);
static_assert(std::is_same_v<decltype(&GetModuleInstance), GetModuleInstanceFn>);
static_assert(std::is_same_v<decltype(&GetCodecFlags), GetCodecFlagsFn>);
