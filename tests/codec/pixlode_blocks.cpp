// pixlode_blocks.exe: what the 32-bit build of the library beside it makes
// of pictures, for the tests of the 64-bit build to compare with its own.
//   pixlode_blocks decode OUT_FOLDER IN_FOLDER
//     writes OUT_FOLDER\NAME.blocks (decoding_record.h) for each file NAME
//     in IN_FOLDER, decoded by name;
//   pixlode_blocks encode OUT_FOLDER INFO_FILE BITS_FILE
//     writes the picture whose two blocks the files hold as
//     OUT_FOLDER\picture.bmp, .png and .jpg with the codec object, under
//     the settings the registry has now.
// Exit status 0 when everything was done, 1 when something failed, 2 for a
// wrong command line.
#include "codec_library.h"
#include "decoding_record.h"
#include "susie_plugin.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using codec_test::Decoding;

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE LoadBesideThisProgram(const char* name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.resize(folder.find_last_of('\\') + 1);
    return LoadLibraryA((folder + name).c_str());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Decode(HMODULE library, const std::string& out, const std::string& in) {
    const auto getPictureInfo = Bind<susie::GetPictureInfoFn>(library, susie::kExportGetPictureInfo);
    const auto getPicture = Bind<susie::GetPictureFn>(library, susie::kExportGetPicture);
    if (!getPictureInfo || !getPicture) return 1;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((in + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 1;
    int status = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string name = found.cFileName;
        const Decoding decoding = codec_test::DecodeWith(getPictureInfo, getPicture, in + "\\" + name);
        if (!WriteAll(out + "\\" + name + ".blocks", codec_test::Serialize(decoding))) status = 1;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return status;
}

int Encode(HMODULE library, const std::string& out, const std::string& infoFile, const std::string& bitsFile) {
    const auto getModuleInstance = Bind<GetModuleInstanceFn>(library, kExportGetModuleInstance);
    CodecLibrary* codec = getModuleInstance ? getModuleInstance(0) : nullptr;
    const std::string info = ReadAll(infoFile), bits = ReadAll(bitsFile);
    if (!codec || info.size() < sizeof(BITMAPINFOHEADER)) return 1;
    const auto* header = reinterpret_cast<const BITMAPINFO*>(info.data());
    int status = 0;
    if (codec->SaveBmp((out + "\\picture.bmp").c_str(), 0, header, bits.data()) != 0) status = 1;
    if (codec->SavePng((out + "\\picture.png").c_str(), 0, header, bits.data()) != 0) status = 1;
    if (codec->SaveJpeg((out + "\\picture.jpg").c_str(), 0, header, bits.data()) != 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bool decode = argc == 4 && std::strcmp(argv[1], "decode") == 0;
    const bool encode = argc == 5 && std::strcmp(argv[1], "encode") == 0;
    if (!decode && !encode) {
        std::fputs("usage: pixlode_blocks decode OUT_FOLDER IN_FOLDER\n"
                   "       pixlode_blocks encode OUT_FOLDER INFO_FILE BITS_FILE\n",
                   stderr);
        return 2;
    }
    HMODULE library = LoadBesideThisProgram("pixlode.dll");
    if (!library) {
        std::fputs("pixlode.dll is not loadable from this program's folder\n", stderr);
        return 1;
    }
    return decode ? Decode(library, argv[2], argv[3]) : Encode(library, argv[2], argv[3], argv[4]);
}
