// The files the cases open, made by the cases themselves: pictures as BMP
// and PNG files, ZIP archives, and the texts the list shows for them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "png_file.h"
#include "test_support.h"
#include "zip_writer.h"

namespace e2e_files {

// Coloured bars above a grey band: a picture whose screenshot shows plainly
// whether it is the right way up and in the right colours.
e2e::Pixels ColourBars(UINT width, UINT height);

// A 24-bit BMP file, bottom-up, written by hand.
std::string BmpFile(const e2e::Pixels& pixels);
// A 24-bit PNG file written by the system's encoder through a scratch
// file in `scratch`; empty when the encoder failed.
std::string PngFile(const e2e::Pixels& pixels, const testing_support::TempFolder& scratch);

// Archive entries with the writer's fixed date, 2024-05-17 12:34:56.
ziptest::ZipEntry Stored(const std::string& name, const std::string& data);
ziptest::ZipEntry Deflated(const std::string& name, const std::string& data);
// The date as the list shows it: the DOS date is local time, and the list
// shows local time.
inline constexpr char kEntryDateText[] = "2024/05/17/ 12:34";

// A ZIP archive of one small text file.
std::string SmallZip(const std::string& entryName = "note.txt");

// "0x%08X", as the list shows positions and CRCs.
std::string Hex(uint32_t value);

// The type name the shell gives an existing file or folder.
std::string ShellTypeNameOfPath(const std::string& path);
// The type name the shell gives a file of that name, asked of an empty
// file made in `scratch` for the question, as the list asks it for an
// archive's entry. (Asked of the bare name, Wine gives another text for
// some unknown extensions: ".bin file" instead of "bin file".)
std::string ShellTypeName(const testing_support::TempFolder& scratch, const std::string& fileName);

}  // namespace e2e_files
