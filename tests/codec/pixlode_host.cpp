/*
 * Gives the codec tests one shared, lazily loaded instance of the library and thin calls into its
 * exports. Decoding calls, whether from memory, a narrow path or a wide one, meet in one template
 * that checks the returned handles, copies both blocks into vectors and frees them, so callers own
 * plain data. Memory input is first copied into a guarded block. Picture information calls go
 * straight to the export and pass its status back.
 */
#include "pixlode_host.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace codec_test {
namespace {

// GetProcAddress gives null for a name the module does not export, and the casts keep it null, so
// an absent export shows up as a null field.
template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    // Through void (*)() so the compiler accepts the cast between function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

Pixlode LoadLibraryBesideExe() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Keeps the trailing backslash so the file name can be appended directly: for C:\t\a.exe the
    // last backslash is at index 4, and resizing to 5 leaves C:\t\.
    folder.resize(folder.find_last_of('\\') + 1);
    Pixlode p;
    p.module = LoadLibraryA((folder + PIXLODE_FILE_NAME).c_str());
    // Every pointer is still null here, which Library() reports as a failure.
    if (!p.module) return p;
    p.getPluginInfo = Bind<susie::GetPluginInfoFn>(p.module, susie::kExportGetPluginInfo);
    p.isSupported = Bind<susie::IsSupportedFn>(p.module, susie::kExportIsSupported);
    p.getPictureInfo = Bind<susie::GetPictureInfoFn>(p.module, susie::kExportGetPictureInfo);
    p.getPicture = Bind<susie::GetPictureFn>(p.module, susie::kExportGetPicture);
    p.getPreview = Bind<susie::GetPictureFn>(p.module, susie::kExportGetPreview);
    p.configurationDlg = Bind<susie::ConfigurationDlgFn>(p.module, susie::kExportConfigurationDlg);
    p.getPluginInfoW = Bind<susie::GetPluginInfoWFn>(p.module, susie::kExportGetPluginInfoW);
    p.isSupportedW = Bind<susie::IsSupportedWFn>(p.module, susie::kExportIsSupportedW);
    p.getPictureInfoW = Bind<susie::GetPictureInfoWFn>(p.module, susie::kExportGetPictureInfoW);
    p.getPictureW = Bind<susie::GetPictureWFn>(p.module, susie::kExportGetPictureW);
    p.getPreviewW = Bind<susie::GetPictureWFn>(p.module, susie::kExportGetPreviewW);
    p.getModuleInstance = Bind<GetModuleInstanceFn>(p.module, kExportGetModuleInstance);
    if (p.getModuleInstance) p.codec = p.getModuleInstance(0);
    return p;
}

// getPicture is GetPicture or one of its likes, for the kind of name Char.
template <typename Fn, typename Char>
int Decode(Fn getPicture, const Char* buf, LONG_PTR len, unsigned flag, DecodedDib& out) {
    // Both start as a non-null dummy, so the null checks after a failure pass when the export
    // itself cleared them.
    HLOCAL info = reinterpret_cast<HLOCAL>(1), bits = reinterpret_cast<HLOCAL>(1);
    const int result = getPicture(buf, len, flag, &info, &bits, nullptr, 0);
    if (result != 0) {
        EXPECT_EQ(info, nullptr) << "no handle after a failure";
        EXPECT_EQ(bits, nullptr) << "no handle after a failure";
        return result;
    }
    EXPECT_NE(info, nullptr);
    EXPECT_NE(bits, nullptr);
    // The expectations above do not stop the function, so this return keeps a null handle from
    // being locked; the non-zero value tells the caller that decoding failed.
    if (!info || !bits) return -100;
    // The blocks belong to the caller once the export succeeds, so each is copied at its full
    // LocalSize before being freed.
    for (auto [handle, target] : {std::pair{info, &out.info}, std::pair{bits, &out.bits}}) {
        const void* p = LocalLock(handle);
        target->assign(static_cast<const uint8_t*>(p),
                       static_cast<const uint8_t*>(p) + LocalSize(handle));
        LocalUnlock(handle);
        LocalFree(handle);
    }
    return result;
}

}  // namespace

const Pixlode& Library() {
    // Initialised once per process, so a failed load is not retried, yet the check below adds a
    // failure on each call. That failure does not stop the caller, which still receives the null
    // pointers.
    static const Pixlode library = LoadLibraryBesideExe();
    if (!library.module || !library.getPicture || !library.getPictureW || !library.codec)
        ADD_FAILURE() << PIXLODE_FILE_NAME " is not loadable from the test program's folder";
    return library;
}

// Memory input sits right before a page that may not be touched, so that
// a read past the picture's end crashes the test.
int DecodeMemory(const std::vector<uint8_t>& bytes, DecodedDib& out) {
    const GuardedBlock block(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data());
    return Decode(Library().getPicture, reinterpret_cast<LPCSTR>(block.data()),
                  static_cast<LONG_PTR>(block.size()), susie::kInputMemory, out);
}

int DecodeFile(const std::string& path, LONG_PTR offset, DecodedDib& out) {
    // With flag 0 the second argument is the offset of the picture in the file, where memory input
    // passes the byte count.
    return Decode(Library().getPicture, path.c_str(), offset, 0, out);
}

int DecodeFile(const std::wstring& path, LONG_PTR offset, DecodedDib& out, bool preview) {
    return Decode(preview ? Library().getPreviewW : Library().getPictureW, path.c_str(), offset, 0, out);
}

int PictureInfoMemory(const std::vector<uint8_t>& bytes, susie::PictureInfoRecord& info) {
    const GuardedBlock block(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data());
    return Library().getPictureInfo(reinterpret_cast<LPCSTR>(block.data()),
                                    static_cast<LONG_PTR>(block.size()), susie::kInputMemory, &info);
}

int PictureInfoFile(const std::string& path, LONG_PTR offset, susie::PictureInfoRecord& info) {
    return Library().getPictureInfo(path.c_str(), offset, 0, &info);
}

int PictureInfoFile(const std::wstring& path, LONG_PTR offset, susie::PictureInfoRecord& info) {
    return Library().getPictureInfoW(path.c_str(), offset, 0, &info);
}

}  // namespace codec_test
