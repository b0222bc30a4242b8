// Which plug-in reads a file: the first in catalogue order whose
// IsSupported accepts its first bytes, of the plug-ins that are on, work,
// and take the file's extension (PluginEntry::TakesName); and when that
// one fails on it, the next that accepts it, and so on (PluginCandidates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The plug-ins that accept one input, in catalogue order, asked one at a
// time: the first Next gives is the one the selection gives; the next is
// asked only when the caller found the one before failing on the input (a
// result other than 0, a table or picture that fails our checks, a crash or
// hang, after which the failed plug-in is passed over anyway). Holds a copy
// of the header. Lives no longer than the catalogue's entries: no search
// may come between its calls.
class PluginCandidates {
public:
    PluginCandidates(PluginCatalogue& catalogue, std::string fileName, const void* header);
    static PluginCandidates OfFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset);
    static PluginCandidates OfImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                                    size_t size);

    // Next gives this one first, unasked (the plug-in that listed an
    // archive, for its entries), and passes it over later; null: none.
    void PreferFirst(PluginModule* module) { preferred_ = module; }
    // The next plug-in that accepts the input, or null when there is none.
    PluginModule* Next();
    // What Next gave so far, in order; the file names of those plug-ins.
    const std::vector<PluginModule*>& Tried() const { return tried_; }
    std::vector<std::string> TriedNames() const;

private:
    PluginCatalogue* catalogue_;
    std::string fileName_;
    std::vector<char> header_;
    size_t next_ = 0;
    PluginModule* preferred_ = nullptr;
    std::vector<PluginModule*> tried_;
};

// What a failure list adds to an item that several plug-ins failed on:
// " (a.spi, b.spi で試しました)"; empty for fewer than two.
std::string TriedPluginsNote(const std::vector<std::string>& fileNames);

}  // namespace core
