#include "plugin_selection.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "mbcs.h"
#include "plugin_failure.h"
#include "unique_handle.h"

namespace core {

namespace {

// Whether the entry is asked and accepts the input.
bool Accepts(PluginEntry& entry, const char* fileName, const void* header) {
    // Off, failed, no plug-in, or kept to other extensions: not asked,
    // and not loaded for it.
    if (!entry.TakesName(fileName)) return false;
    PluginModule& module = entry.Module();
    const bool wasLoaded = module.IsLoaded();
    if (!wasLoaded && module.Load() == 0) return false;
    if (module.IsSupported(fileName, header)) return true;
    if (!wasLoaded) module.Release();
    return false;
}

// The first entry from position from on that accepts the input; its
// position in *at.
PluginModule* AcceptingFrom(PluginCatalogue& catalogue, const char* fileName, const void* header, size_t from,
                            size_t* at) {
    for (size_t i = from; i < catalogue.Count(); ++i) {
        if (!Accepts(catalogue.Entry(i), fileName, header)) continue;
        if (at) *at = i;
        return &catalogue.Entry(i).Module();
    }
    return nullptr;
}

// The first 2048 bytes of the file from offset, zeros where the file ends
// or cannot be read.
std::vector<char> FileHeader(const char* fileName, uint32_t offset) {
    std::vector<char> header(susie::kHeaderSize, '\0');
    base::UniqueFile file(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
        DWORD read = 0;
        if (SetFilePointer(file.get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
            INVALID_SET_FILE_POINTER) {
            if (!ReadFile(file.get(), header.data(), susie::kHeaderSize, &read, nullptr)) read = 0;
        }
        // A failed read may have filled part of the buffer: keep only what
        // was reported read.
        std::memset(header.data() + read, 0, susie::kHeaderSize - read);
    }
    return header;
}

std::vector<char> ImageHeader(const void* image, size_t size) {
    std::vector<char> header(susie::kHeaderSize, '\0');
    if (image && size) std::memcpy(header.data(), image, std::min<size_t>(size, susie::kHeaderSize));
    return header;
}

}  // namespace

PluginModule* SelectForHeader(PluginCatalogue& catalogue, const char* fileName, const void* header) {
    return AcceptingFrom(catalogue, fileName, header, 0, nullptr);
}

PluginModule* SelectForFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset) {
    return SelectForHeader(catalogue, fileName, FileHeader(fileName, offset).data());
}

PluginModule* SelectForImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                             size_t size) {
    if (size >= susie::kHeaderSize) return SelectForHeader(catalogue, fileName, image);
    return SelectForHeader(catalogue, fileName, ImageHeader(image, size).data());
}

PluginCandidates::PluginCandidates(PluginCatalogue& catalogue, std::string fileName, const void* header)
    : catalogue_(&catalogue), fileName_(std::move(fileName)), header_(ImageHeader(header, susie::kHeaderSize)) {}

PluginCandidates PluginCandidates::OfFile(PluginCatalogue& catalogue, const char* fileName, uint32_t offset) {
    return PluginCandidates(catalogue, fileName ? fileName : "", FileHeader(fileName, offset).data());
}

PluginCandidates PluginCandidates::OfImage(PluginCatalogue& catalogue, const char* fileName, const void* image,
                                           size_t size) {
    return PluginCandidates(catalogue, fileName ? fileName : "", ImageHeader(image, size).data());
}

PluginModule* PluginCandidates::Next() {
    if (preferred_ && !preferredAsked_) {
        preferredAsked_ = true;
        // Asked like any other: the file may have changed since it listed it.
        for (PluginEntry& entry : *catalogue_) {
            if (&entry.Module() != preferred_) continue;
            if (Accepts(entry, fileName_.c_str(), header_.data())) {
                given_.push_back(preferred_);
                return preferred_;
            }
            break;
        }
    }
    PluginModule* module = nullptr;
    do {
        size_t at = 0;
        module = AcceptingFrom(*catalogue_, fileName_.c_str(), header_.data(), next_, &at);
        next_ = module ? at + 1 : catalogue_->Count();
    } while (module && module == preferred_);
    if (module) given_.push_back(module);
    return module;
}

int PluginCandidates::Note(const PluginModule& plugin, int result) {
    if (attempted_ < given_.size() && given_[attempted_] == &plugin) ++attempted_;
    return log_.Note(plugin, result);
}

int FallbackLog::Note(const PluginModule& plugin, int result) {
    tried_.push_back(std::string(GetFileNamePart(plugin.Path().c_str())));
    if (result == susie::kSuccess) {
        taken_ = const_cast<PluginModule*>(&plugin);
        return 0;
    }
    // Whether the user was told of this failure is the last call's; the
    // first failure's is what counts when all fail.
    const bool reported = TakeReportedPluginFailure();
    if (!failed_) {
        firstResult_ = result;
        firstReported_ = reported;
    }
    failed_ = true;
    return result;
}

int FallbackLog::AllFailed() const {
    SetReportedPluginFailure(failed_ && firstReported_);
    return FirstResult();
}

std::string TriedPluginsNote(const std::vector<std::string>& fileNames) {
    if (fileNames.size() < 2) return {};
    std::string note = " (";
    for (size_t i = 0; i < fileNames.size(); ++i) note += (i ? ", " : "") + fileNames[i];
    return note + " で試しました)";
}

}  // namespace core
