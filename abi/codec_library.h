// The object that pixlode.dll's GetModuleInstance returns. Its first word
// points to a table of four operations, each taking the object as first
// argument. A class with exactly these four virtual functions, and nothing
// else virtual, has that layout with mingw-w64 and with the Microsoft
// compiler on 32-bit Windows (thiscall passes the object in ECX there,
// so the functions are declared __stdcall to put it on the stack).
#pragma once

#include <windows.h>

struct CodecLibrary {
    // Writers: path is a full code page 932 path whose extension the caller
    // has set; reserved is always 0; info and bits are the two blocks an
    // image plug-in's GetPicture returns. 0 when the file was written,
    // otherwise a SusieResult code.
    virtual int __stdcall SaveBmp(const char* path, int reserved, const BITMAPINFO* info,
                                  const void* bits) = 0;
    virtual int __stdcall SavePng(const char* path, int reserved, const BITMAPINFO* info,
                                  const void* bits) = 0;
    virtual int __stdcall SaveJpeg(const char* path, int reserved, const BITMAPINFO* info,
                                   const void* bits) = 0;
    // Modal settings dialog of the encoders; the result is not used.
    virtual int __stdcall ShowConfigDialog(HWND owner) = 0;

protected:
    ~CodecLibrary() = default;  // never deleted through this interface
};

using GetModuleInstanceFn = CodecLibrary*(__stdcall*)(int reserved);
inline constexpr char kExportGetModuleInstance[] = "GetModuleInstance";

// What the library says of its object, as bits; a library without this
// export says nothing (0).
using GetCodecFlagsFn = unsigned(__stdcall*)();
inline constexpr char kExportGetCodecFlags[] = "GetCodecFlags";
// The writers may be called from several threads at once, each call with
// its own picture and path. Without it they are called one at a time.
inline constexpr unsigned kCodecConcurrentWriters = 0x1;
