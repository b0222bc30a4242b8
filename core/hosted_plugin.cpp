#include "hosted_plugin.h"

#include <algorithm>
#include <cstring>

#include "plugin_calls.h"
#include "unique_handle.h"

namespace core {
namespace {

using hostlink::Request;

// Entries of these sizes get their block made ready while the plug-in
// works; the size is the plug-in's claim, so not beyond what an entry of a
// sound archive is likely to need in one piece.
constexpr uint32_t kReadyBlockSize = 1u << 20;
constexpr uint32_t kLargestReadyBlock = 64u << 20;

// A fixed block with every page touched: the system has given it memory.
HLOCAL TouchedBlock(uint32_t size) {
    HLOCAL h = LocalAlloc(LMEM_FIXED, size);
    if (!h) return nullptr;
    volatile char* bytes = static_cast<char*>(h);
    for (uint32_t at = 0; at < size; at += 4096) bytes[at] = 0;
    return h;
}

// The input of a reading call: a file name with its offset, or the memory
// image itself.
void SetInput(HostRequest& request, const char* buf, long len, unsigned flag) {
    request.len = static_cast<int32_t>(len);
    request.flag = flag;
    if (flag & susie::kInputMemory) {
        request.input = buf;
        request.inputSize = (buf && len > 0) ? static_cast<uint32_t>(len) : 0;
        request.inputIsImage = true;
    } else {
        request.text = buf ? buf : "";
    }
}

// A wide-character call's file input: the name's UTF-16 as bytes.
std::string_view WideBytes(const wchar_t* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t))
                : std::string_view();
}

// A wide-character call's input: memory input is bytes as in a narrow call.
void SetWideInput(HostRequest& request, const wchar_t* file, long len, unsigned flag) {
    if (flag & susie::kInputMemory) {
        SetInput(request, reinterpret_cast<const char*>(file), len, flag);
    } else {
        request.len = static_cast<int32_t>(len);
        request.flag = flag;
        request.text = WideBytes(file);
    }
    request.wide = true;
}

// A picture's two blocks copied out of the reply into handles of ours.
PluginHost::ReplyReader CopyingBlocks(HLOCAL* info, HLOCAL* bits) {
    return [info, bits](const hostlink::Reply& c, const char* data) {
        *info = CopyReplyBlock(data, c.blocks[0]);
        *bits = CopyReplyBlock(data, c.blocks[1]);
    };
}

}  // namespace

std::unique_ptr<HostedPlugin> HostedPlugin::Load(PluginHost& host, const HostKind& kind, const std::string& path,
                                                 uint32_t* type, LoadFailure* failure) {
    auto plugin = std::make_unique<HostedPlugin>(host);
    plugin->guest_.path = path;
    plugin->guest_.kind = &kind;
    *type = host.Load(plugin->guest_);
    if (failure) *failure = plugin->guest_.loadFailure;
    if (*type == 0) plugin.reset();
    return plugin;
}

bool HostedPlugin::Release() {
    host_.Release(guest_);
    return true;
}

int HostedPlugin::Call(const HostRequest& request, int failed, const PluginHost::ReplyReader& readReply) const {
    SetLastPluginCallTicks(0);
    auto timedReply = [&](const hostlink::Reply& r, const char* data) {
        SetLastPluginCallTicks(r.callTicks);
        readReply(r, data);
    };
    switch (host_.Call(guest_, request, timedReply)) {
    case HostCallEnd::kReturned: return 0;
    case HostCallEnd::kAborted: return susie::kAborted;
    case HostCallEnd::kNoMemory: return susie::kNoMemory;
    case HostCallEnd::kFailed: break;
    }
    return failed;
}

int HostedPlugin::GetInfo(int infono, char* buffer, int size) const {
    // The buffer goes to the plug-in as the caller filled it, and comes back
    // whole: the caller decides what to read of it.
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0;
    HostRequest request;
    request.kind = Request::kGetInfo;
    request.len = infono;
    request.flag = static_cast<uint32_t>(size);
    request.input = bytes ? static_cast<const void*>(buffer) : "";
    request.inputSize = bytes ? bytes : 1;
    request.function = susie::kExportGetPluginInfo;
    int result = 0;
    Call(request, 0, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        if (bytes && c.blocks[0].present) std::memcpy(buffer, data + c.blocks[0].offset, std::min(bytes, c.blocks[0].size));
    });
    return result;
}

bool HostedPlugin::HasExport(const char* name) const {
    HostRequest request;
    request.kind = Request::kHasExport;
    request.text = name;
    request.function = "GetProcAddress";
    bool found = false;
    Call(request, 0, [&](const hostlink::Reply& c, const char*) { found = c.result != 0; });
    return found;
}

int HostedPlugin::ConfigurationDlg(HWND parent, int fnc) const {
    HostRequest request;
    request.kind = Request::kConfigurationDlg;
    request.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
    request.len = fnc;
    request.function = susie::kExportConfigurationDlg;
    request.untimed = true;  // the user takes the time, not the plug-in
    // In a host with the user's own rights, for this dialog alone: the
    // plug-in keeps its settings where a restricted host may not write.
    ScopedSettingsHost settings;
    // A dialog that crashed has been reported; nothing more to show.
    int result = 0;
    Call(request, 0, [&](const hostlink::Reply& c, const char*) { result = c.result; });
    return result;
}

int HostedPlugin::IsSupported(const char* fileName, const void* header) const {
    HostRequest request;
    request.text = fileName ? fileName : "";
    return Supported(request, header);
}

int HostedPlugin::Supported(HostRequest& request, const void* header) const {
    static const char kNoHeader[susie::kHeaderSize] = {};
    request.kind = Request::kIsSupported;
    request.input = header ? header : kNoHeader;
    request.inputSize = susie::kHeaderSize;
    request.function = request.wide ? susie::kExportIsSupportedW : susie::kExportIsSupported;
    int result = 0;
    Call(request, 0, [&](const hostlink::Reply& c, const char*) { result = c.result; });
    return result;
}

int HostedPlugin::GetPictureInfo(const char* buf, long len, unsigned flag, susie::PictureInfoRecord* info) const {
    HostRequest request;
    SetInput(request, buf, len, flag);
    return PictureInfo(request, info);
}

int HostedPlugin::PictureInfo(HostRequest& request, susie::PictureInfoRecord* info) const {
    request.kind = Request::kGetPictureInfo;
    request.function = request.wide ? susie::kExportGetPictureInfoW : susie::kExportGetPictureInfo;
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        *info = Records().PictureInfo(c);
        info->hInfo = CopyReplyBlock(data, c.blocks[0]);
    });
    return failed ? failed : result;
}

int HostedPlugin::ReadPicture(HostRequest& request, susie::ProgressCallback progress,
                              const PluginHost::ReplyReader& readBlocks) const {
    request.options = progress ? hostlink::kWithProgress : 0;
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        readBlocks(c, data);
    });
    return failed ? failed : result;
}

int HostedPlugin::GetPicture(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long) const {
    HostRequest request;
    request.kind = Request::kGetPicture;
    request.function = susie::kExportGetPicture;
    SetInput(request, buf, len, flag);
    return ReadPicture(request, progress, CopyingBlocks(info, bits));
}

int HostedPlugin::GetPreview(const char* buf, long len, unsigned flag, HLOCAL* info, HLOCAL* bits,
                             susie::ProgressCallback progress, long) const {
    HostRequest request;
    request.kind = Request::kGetPreview;
    request.function = susie::kExportGetPreview;
    SetInput(request, buf, len, flag);
    return ReadPicture(request, progress, CopyingBlocks(info, bits));
}

int HostedPlugin::UsePicture(const char* buf, long len, unsigned flag, susie::ProgressCallback progress,
                             const PictureUse& use) const {
    int used = susie::kSuccess;
    HostRequest request;
    request.kind = Request::kGetPicture;
    request.function = susie::kExportGetPicture;
    SetInput(request, buf, len, flag);
    int result = ReadPicture(request, progress, [&](const hostlink::Reply& c, const char* data) {
        if (c.result != susie::kSuccess) return;
        // The header steers every read of the pixels (rows, stride, masks,
        // colour table): it is copied once, and the user checks the copy
        // against the pixel block's size, which is the reply's checked
        // copy and lies within our view of the data area. The pixels
        // themselves are read where they lie: the host may still change
        // them while they are read, but pixel values only ever become
        // other pixel values (a colour index is looked up against the
        // copied table's count at each read), never a size, an offset or a
        // count; and the view stays mapped here until the lane's next
        // request, which waits for this one, so the host cannot take the
        // bytes away from under the reader either.
        base::LockedBlock info(CopyReplyBlock(data, c.blocks[0]));
        const void* bits = c.blocks[1].present ? data + c.blocks[1].offset : nullptr;
        used = use({info.data(), info.size(), bits, bits ? c.blocks[1].size : 0});
    });
    return result != susie::kSuccess ? result : used;
}

int HostedPlugin::GetArchiveInfo(const char* buf, long len, unsigned flag, HLOCAL* table) const {
    HostRequest request;
    SetInput(request, buf, len, flag);
    return ArchiveInfo(request, table);
}

int HostedPlugin::ArchiveInfo(HostRequest& request, HLOCAL* table) const {
    request.kind = Request::kGetArchiveInfo;
    request.function = request.wide ? susie::kExportGetArchiveInfoW : susie::kExportGetArchiveInfo;
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* data) {
        result = c.result;
        if (!c.blocks[0].present) return;
        *table = request.wide ? Records().EntryTableW(data, c.blocks[0]) : Records().EntryTable(data, c.blocks[0]);
    });
    return failed ? failed : result;
}

int HostedPlugin::GetFile(const char* src, long len, char* dest, unsigned flag, susie::ProgressCallback progress,
                          long, uint32_t expectedSize) const {
    HostRequest request;
    SetInput(request, src, len, flag);
    if (!(flag & susie::kOutputMemory)) request.text2 = dest ? dest : "";
    return File(request, reinterpret_cast<HLOCAL*>(dest), progress, expectedSize);
}

int HostedPlugin::File(HostRequest& request, HLOCAL* block, susie::ProgressCallback progress,
                       uint32_t expectedSize) const {
    request.kind = Request::kGetFile;
    request.function = request.wide ? susie::kExportGetFileW : susie::kExportGetFile;
    request.options = progress ? hostlink::kWithProgress : 0;
    const bool toMemory = request.flag & susie::kOutputMemory;
    base::UniqueLocal ready;
    if (toMemory && expectedSize >= kReadyBlockSize && expectedSize <= kLargestReadyBlock) {
        request.whileWaiting = [&] { ready.reset(TouchedBlock(expectedSize)); };
    }
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char* reply) {
        result = c.result;
        if (!toMemory || !c.blocks[0].present) return;
        if (ready && c.blocks[0].size == expectedSize) {
            std::memcpy(ready.get(), reply + c.blocks[0].offset, expectedSize);
            *block = ready.release();
        } else {
            *block = CopyReplyBlock(reply, c.blocks[0]);
        }
    });
    return failed ? failed : result;
}

int HostedPlugin::GetFileInfo(const char* buf, long len, const char* name, unsigned flag,
                              susie::FileEntryRecord* info) const {
    HostRequest request;
    request.kind = Request::kGetFileInfo;
    request.function = susie::kExportGetFileInfo;
    SetInput(request, buf, len, flag);
    request.text2 = name ? name : "";
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char*) {
        result = c.result;
        *info = Records().FileInfo(c);
    });
    return failed ? failed : result;
}

uint32_t HostedPlugin::WideExports() const { return guest_.wideExports.load(); }

int HostedPlugin::IsSupportedW(const wchar_t* fileName, const void* header) const {
    if (!(WideExports() & susie::kWideIsSupported)) return 0;
    HostRequest request;
    request.text = WideBytes(fileName);
    request.wide = true;
    return Supported(request, header);
}

int HostedPlugin::GetPictureInfoW(const wchar_t* file, long len, unsigned flag,
                                  susie::PictureInfoRecord* info) const {
    if (!(WideExports() & susie::kWideGetPictureInfo)) return susie::kNotImplemented;
    HostRequest request;
    SetWideInput(request, file, len, flag);
    return PictureInfo(request, info);
}

int HostedPlugin::GetPictureW(bool preview, const wchar_t* file, long len, unsigned flag, HLOCAL* info,
                              HLOCAL* bits, susie::ProgressCallback progress, long) const {
    if (!(WideExports() & (preview ? susie::kWideGetPreview : susie::kWideGetPicture))) return susie::kNotImplemented;
    HostRequest request;
    request.kind = preview ? Request::kGetPreview : Request::kGetPicture;
    request.function = preview ? susie::kExportGetPreviewW : susie::kExportGetPictureW;
    SetWideInput(request, file, len, flag);
    return ReadPicture(request, progress, CopyingBlocks(info, bits));
}

int HostedPlugin::GetArchiveInfoW(const wchar_t* file, long len, unsigned flag, HLOCAL* table) const {
    if (!(WideExports() & susie::kWideGetArchiveInfo)) return susie::kNotImplemented;
    HostRequest request;
    SetWideInput(request, file, len, flag);
    return ArchiveInfo(request, table);
}

int HostedPlugin::GetFileInfoW(const wchar_t* file, long len, const wchar_t* name, unsigned flag,
                               susie::FileEntryRecordW* info) const {
    if (!(WideExports() & susie::kWideGetFileInfo)) return susie::kNotImplemented;
    HostRequest request;
    request.kind = Request::kGetFileInfo;
    request.function = susie::kExportGetFileInfoW;
    SetWideInput(request, file, len, flag);
    request.text2 = WideBytes(name);
    int result = susie::kInternalError;
    int failed = Call(request, susie::kInternalError, [&](const hostlink::Reply& c, const char*) {
        result = c.result;
        *info = Records().FileInfoW(c);
    });
    return failed ? failed : result;
}

int HostedPlugin::GetFileW(const wchar_t* file, long len, wchar_t* dest, unsigned flag,
                           susie::ProgressCallback progress, long, uint32_t expectedSize) const {
    if (!(WideExports() & susie::kWideGetFile)) return susie::kNotImplemented;
    HostRequest request;
    SetWideInput(request, file, len, flag);
    if (!(flag & susie::kOutputMemory)) request.text2 = WideBytes(dest);
    return File(request, reinterpret_cast<HLOCAL*>(dest), progress, expectedSize);
}

}  // namespace core
