// Which plug-in reads a file: the first in catalogue order whose
// IsSupported accepts its first bytes, of the plug-ins that are on, work,
// and take the file's extension (PluginEntry::TakesName).
#pragma once

#include <cstdint>

#include "plugin_catalogue.h"

namespace core {

// header: the first bytes of the data; a plug-in may read 2048 of them, so
// a caller with less data passes a zero-padded copy of 2048 bytes.
PluginModule* SelectForHeader(PluginCatalogue& catalogue, const char* fileName, const void* header);

// Reads up to 2048 bytes of the file from offset (zeros where the file
// ends or cannot be read) and asks the plug-ins with them.
PluginModule* SelectForFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset);

// SelectForHeader for a memory image of any size: an image shorter than
// 2048 bytes is offered as a zero-padded copy.
PluginModule* SelectForImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                             size_t size);

}  // namespace core
