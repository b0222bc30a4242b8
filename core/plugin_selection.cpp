#include "plugin_selection.h"

#include <windows.h>

#include <cstring>

#include "unique_handle.h"

namespace core {

PluginModule* SelectForHeader(PluginCatalogue& catalogue, const char* fileName, const void* header) {
    for (PluginEntry& entry : catalogue) {
        // Off, failed, no plug-in, or kept to other extensions: not asked,
        // and not loaded for it.
        if (!entry.TakesName(fileName)) continue;
        PluginModule& module = entry.Module();
        bool wasLoaded = module.IsLoaded();
        if (!wasLoaded && module.Load() == 0) continue;
        if (module.IsSupported(fileName, header)) return &module;
        if (!wasLoaded) module.Release();
    }
    return nullptr;
}

PluginModule* SelectForFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset) {
    char header[susie::kHeaderSize] = {};
    base::UniqueFile file(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
        DWORD read = 0;
        if (SetFilePointer(file.get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
            INVALID_SET_FILE_POINTER) {
            if (!ReadFile(file.get(), header, sizeof header, &read, nullptr)) read = 0;
        }
        // A failed read may have filled part of the buffer: keep only what
        // was reported read.
        std::memset(header + read, 0, sizeof header - read);
    }
    return SelectForHeader(catalogue, fileName, header);
}

PluginModule* SelectForImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                             size_t size) {
    if (size >= susie::kHeaderSize) return SelectForHeader(catalogue, fileName, image);
    char padded[susie::kHeaderSize] = {};
    if (image && size) std::memcpy(padded, image, size);
    return SelectForHeader(catalogue, fileName, padded);
}

}  // namespace core
