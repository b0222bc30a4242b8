// Which plug-in reads a file: the first in catalogue order whose
// IsSupported accepts its first bytes, of the plug-ins that are on, work,
// and take the file's extension (PluginEntry::TakesName); and when that
// one fails on it, the next that accepts it, and so on (PluginCandidates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_catalogue.h"
#include "susie_plugin.h"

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

// What attempts with one plug-in after another came to: the first
// failure's result counts (kUnsupportedFormat while none was made), and
// the plug-ins asked are named.
class FallbackLog {
public:
    // An attempt with plugin that gave result; result.
    int Note(const PluginModule& plugin, int result);
    PluginModule* Taken() const { return taken_; }
    int FirstResult() const { return failed_ ? firstResult_ : susie::kUnsupportedFormat; }
    // When all failed: FirstResult(), with the user told of it already
    // (plugin_failure.h) as far as the first failure was.
    int AllFailed() const;
    // The file names of the plug-ins asked, in order.
    const std::vector<std::string>& TriedNames() const { return tried_; }

private:
    std::vector<std::string> tried_;
    bool failed_ = false;
    int firstResult_ = 0;
    bool firstReported_ = false;
    PluginModule* taken_ = nullptr;
};

// The plug-ins that accept one input, in catalogue order, asked one at a
// time, and the one rule by which every operation falls back from one to
// the next: the first Next gives is the one the selection gives; the next
// is asked only when the one before failed on the input (a result other
// than 0, a table or picture that fails our checks, a crash or hang, after
// which the failed plug-in is passed over anyway). When all fail, what
// counts is the first one's result, and the plug-ins asked are named.
// Holds a copy of the header. Lives no longer than the catalogue's
// entries, and is used on the thread that uses the catalogue: no search
// may come between its calls.
class PluginCandidates {
public:
    PluginCandidates(PluginCatalogue& catalogue, std::string fileName, const void* header);
    static PluginCandidates OfFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset);
    static PluginCandidates OfImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                                    size_t size);

    // Next gives this one first when it accepts the input (the plug-in
    // that listed an archive, for its entries), and passes it over later;
    // null: none.
    void PreferFirst(PluginModule* module) { preferred_ = module; }
    // The next plug-in that accepts the input, or null when there is none.
    PluginModule* Next();
    // The next of those whose type is type, or null.
    PluginModule* NextOfType(uint32_t type) {
        PluginModule* module = Next();
        while (module && module->Type() != type) module = Next();
        return module;
    }

    // Asks attempt(plugin) (a SusieResult) of each plug-in from the first
    // that Next gave and no attempt was made with, on through Next, until
    // one gives 0; plug-ins whose type is not type (when not 0) are passed
    // over. 0, or FirstResult() when all failed.
    template <typename Attempt>
    int TryInTurn(Attempt attempt, uint32_t type = 0) {
        while (attempted_ < given_.size() || Next()) {
            PluginModule* plugin = given_[attempted_++];
            if (type != 0 && plugin->Type() != type) continue;
            if (log_.Note(*plugin, attempt(*plugin)) == 0) return 0;
        }
        return log_.AllFailed();
    }
    // An attempt made elsewhere (on a worker that may not ask the
    // catalogue) with the first plug-in Next gave that none was made
    // with; result as TryInTurn's.
    int Note(const PluginModule& plugin, int result);
    // The plug-in whose attempt gave 0, or null.
    PluginModule* Taken() const { return log_.Taken(); }
    int FirstResult() const { return log_.FirstResult(); }
    const std::vector<std::string>& TriedNames() const { return log_.TriedNames(); }

private:
    PluginCatalogue* catalogue_;
    std::string fileName_;
    std::vector<char> header_;
    size_t next_ = 0;
    PluginModule* preferred_ = nullptr;
    bool preferredAsked_ = false;
    // What Next gave, and how many of those TryInTurn or Note has had.
    std::vector<PluginModule*> given_;
    size_t attempted_ = 0;
    FallbackLog log_;
};

// What a failure list adds to an item that several plug-ins failed on:
// " (a.spi, b.spi で試しました)"; empty for fewer than two.
std::string TriedPluginsNote(const std::vector<std::string>& fileNames);

}  // namespace core
