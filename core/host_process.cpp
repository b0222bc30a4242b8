#include "host_process.h"

#include <sddl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "system_error.h"

namespace core {
namespace {

std::string Failed(const char* what) { return std::string(what) + ": " + SystemErrorText(GetLastError()); }

// The job of each kind of host, made at the first start and never closed:
// the system closes it with the program, and ends every host in it.
HANDLE JobFor(HostRights rights, std::string* problem) {
    static HANDLE jobs[2] = {};
    HANDLE& job = jobs[rights == HostRights::kRestricted ? 0 : 1];
    if (job) return job;
    UniqueKernelHandle made(CreateJobObjectA(nullptr, nullptr));
    if (!made) {
        *problem = Failed("CreateJobObject");
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // A host that faults past our own handlers goes at once, with no
    // report of the system's keeping it (and its handles) alive.
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!SetInformationJobObject(made.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        *problem = Failed("SetInformationJobObject");
        return nullptr;
    }
    if (rights == HostRights::kRestricted) {
        // No windows of other processes (the program's among them), no
        // clipboard, no system-wide settings, no desktops, no logging off.
        JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                              JOB_OBJECT_UILIMIT_WRITECLIPBOARD |
                                              JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS |
                                              JOB_OBJECT_UILIMIT_DISPLAYSETTINGS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                              JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_EXITWINDOWS};
        if (!SetInformationJobObject(made.get(), JobObjectBasicUIRestrictions, &ui, sizeof ui)) {
            *problem = Failed("SetInformationJobObject");
            return nullptr;
        }
    }
    job = made.release();
    return job;
}

// A copy of handle that the host inherits, with only these rights; null on
// failure.
HANDLE Inheritable(HANDLE handle, DWORD rights) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, rights, TRUE, 0)) return nullptr;
    return copy;
}

// The attribute list that names the only handles the host inherits.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.reset(new char[size]);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.get());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                          handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
                list_ = list;
            } else {
                DeleteProcThreadAttributeList(list);
            }
        }
    }
    ~InheritedHandles() {
        if (list_) DeleteProcThreadAttributeList(list_);
        for (HANDLE handle : handles_) {
            if (handle) CloseHandle(handle);
        }
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }
    bool Complete() const {
        for (HANDLE handle : handles_) {
            if (!handle) return false;
        }
        return list_ != nullptr;
    }
    HANDLE operator[](size_t i) const { return handles_[i]; }

private:
    std::vector<HANDLE> handles_;
    std::unique_ptr<char[]> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::mutex g_temporaryLock;
std::string g_temporary;  // under g_temporaryLock

// The program's environment with TEMP and TMP naming the hosts' folder;
// empty (the program's own, unchanged) when none is set.
std::string HostEnvironment() {
    std::lock_guard<std::mutex> lock(g_temporaryLock);
    if (g_temporary.empty()) return {};
    std::string block;
    if (char* strings = GetEnvironmentStringsA()) {
        for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
            if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry, 5, "TEMP=", 5) == CSTR_EQUAL ||
                CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry, 4, "TMP=", 4) == CSTR_EQUAL) {
                continue;
            }
            block.append(entry).push_back('\0');
        }
        FreeEnvironmentStringsA(strings);
    }
    for (const char* name : {"TEMP=", "TMP="}) block.append(name).append(g_temporary).push_back('\0');
    block.push_back('\0');
    return block;
}

std::string Hex(HANDLE handle) {
    char text[16];
    wsprintfA(text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

}  // namespace

UniqueKernelHandle MakeRestrictedHostToken(std::string* problem) {
    UniqueKernelHandle own;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT,
                          own.put())) {
        *problem = Failed("OpenProcessToken");
        return {};
    }
    // The administrators' group only denies (a program started elevated
    // gives its hosts none of that), and every privilege but the one for
    // walking folders goes.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators)) {
        *problem = Failed("AllocateAndInitializeSid");
        return {};
    }
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    UniqueKernelHandle token;
    const BOOL restricted =
        CreateRestrictedToken(own.get(), DISABLE_MAX_PRIVILEGE, 1, &disabled, 0, nullptr, 0, nullptr, token.put());
    FreeSid(administrators);
    if (!restricted) {
        *problem = Failed("CreateRestrictedToken");
        return {};
    }
    PSID low = nullptr;
    if (!ConvertStringSidToSidA(kHostIntegritySid, &low)) {
        *problem = Failed("ConvertStringSidToSid");
        return {};
    }
    TOKEN_MANDATORY_LABEL label = {};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = low;
    const BOOL lowered =
        SetTokenInformation(token.get(), TokenIntegrityLevel, &label, sizeof label + GetLengthSid(low));
    LocalFree(low);
    if (!lowered) {
        *problem = Failed("SetTokenInformation");
        return {};
    }
    return token;
}

bool StartHostProcess(const std::string& path, HostRights rights, hostlink::SharedChannel& channel,
                      UniqueKernelHandle* process, std::string* problem) {
    HANDLE job = JobFor(rights, problem);
    if (!job) return false;
    UniqueKernelHandle token;
    if (rights == HostRights::kRestricted) {
        token = MakeRestrictedHostToken(problem);
        if (!token) return false;
    }
    // The host may wait on the program and nothing more: no reading or
    // writing its memory, no threads in it, no handles out of it.
    InheritedHandles inherited({Inheritable(channel.ControlMapping(), hostlink::kHostMappingAccess),
                                Inheritable(channel.RequestEvent(), hostlink::kHostEventAccess),
                                Inheritable(channel.ReplyEvent(), hostlink::kHostEventAccess),
                                Inheritable(GetCurrentProcess(), SYNCHRONIZE)});
    if (!inherited.Complete()) {
        *problem = Failed("DuplicateHandle");
        return false;
    }
    std::string command = "\"" + path + "\" " + Hex(inherited[0]) + " " + Hex(inherited[1]) + " " + Hex(inherited[2]) +
                          " " + Hex(inherited[3]);
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = inherited.List();
    PROCESS_INFORMATION info = {};
    // A program that itself runs in a job (some launchers put theirs in
    // one) lets its hosts leave it for ours where that job allows it; where
    // it does not, ours nests inside it (Windows 8 and later).
    BOOL inJob = FALSE;
    IsProcessInJob(GetCurrentProcess(), nullptr, &inJob);
    DWORD flags = CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT;
    std::string environment = token ? HostEnvironment() : std::string();
    void* block = environment.empty() ? nullptr : environment.data();
    auto create = [&](DWORD more) {
        return token ? CreateProcessAsUserA(token.get(), path.c_str(), command.data(), nullptr, nullptr, TRUE,
                                            flags | more, block, nullptr, &startup.StartupInfo, &info)
                     : CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, flags | more, nullptr,
                                      nullptr, &startup.StartupInfo, &info);
    };
    BOOL created = inJob ? create(CREATE_BREAKAWAY_FROM_JOB) : FALSE;
    if (!created) created = create(0);
    if (!created) {
        *problem = Failed(path.c_str());
        return false;
    }
    UniqueKernelHandle started(info.hProcess), thread(info.hThread);
    // Nothing of the host runs before it is in the job and has its data
    // area. A program in a job of its own that allows neither leaving nor
    // nesting (Windows 7) still gets its host: the host watches the program
    // and ends with it by itself, and the system keeps a low-integrity
    // process from the program's windows anyway.
    AssignProcessToJobObject(job, started.get());
    if (!channel.Connect(started.get())) {
        *problem = Failed("CreateFileMapping");
        TerminateProcess(started.get(), 1);
        return false;
    }
    ResumeThread(thread.get());
    *process = std::move(started);
    return true;
}

void SetHostTemporaryFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_temporaryLock);
    g_temporary = folder;
}

SECURITY_ATTRIBUTES* HostWritableFolderAttributes() {
    static SECURITY_ATTRIBUTES* attributes = [] () -> SECURITY_ATTRIBUTES* {
        // Low, for the folder and whatever is made in it; no right to read
        // or run added or taken: the folder's own list of users stays as
        // its parent gives it.
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("S:(ML;OICI;NW;;;LW)", SDDL_REVISION_1,
                                                                  &descriptor, nullptr)) {
            return nullptr;
        }
        return new SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    }();
    return attributes;
}

bool CreateHostWritableFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), HostWritableFolderAttributes()) != FALSE;
}

}  // namespace core
