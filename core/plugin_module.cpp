/*
 * Passes calls on a plug-in entry to the object that runs the plug-in, in a host process or in
 * this one, and chooses between the narrow and wide-character exports. Load picks where the
 * plug-in runs and stores its type code. The picture and archive calls compare that code first, so
 * an entry that is not loaded, or is of the other type, gets kNotImplemented without the plug-in
 * being asked. Calls that run plug-in code hold a Running, and Release reads that count to refuse
 * while one is still under way.
 */
#include "plugin_module.h"

#include <vector>

#include "hosted_plugin.h"
#include "in_process_plugin.h"
#include "plugin_calls.h"
#include "plugin_host.h"
#include "plugin_width.h"
#include "mbcs.h"
#include "wide_names.h"

namespace core {
namespace {

// Counts a call in the whole program and in its entry.
class Running {
public:
    // scope_ is declared before count_, so the program-wide count goes up first and comes down
    // last: while the entry's count is above zero, the program's covers the call too.
    explicit Running(std::atomic<int>& count) : count_(count) { ++count_; }
    ~Running() { --count_; }

private:
    PluginCallScope scope_;
    std::atomic<int>& count_;
};

// The long name of a file input for the plug-in's wide-character export,
// where the plug-in has it and the narrow name cannot carry the name whole;
// empty otherwise (the narrow call, with the short name).
std::wstring WideInput(const LoadedPlugin& plugin, uint32_t wideExport, const char* buf, unsigned flag) {
    // With memory input buf holds the data itself, not a name, so it must not be read as a string;
    // the flag is tested before anything looks at buf.
    if ((flag & susie::kInputMemory) || !(plugin.WideExports() & wideExport)) return {};
    return WideNameWhereNeeded(buf);
}

}  // namespace

// The members' initialisers have already made this entry an unloaded one, so the Release inside
// the assignment returns at once.
PluginModule::PluginModule(PluginModule&& other) noexcept { *this = std::move(other); }

// callsRunning_ does not move along: it counts the calls made through one entry object, and an
// atomic cannot be moved.
PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
    if (this == &other) return *this;
    Release();
    path_ = std::move(other.path_);
    // Zeroing the source's type makes it count as released, so its destructor does not reach for
    // the loaded_ that is moved away below.
    loadedType_ = std::exchange(other.loadedType_, 0);
    loadFailure_ = other.loadFailure_;
    loaded_ = std::move(other.loaded_);
    return *this;
}

uint32_t PluginModule::Load() {
    // A second Load loads nothing again; it asks the plug-in for its type anew instead of
    // returning the stored one.
    if (IsLoaded()) return Type();
    // Cleared before the early returns, so a Load refused below does not show the reason of an
    // earlier try.
    loadFailure_ = {};
    // Wherever it would run: a plug-in that crashed or hung in a host is not
    // loaded into the program either.
    if (PluginHost::Instance().HasFailed(path_)) return 0;
    PluginCallScope scope;
    uint32_t type = 0;
    const PluginWidth width = PluginWidthOf(path_);
    if (!UsableOnThisWindows(width)) return 0;
    if (width == PluginWidth::k64) {
        // Wherever the program's own plug-ins run: a 64-bit one can only
        // run in the 64-bit host.
        loaded_ = HostedPlugin::Load(PluginHost::Instance(), X64Host(), path_, &type, &loadFailure_);
    } else if (PluginsInProcess()) {
        loaded_ = InProcessPlugin::Load(path_, &type, &loadFailure_);
    } else {
        loaded_ = HostedPlugin::Load(PluginHost::Instance(), NativeHost(), path_, &type, &loadFailure_);
    }
    if (!loaded_) return 0;
    // Stored only once loaded_ is set. The calls rely on this: a matching type is their proof that
    // loaded_ may be dereferenced.
    loadedType_ = type;
    return type;
}

bool PluginModule::Release() {
    if (!IsLoaded()) return true;
    // Code of this plug-in is still on the stack: it stays.
    if (callsRunning_ > 0) return false;
    // The entry counts as unloaded before the plug-in is let go, so a call that comes in during
    // the release is turned away by the type check.
    loadedType_ = 0;
    // The result is kept because the object is destroyed next; the entry ends up unloaded
    // whichever it is.
    const bool freed = loaded_->Release();
    loaded_.reset();
    return freed;
}

uint32_t PluginModule::Rebind(std::string newPath) {
    Release();
    path_ = std::move(newPath);
    return Load();
}

// An unloaded entry answers 0, the same as for an item the plug-in does not have, so InfoText
// comes out empty for both.
int PluginModule::GetInfo(int infono, char* buffer, int size) const {
    if (!IsLoaded()) return 0;
    Running running(callsRunning_);
    return loaded_->GetInfo(infono, buffer, size);
}

uint32_t PluginModule::Type() const {
    unsigned char buffer[8] = {};
    GetInfo(0, reinterpret_cast<char*>(buffer), sizeof buffer);
    // The first byte is the lowest: the text 00IN (30 30 49 4E in hex) gives 0x4E493030. The
    // buffer starts zeroed, so a call that writes nothing gives 0. The last byte is cast before
    // the shift, as 0x80 or more would not fit a signed int there.
    return buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
}

std::string PluginModule::InfoText(int infono, int size) const {
    // One byte more than the plug-in is told, so that a text that fills the
    // whole buffer without its NUL still ends inside our memory.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    // The count is only compared with 0; the length comes from the scan below. With size 4 and
    // ABCD written without a NUL, the scan stops at 4 and the text is ABCD.
    if (GetInfo(infono, buffer.data(), size) == 0) return {};
    size_t n = 0;
    while (n < static_cast<size_t>(size) && buffer[n]) ++n;
    return std::string(buffer.data(), n);
}

FARPROC PluginModule::FindExport(const char* name) const { return loaded_ ? loaded_->FindExport(name) : nullptr; }

bool PluginModule::HasExport(const char* name) const {
    if (!IsLoaded()) return false;
    Running running(callsRunning_);
    return loaded_->HasExport(name);
}

bool PluginModule::HasConfigurationDlg() const { return HasExport(susie::kExportConfigurationDlg); }

int PluginModule::ConfigurationDlg(HWND parent, int fnc) const {
    if (!IsLoaded()) return susie::kNotImplemented;
    Running running(callsRunning_);
    return loaded_->ConfigurationDlg(parent, fnc);
}

// Image and archive plug-ins both have this function, so being loaded is enough and no type is
// compared.
int PluginModule::IsSupported(const char* fileName, const void* header) const {
    if (!IsLoaded()) return 0;
    Running running(callsRunning_);
    // Flag 0, because the first argument is a file name here and not memory input.
    const std::wstring wide = WideInput(*loaded_, susie::kWideIsSupported, fileName, 0);
    if (!wide.empty()) return loaded_->IsSupportedW(wide.c_str(), header);
    return loaded_->IsSupported(fileName, header);
}

int PluginModule::GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    const std::wstring wide = WideInput(*loaded_, susie::kWideGetPictureInfo, buf, flag);
    if (!wide.empty()) return loaded_->GetPictureInfoW(wide.c_str(), len, flag, info);
    return loaded_->GetPictureInfo(buf, len, flag, info);
}

int PluginModule::GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    const std::wstring wide = WideInput(*loaded_, susie::kWideGetPicture, buf, flag);
    // One wide function serves two exports: false asks for the picture, true, as in GetPreview,
    // for the preview.
    if (!wide.empty()) return loaded_->GetPictureW(false, wide.c_str(), len, flag, info, bits, progress, data);
    return loaded_->GetPicture(buf, len, flag, info, bits, progress, data);
}

int PluginModule::UsePicture(const char* buf, long len, unsigned flag, susie::ProgressCallback progress,
                             const PictureUse& use) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    return loaded_->UsePicture(buf, len, flag, progress, use);
}

int PluginModule::GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long data) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    const std::wstring wide = WideInput(*loaded_, susie::kWideGetPreview, buf, flag);
    if (!wide.empty()) return loaded_->GetPictureW(true, wide.c_str(), len, flag, info, bits, progress, data);
    return loaded_->GetPreview(buf, len, flag, info, bits, progress, data);
}

int PluginModule::GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    const std::wstring wide = WideInput(*loaded_, susie::kWideGetArchiveInfo, buf, flag);
    if (wide.empty()) return loaded_->GetArchiveInfo(buf, len, flag, table);
    // Starts null, so a call that fails without writing it leaves no stray handle to convert. The
    // caller's table is assigned whatever the result.
    HLOCAL wideTable = nullptr;
    const int result = loaded_->GetArchiveInfoW(wide.c_str(), len, flag, &wideTable);
    *table = NarrowEntryTable(wideTable);
    return result;
}

int PluginModule::GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                          long data, uint32_t expectedSize) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    // The archive's name or the folder's may need the wide call; it is
    // given both whole.
    const bool toFolder = !(flag & susie::kOutputMemory);
    std::wstring wideSource = WideInput(*loaded_, susie::kWideGetFile, src, flag);
    // The input flag describes src and not dest, so 0 is passed for the folder. With output to
    // memory dest is no name and is not looked at.
    std::wstring wideFolder = toFolder ? WideInput(*loaded_, susie::kWideGetFile, dest, 0) : std::wstring();
    // One name that needs the wide call is enough to choose it. If only the folder does, the
    // archive's name is widened below by ToWide, and the other way round.
    if (wideSource.empty() && wideFolder.empty()) return loaded_->GetFile(src, len, dest, flag, progress, data, expectedSize);
    const bool memoryInput = flag & susie::kInputMemory;
    if (wideSource.empty() && !memoryInput) wideSource = ToWide(src);
    if (toFolder && wideFolder.empty()) wideFolder = ToWide(dest);
    // Memory input is the same bytes to either call.
    const wchar_t* source = memoryInput ? reinterpret_cast<const wchar_t*>(src) : wideSource.c_str();
    // The pointers reach into the local strings, which therefore have to live until GetFileW
    // returns.
    wchar_t* wideDest = toFolder ? wideFolder.data() : reinterpret_cast<wchar_t*>(dest);
    return loaded_->GetFileW(source, len, wideDest, flag, progress, data, expectedSize);
}

int PluginModule::GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                              susie::FileEntryRecord* info) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    // The archive's name alone decides; the entry name is widened only because the wide export
    // takes it that way.
    const std::wstring wide = WideInput(*loaded_, susie::kWideGetFileInfo, buf, flag);
    if (wide.empty()) return loaded_->GetFileInfo(buf, len, name, flag, info);
    // Zeroed, so that the conversion below reads defined values even when the call fails and fills
    // in nothing.
    susie::FileEntryRecordW wideInfo{};
    // A null name becomes an empty one. The widened temporary lasts until the call has returned.
    const int result = loaded_->GetFileInfoW(wide.c_str(), len, ToWide(name ? name : "").c_str(), flag, &wideInfo);
    *info = NarrowRecord(wideInfo);
    return result;
}

uint32_t PluginModule::WideExports() const { return IsLoaded() ? loaded_->WideExports() : 0; }

int PluginModule::GetPictureInfoW(const wchar_t* file, long len, unsigned flag, susie::PictureInfoRecord* info) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    return loaded_->GetPictureInfoW(file, len, flag, info);
}

int PluginModule::GetPictureW(const wchar_t* file, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                              susie::ProgressCallback progress, long data) const {
    if (loadedType_ != susie::kTypeImage) return susie::kNotImplemented;
    Running running(callsRunning_);
    return loaded_->GetPictureW(false, file, len, flag, info, bits, progress, data);
}

int PluginModule::GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const {
    if (loadedType_ != susie::kTypeArchive) return susie::kNotImplemented;
    Running running(callsRunning_);
    // The table goes to the caller as the plug-in's wide records, without the narrowing that
    // GetArchiveInfo does.
    return loaded_->GetArchiveInfoW(file, len, flag, table);
}

}  // namespace core
