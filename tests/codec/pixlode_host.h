// pixlode.dll (pixlode.sph in the 64-bit part) as a host sees it: loaded
// once from the test program's own folder, its exports bound by name, its
// codec object fetched.
#pragma once

#include "codec_library.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

// Where the library keeps its settings (REG_DWORD values "JpegQuality",
// "JpegOptimizeHuffman" and "PngInterlace"), spelled out here because other
// programs rely on it.
inline constexpr char kSettingsKey[] = "Software\\Oskel\\Pixlode";

struct Pixlode {
    HMODULE module = nullptr;
    susie::GetPluginInfoFn getPluginInfo = nullptr;
    susie::IsSupportedFn isSupported = nullptr;
    susie::GetPictureInfoFn getPictureInfo = nullptr;
    susie::GetPictureFn getPicture = nullptr;
    susie::GetPictureFn getPreview = nullptr;
    susie::ConfigurationDlgFn configurationDlg = nullptr;
    susie::GetPluginInfoWFn getPluginInfoW = nullptr;
    susie::IsSupportedWFn isSupportedW = nullptr;
    susie::GetPictureInfoWFn getPictureInfoW = nullptr;
    susie::GetPictureWFn getPictureW = nullptr;
    susie::GetPictureWFn getPreviewW = nullptr;
    GetModuleInstanceFn getModuleInstance = nullptr;
    CodecLibrary* codec = nullptr;
};

// Loads the library on first use; fails the calling test when it cannot.
const Pixlode& Library();

// A picture as GetPicture returns it, copied out of its local-memory blocks.
struct DecodedDib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// GetPicture with memory input, or with file input from an offset (a
// UTF-16 name through GetPictureW, or GetPreviewW with preview). The
// handles are checked (both set on success, both null on failure) and freed.
int DecodeMemory(const std::vector<uint8_t>& bytes, DecodedDib& out);
int DecodeFile(const std::string& path, LONG_PTR offset, DecodedDib& out);
int DecodeFile(const std::wstring& path, LONG_PTR offset, DecodedDib& out, bool preview = false);

int PictureInfoMemory(const std::vector<uint8_t>& bytes, susie::PictureInfoRecord& info);
int PictureInfoFile(const std::string& path, LONG_PTR offset, susie::PictureInfoRecord& info);
int PictureInfoFile(const std::wstring& path, LONG_PTR offset, susie::PictureInfoRecord& info);

}  // namespace codec_test
